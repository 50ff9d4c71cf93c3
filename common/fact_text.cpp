/*
 * Maps numbers to fixed words through switches and builds short error phrases from codes. The name
 * look-ups return string literals, which callers must not free, or null for an unknown number.
 * SystemErrorLine cleans raw system text, and ErrorCodeText puts the code in front of such a line.
 */
#include "common/fact_text.h"

#include "common/text_append.h"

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

std::string RegistryTypeText(std::uint32_t dwType) {
    // The null check comes before the conversion, because building a std::string from a null
    // pointer is undefined.
    if (const char* name = RegistryTypeName(dwType)) {
        return name;
    }
    std::string text = "type ";
    AppendDecimal(text, dwType);
    return text;
}

const char* StartTypeName(std::uint32_t dwStartType) {
    switch (dwStartType) {
    case kServiceBootStart: return "boot";
    case kServiceSystemStart: return "system";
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

std::string SystemErrorLine(std::string_view systemText) {
    std::string line;
    line.reserve(systemText.size());
    for (const char c : systemText) {
        // Works byte by byte, so a character of three UTF-8 bytes becomes three spaces, and the
        // length stays the same until the trim.
        const auto code = static_cast<unsigned char>(c);
        line += code >= 0x20 && code < 0x7F ? c : ' ';
    }
    // One loop for both characters, as they come mixed: "Access is denied.\r\n" now ends in a full
    // stop and two spaces, and loses all three.
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) {
        line.pop_back();
    }
    return line;
}

std::string ErrorCodeText(std::uint32_t dwError, std::string_view line) {
    std::string text = "error ";
    AppendDecimal(text, dwError);
    if (!line.empty()) {
        text += ": ";
        text += line;
    }
    return text;
}

std::string FileErrorPhrase(std::uint32_t dwError) {
    // A file opened without sharing (32) and a locked byte range (33) read the same to a user.
    if (dwError == kErrorSharingViolation || dwError == kErrorLockViolation) {
        return "another program holds it locked";
    }
    if (dwError == kErrorAccessDenied) {
        return "access denied";
    }
    return "error " + DecimalText(dwError);
}

}  // namespace kestrava
