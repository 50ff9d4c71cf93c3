#include "update/guard/guard_facts_reader.h"

#include "update/guard/guard_rule.h"
#include "update/policy/registry_key.h"
#include "update/service/service_handle.h"

namespace kestrava {

namespace {

std::optional<std::uint64_t> ReadQword(HKEY key, const char* name) {
    std::uint64_t value = 0;
    DWORD dwType = 0;
    DWORD cb = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, &dwType, reinterpret_cast<BYTE*>(&value), &cb) != ERROR_SUCCESS ||
        dwType != REG_QWORD || cb != sizeof value) {
        return std::nullopt;
    }
    return value;
}

std::uint32_t ReadCount(HKEY key) {
    DWORD value = 0;
    DWORD dwType = 0;
    DWORD cb = sizeof value;
    if (RegQueryValueExA(key, kGuardPutBackCountValue, nullptr, &dwType, reinterpret_cast<BYTE*>(&value), &cb) !=
            ERROR_SUCCESS ||
        dwType != REG_DWORD || cb != sizeof value) {
        return 0;
    }
    return value;
}

}  // namespace

GuardFacts ReadGuardFacts() {
    GuardFacts facts;
    // The service manager keeps a service's key for as long as the service
    // exists: without it there is no guard, and no connection to the
    // manager (the slow part of this read) is needed to say so.
    RegistryKey serviceKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGuardServiceKeyPath, 0, KEY_QUERY_VALUE, serviceKey.Receive()) ==
        ERROR_FILE_NOT_FOUND) {
        return facts;
    }
    const ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (manager) {
        const ServiceHandle service(OpenServiceA(manager.Get(), kGuardServiceName, SERVICE_QUERY_STATUS));
        if (service) {
            facts.bInstalled = true;
            SERVICE_STATUS status{};
            if (QueryServiceStatus(service.Get(), &status)) {
                facts.running = status.dwCurrentState == SERVICE_RUNNING;
            }
        } else {
            // Anything but "no such service" means it is there.
            facts.bInstalled = GetLastError() != ERROR_SERVICE_DOES_NOT_EXIST;
        }
    }
    // Read even when the service is gone: a key left by hand says nothing
    // then, so only an installed guard's state is reported.
    RegistryKey key;
    if (facts.bInstalled &&
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGuardParametersKeyPath, 0, KEY_QUERY_VALUE, key.Receive()) ==
            ERROR_SUCCESS) {
        facts.putBacks = ReadCount(key.Get());
        facts.lastPutBack = ReadQword(key.Get(), kGuardLastPutBackValue);
    }
    return facts;
}

LSTATUS RecordGuardPutBack(std::uint64_t fileTime) {
    RegistryKey key;
    LSTATUS status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kGuardParametersKeyPath, 0, nullptr, 0,
                                     KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.Receive(), nullptr);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    const DWORD count = ReadCount(key.Get()) + 1;
    status = RegSetValueExA(key.Get(), kGuardPutBackCountValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                            sizeof count);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    return RegSetValueExA(key.Get(), kGuardLastPutBackValue, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&fileTime),
                          sizeof fileTime);
}

}  // namespace kestrava
