// What the machine holds of the Automatic Updates switch, piece by piece:
// the three policy values as stored (with their registry types), the key's
// registry view, and the Windows Update service's configuration and state.
// The status itself is decided by the status rule; these are the pieces it
// rests on, for a detailed report. Portable: no Windows header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "update/eventlog/change_history.h"
#include "update/status/status_rules.h"

namespace kestrava {

// Registry value types (winnt.h numbers).
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegDwordBigEndian = 5;
inline constexpr std::uint32_t kRegLink = 6;
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegQword = 11;

// "REG_SZ", "REG_DWORD", ...; nullptr for a number Windows gives no name.
const char* RegistryTypeName(std::uint32_t dwType);

// One stored value: absent, or its type and its bytes exactly as stored.
struct StoredValue {
    bool bPresent = false;
    std::uint32_t dwType = kRegNone;
    std::vector<std::uint8_t> data;
};

// The number of a REG_DWORD of 4 bytes; nullopt for anything else.
std::optional<std::uint32_t> StoredDword(const StoredValue& value);

struct PolicyFacts {
    bool bKeyExists = false;
    unsigned nRegistryView = 64;  // 64 or 32: the view the policy key is read in
    // "NoAutoUpdate", "AUOptions", "NoAutoRebootWithLoggedOnUsers", in the
    // order of kPolicyValueNames.
    std::array<StoredValue, 3> values;
};

// Service start types and states (winsvc.h numbers).
inline constexpr std::uint32_t kServiceAutoStart = 2;
inline constexpr std::uint32_t kServiceDemandStart = 3;
inline constexpr std::uint32_t kServiceDisabledStart = 4;
inline constexpr std::uint32_t kServiceStopped = 1;
inline constexpr std::uint32_t kServiceRunning = 4;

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

// "boot", "system", "automatic", "manual", "disabled"; nullptr for others.
const char* StartTypeName(std::uint32_t dwStartType);
// "stopped", "running", ...; nullptr for others.
const char* ServiceStateName(std::uint32_t dwState);

// The edition, as HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion
// names it ("Core", "Professional", ...; "Windows 10 Pro"); empty when
// not read.
struct EditionFacts {
    std::string editionId;
    std::string productName;
};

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
    bool on = true;
    StatusRead policyRead;
    PolicyFacts policy;
    ServiceFacts service;
    EditionFacts edition;
    bool bMedicService = false;  // a service named WaaSMedicSvc exists
    // The System log's record of the service's start-type changes, where it
    // was searched.
    std::optional<ChangeHistory> serviceHistory;
};

}  // namespace kestrava
