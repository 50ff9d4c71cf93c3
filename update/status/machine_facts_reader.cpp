#include "update/status/machine_facts_reader.h"

#include <windows.h>

#include "update/status/auto_update_status.h"
#include "update/policy/policy_store.h"
#include "update/policy/registry_key.h"
#include "update/policy/stored_registry_value.h"
#include "update/service/update_service.h"

namespace kestrava {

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
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPolicyKeyPath, 0, PolicyReadAccess(Check64bitSystem() != FALSE),
                      key.Receive()) != ERROR_SUCCESS) {
        return facts;
    }
    facts.bKeyExists = true;
    for (std::size_t i = 0; i < facts.values.size(); ++i) {
        if (ReadStoredValue(key.Get(), kPolicyValueNames[i], facts.values[i]) != ERROR_SUCCESS) {
            facts.values[i] = StoredValue{};
        }
    }
    return facts;
}

ServiceFacts ReadServiceFacts() {
    ServiceFacts facts;
    // Only what a user without administrator rights may ask for.
    const OpenedService opened = OpenUpdateService("ReadServiceFacts", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
    if (!opened) {
        facts.dwError = GetLastError();
        facts.presence =
            facts.dwError == ERROR_SERVICE_DOES_NOT_EXIST ? ServicePresence::Missing : ServicePresence::Unreadable;
        return facts;
    }
    facts.presence = ServicePresence::Present;
    const SC_HANDLE service = opened.service.Get();

    DWORD dwStartType = 0;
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

StatusReport ReadStatusReport() {
    StatusReport report;
    const StatusReads reads = ReadAutoUpdateStatusReads();
    report.on = reads.on;
    report.policyRead = reads.policy;
    report.policy = ReadPolicyFacts();
    report.service = ReadServiceFacts();
    return report;
}

}  // namespace kestrava
