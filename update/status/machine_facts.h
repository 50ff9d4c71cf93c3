// What the machine holds of the Automatic Updates switch, piece by piece:
// the three policy values as stored (with their registry types), the key's
// registry view, and the Windows Update service's configuration and state.
// The status itself is decided by the status rule; these are the pieces it
// rests on, for a detailed report; the words for their numbers are in
// common/fact_text.h. Portable: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/fact_text.h"
#include "update/controls/update_controls.h"
#include "update/policy/auto_update_policy.h"
#include "update/policy/stored_value.h"
#include "update/eventlog/change_history.h"
#include "update/status/status_rules.h"

namespace kestrava {

struct PolicyFacts {
    bool bKeyExists = false;
    unsigned nRegistryView = 64;  // 64 or 32: the view the policy key is read in
    // "NoAutoUpdate", "AUOptions", "NoAutoRebootWithLoggedOnUsers", in the
    // order of kPolicyValueNames.
    std::array<StoredValue, 3> values;

    const StoredValue& Value(PolicyValue which) const { return values[static_cast<std::size_t>(which)]; }
};

enum class ServicePresence : std::uint8_t {
    Present,
    Missing,     // the service control manager knows no such service
    Unreadable,  // it could not be asked (dwError says why)
};

struct ServiceFacts {
    ServicePresence presence = ServicePresence::Unreadable;
    std::uint32_t dwError = 0;                  // when Unreadable
    std::optional<std::uint32_t> startType;     // when Present and the configuration was read
    std::optional<bool> delayedAutoStart;       // where the system reports it
    std::optional<std::uint32_t> currentState;  // SERVICE_RUNNING, SERVICE_STOPPED, ...
};

// The edition, as HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion
// names it ("Core", "Professional", ...; "Windows 10 Pro"); empty when
// not read.
struct EditionFacts {
    std::string editionId;
    std::string productName;
};

// Whether the service is there and its start type reads disabled.
bool ServiceDisabled(const ServiceFacts& service);

// Whether Microsoft documents the Automatic Updates policy as unsupported
// on this edition: the Home editions, "Core" and its variants ("CoreN",
// "CoreSingleLanguage", "CoreCountrySpecific", ...), and the "Home..." IDs
// of older Windows.
bool IsHomeEdition(const std::string& editionId);

// The service that repairs Windows Update's own settings, where it exists.
inline constexpr char kMedicServiceName[] = "WaaSMedicSvc";

// The status with everything it rests on. policyRead and on are the status
// rule's own reads and verdict, the same as the window's.
struct StatusReport {
    // Made, copied and freed out of line: reports are copied and ended in
    // many places, and inlined each would repeat the freeing of every value,
    // string and history entry in it.
    StatusReport();
    StatusReport(const StatusReport& other);
    StatusReport(StatusReport&& other) noexcept;
    StatusReport& operator=(const StatusReport& other);
    StatusReport& operator=(StatusReport&& other) noexcept;
    ~StatusReport();

    bool on = true;
    StatusRead policyRead;
    PolicyFacts policy;
    // Pause, deferral, drivers and release pin, beside the policy key.
    ControlFacts controls;
    ServiceFacts service;
    EditionFacts edition;
    bool bMedicService = false;  // a service named WaaSMedicSvc exists
    // The System log's record of the service's start-type changes, where it
    // was searched.
    std::optional<ChangeHistory> serviceHistory;
};

}  // namespace kestrava
