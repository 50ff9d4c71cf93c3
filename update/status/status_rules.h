// Whether automatic updates are on, the line that says so, and which
// action is offered against it. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrava {

// Outcome of one status read: the flag it produced, or nullopt when the
// read failed.
using StatusRead = std::optional<bool>;

// The service is asked only when the policy does not already say off.
// policyUpdatesOn: GetRegistryValue's flag (true when "NoAutoUpdate" is 0).
bool NeedsServiceCheck(StatusRead policyUpdatesOn);

// On unless the policy says off or the service is disabled; a failed read
// counts as on. serviceEnabled is ignored when the service was not asked.
bool DecideAutoUpdateStatus(StatusRead policyUpdatesOn, StatusRead serviceEnabled);

// The verdict line, "Current AutoUpdate Status: ENABLED" or "...DISABLED":
// the window's status tip and the first line kestravac prints.
const char* StatusVerdictLine(bool on);

// The action offered is always the opposite of the status: true when
// "Enable" is to be selected. The offered radio button is checked first,
// then the other one unchecked.
bool OffersEnable(bool statusOn);

}  // namespace kestrava
