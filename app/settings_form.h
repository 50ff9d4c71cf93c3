// The "Update settings" dialog as values: what its controls show for the
// bounded controls the machine holds, the requests that make the machine
// hold what they show instead, and the message box after an Apply.
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/status_view.h"
#include "update/change/apply_sequence.h"

namespace kestrava {

// The dialog's entries, as texts where the user types.
struct SettingsForm {
    bool bPaused = false;
    std::string pauseDays;  // while paused: the days left, as they are (0 or less once over)
    bool bDeferFeature = false;
    std::string featureDays;
    bool bDeferQuality = false;
    std::string qualityDays;
    bool bExcludeDrivers = false;
    bool bPinned = false;
    std::string product;  // "Windows 11"; as stored, empty when absent
    std::string release;  // "24H2"; as stored

    bool operator==(const SettingsForm& other) const;
};

// What the controls show for the values the machine holds, read on facts.today.
// A value outside its range or of another type is shown as it is stored,
// never clamped; where a control is not set its entry shows what Apply
// would write (a pause of 35 days, no deferral, "Windows 11", empty release).
SettingsForm FormFromMachine(const ControlFacts& facts);

// "until 2027-01-22" for a pause of the days entered, counted from today
// (the day a pause ends while one is set, when its days left are entered
// unchanged); empty when the entry is no day count.
std::string PauseUntilText(const std::string& pauseDays, std::int64_t today);

// The entry a refusal is about.
enum class SettingsField : std::uint8_t { None, PauseDays, FeatureDays, QualityDays, Product, Release };

struct SettingsRequests {
    // Each control that differs from what the dialog found, in the dialog's
    // order; empty when nothing differs.
    std::vector<ControlsRequest> requests;
    // An entry out of range or malformed: nothing is to be applied.
    SettingsField refusedField = SettingsField::None;
    std::string refusal;
};

// The requests that take the machine from found to entered. Only entries
// that changed are checked against their ranges, so a value someone else
// stored out of range and left as it is does not stop another change.
SettingsRequests RequestsFor(const SettingsForm& found, const SettingsForm& entered);

// The message box after an Apply, in kestravac's words: the result of each
// request (or that nothing changed), the warnings as paragraphs of their
// own; a busy lock, a refusal or a failure otherwise. errorText: the
// system's words for result.policy.dwError; nWaitSeconds: how long the
// Apply waited for the lock.
ApplyMessage SettingsApplyMessage(const std::vector<ControlsRequest>& requests, const ChangeResult& result,
                                  const std::string& errorText, std::uint32_t nWaitSeconds);

// What the dialog says under its controls, a line each: the notes on the
// controls as the machine holds them (a pause that is over, a value out of
// range, a pin against the installed release, ...), the other policy sources
// that set other values for them, a Home edition; empty when none applies.
std::string SettingsNotesText(const StatusReport& report, const std::vector<PolicySource>& sources);

}  // namespace kestrava
