#include "update/status/machine_facts.h"

namespace kestrava {

const char* RegistryTypeName(std::uint32_t dwType) {
    switch (dwType) {
    case kRegNone: return "REG_NONE";
    case kRegSz: return "REG_SZ";
    case kRegExpandSz: return "REG_EXPAND_SZ";
    case kRegBinary: return "REG_BINARY";
    case kRegDword: return "REG_DWORD";
    case kRegDwordBigEndian: return "REG_DWORD_BIG_ENDIAN";
    case kRegLink: return "REG_LINK";
    case kRegMultiSz: return "REG_MULTI_SZ";
    case 8: return "REG_RESOURCE_LIST";
    case 9: return "REG_FULL_RESOURCE_DESCRIPTOR";
    case 10: return "REG_RESOURCE_REQUIREMENTS_LIST";
    case kRegQword: return "REG_QWORD";
    default: return nullptr;
    }
}

std::optional<std::uint32_t> StoredDword(const StoredValue& value) {
    if (!value.bPresent || value.dwType != kRegDword || value.data.size() != 4) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value.data[0]) | static_cast<std::uint32_t>(value.data[1]) << 8 |
           static_cast<std::uint32_t>(value.data[2]) << 16 | static_cast<std::uint32_t>(value.data[3]) << 24;
}

const char* StartTypeName(std::uint32_t dwStartType) {
    switch (dwStartType) {
    case 0: return "boot";
    case 1: return "system";
    case kServiceAutoStart: return "automatic";
    case kServiceDemandStart: return "manual";
    case kServiceDisabledStart: return "disabled";
    default: return nullptr;
    }
}

const char* ServiceStateName(std::uint32_t dwState) {
    switch (dwState) {
    case kServiceStopped: return "stopped";
    case 2: return "start pending";
    case 3: return "stop pending";
    case kServiceRunning: return "running";
    case 5: return "continue pending";
    case 6: return "pause pending";
    case 7: return "paused";
    default: return nullptr;
    }
}

bool IsHomeEdition(const std::string& editionId) {
    const auto startsWith = [&editionId](const char* prefix) {
        std::size_t i = 0;
        for (; prefix[i] != '\0'; ++i) {
            if (i >= editionId.size() || (editionId[i] | 0x20) != (prefix[i] | 0x20)) {
                return false;
            }
        }
        return true;
    };
    return startsWith("core") || startsWith("home");
}

}  // namespace kestrava
