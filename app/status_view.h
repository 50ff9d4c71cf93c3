// What the main dialog shows: the status button for a status, the action
// area for the offered action, and the message box and follow-up after an
// apply. Portable: no Windows header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/change/apply_sequence.h"
#include "update/controls/update_controls.h"

namespace kestrava {

// What the status button shows.
struct StatusView {
    std::uint16_t nIcon;
    std::uint16_t nHoverIcon;
    const char* strToolTip;  // the verdict line kestravac prints too
};
StatusView GetStatusView(bool on);

// What the status button's tooltip adds to the verdict line while another
// policy source sets other values: a line per kind of source; empty when
// there is no conflict.
std::string GetOtherSourcesToolTip(const std::vector<PolicySource>& sources,
                                   const std::vector<PolicyConflict>& conflicts);

// What the status button's tooltip adds while Kestrava Guard runs and the
// policy turns updates off (the guard keeps the service disabled then); empty
// otherwise.
std::string GetGuardToolTip(bool bGuardRunning, bool bPolicyOff);

// What the status button's tooltip adds about what is in effect beside the
// switch: the status summary line kestravac prints while any update control
// (pause, deferral, drivers, release pin) is set, and what a disabled
// Windows Update service costs; each line begins with "\r\n". Empty where
// neither applies.
std::string GetInEffectToolTip(bool bUpdatesOn, std::optional<std::uint32_t> auOptions, const ControlFacts& controls,
                               bool bServiceDisabled);

// What the action area shows for the selected action.
struct ActionView {
    const char* strCaption;  // window text of the action button
    const char* strToolTip;  // tooltip of the action button
    bool bOptionsEnabled;    // check box 1031 and combo box 1032
};
ActionView GetActionView(bool enable);

// Message box values: caption and the MB_ICON* numbers.
inline constexpr char kMessageCaption[] = "Kestrava";
inline constexpr std::uint32_t kIconError = 0x10;        // MB_ICONERROR
inline constexpr std::uint32_t kIconWarning = 0x30;      // MB_ICONWARNING
inline constexpr std::uint32_t kIconInformation = 0x40;  // MB_ICONINFORMATION

enum class ApplyFollowUp : std::uint8_t {
    ShowAppliedStatus,  // show the applied action as status, offer the opposite
    RecheckStatus,      // read the status back from the system (CheckAutoUpdateStatus)
    LeaveUnchanged,     // status display and radio buttons stay as they were
};

struct ApplyMessage {
    std::string strMessage;
    std::uint32_t nIcon;  // shown with kMessageCaption and a single OK button
    ApplyFollowUp followUp;
};

// The message box and what follows it, for the result of one apply. For a
// change that another policy source contradicts, strOtherSources (who sets
// what) follows the success sentence as a paragraph of its own.
ApplyMessage GetApplyMessage(bool enable, ChangeOutcome outcome, bool bPreviousInterrupted,
                             const std::string& strOtherSources = std::string());

// The paragraphs a change's result adds where the machine may not keep it:
// a Home edition (after any change that wrote the policy), the Medic
// service (after a disable); each begins with a blank line. Empty where
// neither applies or nothing was written.
std::string GetMachineParagraphs(bool enable, const ChangeResult& result);

}  // namespace kestrava
