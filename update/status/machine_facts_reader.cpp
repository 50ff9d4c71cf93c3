/*
 * Gathers the facts for a status report from the registry and the service control manager.
 * ReadStatusReport opens one connection, takes the verdict first through
 * ReadAutoUpdateStatusReads, then lets each reader fill its own part. A read that fails leaves its
 * part empty or at its default, and the others still run. These are separate reads, so a change
 * made between them can show in one and not in another.
 */
#include "update/status/machine_facts_reader.h"

#include <windows.h>

#include "common/ascii_text.h"
#include "update/controls/control_store.h"
#include "update/status/auto_update_status.h"
#include "update/policy/policy_store.h"
#include "update/policy/registry_key.h"
#include "update/policy/stored_registry_value.h"
#include "update/service/service_handle.h"
#include "update/service/update_service.h"

namespace kestrava {

// The portable headers carry their own copies of these Windows numbers; a mismatch stops the build
// instead of giving wrong facts.
static_assert(kRegSz == REG_SZ && kRegExpandSz == REG_EXPAND_SZ && kRegBinary == REG_BINARY &&
              kRegDword == REG_DWORD && kRegDwordBigEndian == REG_DWORD_BIG_ENDIAN && kRegLink == REG_LINK &&
              kRegMultiSz == REG_MULTI_SZ && kRegQword == REG_QWORD);
static_assert(kServiceAutoStart == SERVICE_AUTO_START && kServiceDemandStart == SERVICE_DEMAND_START &&
              kServiceDisabledStart == SERVICE_DISABLED && kServiceStopped == SERVICE_STOPPED &&
              kServiceRunning == SERVICE_RUNNING);

PolicyFacts ReadPolicyFacts() {
    PolicyFacts facts;
    facts.nRegistryView = PolicyRegistryView();
    RegistryKey key;
    // A refused open looks the same as a missing key here: bKeyExists stays false.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPolicyKeyPath, 0, PolicyReadAccess(Check64bitSystem() != FALSE),
                      key.Receive()) != ERROR_SUCCESS) {
        return facts;
    }
    facts.bKeyExists = true;
    for (std::size_t i = 0; i < facts.values.size(); ++i) {
        if (ReadStoredValue(key.Get(), kPolicyValueNames[i], facts.values[i]) != ERROR_SUCCESS) {
            // Drops whatever a failed read may have left, so the value is back at its default.
            facts.values[i] = StoredValue{};
        }
    }
    return facts;
}

ServiceFacts ReadServiceFacts(SC_HANDLE manager) {
    ServiceFacts facts;
    // Only what a user without administrator rights may ask for.
    const OpenedService opened =
        OpenUpdateService("ReadServiceFacts", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS, manager);
    if (!opened) {
        // Taken before any other call can replace the thread's last error.
        facts.dwError = GetLastError();
        facts.presence =
            facts.dwError == ERROR_SERVICE_DOES_NOT_EXIST ? ServicePresence::Missing : ServicePresence::Unreadable;
        return facts;
    }
    facts.presence = ServicePresence::Present;
    const SC_HANDLE service = opened.service.Get();

    DWORD dwStartType = 0;
    // Each query below may fail by itself and then leaves its optional empty.
    if (QueryServiceStartType(service, dwStartType) == ERROR_SUCCESS) {
        facts.startType = dwStartType;
    }
    DWORD dwNeeded = 0;
    // Systems that keep no delayed-start setting refuse the query; then it
    // stays unknown.
    SERVICE_DELAYED_AUTO_START_INFO delayed{};
    if (QueryServiceConfig2A(service, SERVICE_CONFIG_DELAYED_AUTO_START_INFO,
                             reinterpret_cast<BYTE*>(&delayed), sizeof delayed, &dwNeeded)) {
        facts.delayedAutoStart = delayed.fDelayedAutostart != FALSE;
    }
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service, &status)) {
        facts.currentState = status.dwCurrentState;
    }
    return facts;
}

EditionFacts ReadEditionFacts() {
    EditionFacts facts;
    RegistryKey key;
    // KEY_WOW64_64KEY gives a 32-bit process the same 64-bit view.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.Receive()) != ERROR_SUCCESS) {
        return facts;
    }
    const auto read = [&key](const wchar_t* name) {
        wchar_t text[256];
        // Offers 510 of the 512 bytes; a value longer than 255 units fails the query and is
        // returned as an empty string.
        DWORD cb = sizeof(text) - sizeof(wchar_t);
        DWORD dwType = 0;
        if (RegQueryValueExW(key.Get(), name, nullptr, &dwType, reinterpret_cast<BYTE*>(text), &cb) != ERROR_SUCCESS ||
            (dwType != REG_SZ && dwType != REG_EXPAND_SZ)) {
            return std::string();
        }
        std::size_t cch = cb / sizeof(wchar_t);
        // Registry strings may be stored with or without a terminator: 10 bytes holding "Core" and
        // a zero give cch 5, then 4.
        while (cch != 0 && text[cch - 1] == L'\0') {
            --cch;
        }
        return AsciiShown(std::u16string(reinterpret_cast<const char16_t*>(text), cch));
    };
    facts.editionId = read(L"EditionID");
    facts.productName = read(L"ProductName");
    return facts;
}

bool MedicServiceExists(SC_HANDLE manager) {
    const ServiceManagerConnection connection(manager);
    wchar_t name[256];
    DWORD cchName = ARRAYSIZE(name);
    if (connection.Get() == nullptr) {
        return false;
    }
    const std::u16string medic = WidenAscii(kMedicServiceName);
    // A name too long for the buffer also proves that the service exists; the last error is looked
    // at only after the call has failed.
    return GetServiceDisplayNameW(connection.Get(), reinterpret_cast<LPCWSTR>(medic.c_str()), name, &cchName) != FALSE ||
           GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

StatusReport ReadStatusReport(SC_HANDLE manager) {
    StatusReport report;
    // Where no connection can be made, each read tries its own and keeps
    // its own error.
    const ServiceManagerConnection connection(manager);
    const StatusReads reads = ReadAutoUpdateStatusReads(connection.Get());
    report.on = reads.on;
    report.policyRead = reads.policy;
    report.policy = ReadPolicyFacts();
    report.controls = ReadControlFacts();
    report.service = ReadServiceFacts(connection.Get());
    report.edition = ReadEditionFacts();
    report.bMedicService = MedicServiceExists(connection.Get());
    // serviceHistory stays empty here, which the notes take as not searched.
    return report;
}

}  // namespace kestrava
