/*
 * Gathers, without changing anything, what the machine holds about automatic updates: the stored
 * policy values, the update service's configuration and state, and the on/off reading.
 * ReadStatusReport joins the three parts. ReadPolicyFacts and ReadServiceFacts return early with
 * what they have when a key or handle cannot be opened, so a failure shows as fields left at their
 * defaults or as a stored error code.
 */
#include "update/machine_facts_reader.h"

#include <windows.h>

#include "update/auto_update_switch.h"
#include "update/policy_store.h"
#include "update/registry_key.h"
#include "update/service_handle.h"
#include "update/stored_registry_value.h"
#include "update/update_service.h"

namespace kestrava {

// Compared here, where the SDK's names are available, so that a wrong portable constant stops the
// build.
static_assert(kRegSz == REG_SZ && kRegExpandSz == REG_EXPAND_SZ && kRegBinary == REG_BINARY &&
              kRegDword == REG_DWORD && kRegDwordBigEndian == REG_DWORD_BIG_ENDIAN && kRegLink == REG_LINK &&
              kRegMultiSz == REG_MULTI_SZ && kRegQword == REG_QWORD);
static_assert(kServiceAutoStart == SERVICE_AUTO_START && kServiceDemandStart == SERVICE_DEMAND_START &&
              kServiceDisabledStart == SERVICE_DISABLED && kServiceStopped == SERVICE_STOPPED &&
              kServiceRunning == SERVICE_RUNNING);

PolicyFacts ReadPolicyFacts() {
    PolicyFacts facts;
    // Set before the open, so the view is reported even when the key is not there.
    facts.nRegistryView = PolicyRegistryView();
    RegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPolicyKeyPath, 0, PolicyReadAccess(Check64bitSystem() != FALSE),
                      key.Receive()) != ERROR_SUCCESS) {
        return facts;
    }
    facts.bKeyExists = true;
    for (std::size_t i = 0; i < facts.values.size(); ++i) {
        // A value that cannot be read is reset to absent, dropping anything half filled, and the
        // loop goes on to the others.
        if (ReadStoredValue(key.Get(), kPolicyValueNames[i], facts.values[i]) != ERROR_SUCCESS) {
            facts.values[i] = StoredValue{};
        }
    }
    return facts;
}

ServiceFacts ReadServiceFacts() {
    ServiceFacts facts;
    // Only what a user without administrator rights may ask for.
    const ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        // Taken at once, because a later system call may overwrite the thread's last error.
        facts.dwError = GetLastError();
        return facts;
    }
    const ServiceHandle service(
        OpenServiceA(manager.Get(), kUpdateServiceName, SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS));
    if (!service) {
        facts.dwError = GetLastError();
        // One error code alone proves the service is not installed; another, such as access
        // denied, says nothing about its presence.
        facts.presence =
            facts.dwError == ERROR_SERVICE_DOES_NOT_EXIST ? ServicePresence::Missing : ServicePresence::Unreadable;
        return facts;
    }
    facts.presence = ServicePresence::Present;

    DWORD dwNeeded = 0;
    // Called without a buffer to learn the size: the structure's strings lie behind it in the same
    // block, so its own size would not do.
    QueryServiceConfigA(service.Get(), nullptr, 0, &dwNeeded);
    if (dwNeeded != 0) {
        std::vector<BYTE> buffer(dwNeeded);
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
        if (QueryServiceConfigA(service.Get(), config, dwNeeded, &dwNeeded)) {
            facts.startType = config->dwStartType;
        }
    }
    // Systems that keep no delayed-start setting refuse the query; then it
    // stays unknown.
    SERVICE_DELAYED_AUTO_START_INFO delayed{};
    if (QueryServiceConfig2A(service.Get(), SERVICE_CONFIG_DELAYED_AUTO_START_INFO,
                             reinterpret_cast<BYTE*>(&delayed), sizeof delayed, &dwNeeded)) {
        facts.delayedAutoStart = delayed.fDelayedAutostart != FALSE;
    }
    // The queries are independent: one that fails leaves its field alone and the rest are still
    // filled.
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service.Get(), &status)) {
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
