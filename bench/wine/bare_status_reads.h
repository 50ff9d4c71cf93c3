// The system reads that showing the Automatic Updates status needs, made
// plainly, one call each, for the baseline programs of the benchmarks: what
// any program that shows or prints this status must spend at the least.
// Each returns what it read, so a caller could not leave a read out unseen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "common/win32_handles.h"
#include "update/policy/auto_update_policy.h"
#include "update/policy/registry_key.h"
#include "update/service/service_handle.h"
#include "update/service/update_service_name.h"

namespace kestrava::bench {

// The three policy values, from the 64-bit view: how many were there.
inline int ReadPolicyValuesBare() {
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPolicyKeyPath, 0, KEY_READ | KEY_WOW64_64KEY, key.Receive()) !=
        ERROR_SUCCESS) {
        return 0;
    }
    int found = 0;
    for (const char* name : kPolicyValueNames) {
        DWORD value = 0;
        DWORD size = sizeof value;
        found += RegQueryValueExA(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
                         ERROR_SUCCESS
                     ? 1
                     : 0;
    }
    return found;
}

// The Windows Update service's start type and state, through the service
// manager: the start type, or 0 when a step failed.
inline DWORD ReadServiceBare() {
    const ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return 0;
    const ServiceHandle service(
        OpenServiceA(manager.Get(), kUpdateServiceName, SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS));
    if (!service) return 0;
    // The documented largest configuration: one call.
    alignas(QUERY_SERVICE_CONFIGA) BYTE buffer[8 * 1024];
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer);
    DWORD needed = 0;
    if (!QueryServiceConfigA(service.Get(), config, sizeof buffer, &needed)) return 0;
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service.Get(), &status)) return 0;
    return config->dwStartType;
}

// The other policy sources a status must look at: the local Group Policy
// file (read whole when there), the registry extension's history of domain
// policy objects, and the MDM policy key with its switch. The bytes and
// values found, summed.
inline std::uint64_t ReadPolicySourcesBare() {
    std::uint64_t found = 0;
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    const std::string file = std::string(folder, length < MAX_PATH ? length : 0) + "\\GroupPolicy\\Machine\\Registry.pol";
    const FileHandle pol(CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (pol) {
        BYTE chunk[4096];
        DWORD read = 0;
        while (ReadFile(pol.Get(), chunk, sizeof chunk, &read, nullptr) && read > 0) found += read;
    }
    RegistryKey history;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Group Policy\\History\\"
                      "{35378EAC-683F-11D2-A89A-00C04FBBCFA2}",
                      0, KEY_READ | KEY_WOW64_64KEY, history.Receive()) == ERROR_SUCCESS) {
        ++found;
    }
    RegistryKey mdm;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\PolicyManager\\current\\device\\Update", 0,
                      KEY_READ | KEY_WOW64_64KEY, mdm.Receive()) == ERROR_SUCCESS) {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (RegQueryValueExA(mdm.Get(), "AllowAutoUpdate", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                             &size) == ERROR_SUCCESS) {
            found += 1 + value;
        }
    }
    return found;
}

}  // namespace kestrava::bench
