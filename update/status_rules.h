// Whether automatic updates are on, how the status button shows it, and
// which action the window offers. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrava {

// Outcome of one status read: the flag it produced, or nullopt when the
// read failed.
using StatusRead = std::optional<bool>;

// Any start type but SERVICE_DISABLED (4) counts as enabled, including
// on-demand start.
bool IsServiceStartTypeEnabled(std::uint32_t dwStartType);

// The service is asked only when the policy does not already say off.
// policyUpdatesOn: GetRegistryValue's flag (true when "NoAutoUpdate" is 0).
bool NeedsServiceCheck(StatusRead policyUpdatesOn);

// On unless the policy says off or the service is disabled; a failed read
// counts as on. serviceEnabled is ignored when the service was not asked.
bool DecideAutoUpdateStatus(StatusRead policyUpdatesOn, StatusRead serviceEnabled);

// What the status button shows.
struct StatusView {
    std::uint16_t nIcon;
    std::uint16_t nHoverIcon;
    const char* strToolTip;
};
StatusView GetStatusView(bool on);

// What the action area shows for the selected action.
struct ActionView {
    const char* strCaption;  // window text of the action button
    const char* strToolTip;  // tooltip of the action button
    bool bOptionsEnabled;    // check box 1031 and combo box 1032
};
ActionView GetActionView(bool enable);

// The action offered is always the opposite of the status: true when
// "Enable" is to be selected. The offered radio button is checked first,
// then the other one unchecked.
bool OffersEnable(bool statusOn);

}  // namespace kestrava
