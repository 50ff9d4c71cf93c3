/*
 * Puts the outcome of a change into English sentences, using only what the caller passes in; the
 * file keeps no state between calls. The failure texts take their wording from ChangeActionName,
 * so an action is named the same way in each. ChangeWarnings and ControlsResultText draw their
 * details from the facts read after the change, so they describe what the machine now holds and
 * not what was asked for.
 */
#include "update/change/change_report.h"

#include "common/civil_time.h"
#include "common/fact_text.h"
#include "common/text_append.h"
#include "update/controls/control_notes.h"
#include "update/policy/auto_update_policy.h"
#include "update/sources/policy_sources.h"
#include "update/status/status_notes.h"

namespace kestrava {

namespace {

// ERROR_ACCESS_DENIED
constexpr std::uint32_t kAccessDenied = 5;

}  // namespace

std::string ControlsKeyName() {
    return std::string("HKLM\\") + kControlsKeyPath;
}

std::string PolicyKeyName() {
    return std::string("HKLM\\") + kPolicyKeyPath;
}

const char* ChangeActionName(ChangeKind kind) {
    // Defaults leaves the switch for the shared return below, which also answers for a value
    // outside the enumeration, so the result is not null.
    switch (kind) {
    case ChangeKind::Enable: return "Enable Automatic Updates";
    case ChangeKind::Disable: return "Disable Automatic Updates";
    case ChangeKind::Defaults: break;
    case ChangeKind::KeepServiceDisabled: return "keep the Windows Update service disabled";
    case ChangeKind::Controls: return "change the update controls";
    }
    return "restore Windows' defaults";
}

std::string BusyText(std::uint32_t nWaitSeconds) {
    std::string text;
    // Only 1 takes the singular: a wait of 0 or 30 gives "0 seconds" or "30 seconds".
    AppendParts(text, "Another change to Automatic Updates is in progress (waited ", DecimalText(nWaitSeconds),
                nWaitSeconds == 1 ? " second" : " seconds",
                "). Nothing was changed; try again when it has finished.");
    return text;
}

// Two independent choices build the text: the error code picks the reason, then the outcome picks
// what is said about the policy's state. Disable with error 5 and Refused gives "Failed to Disable
// Automatic Updates: the policy ... could not be changed (access denied).", then the advice, then
// "The policy was left as it was."
std::string PolicyNotChangedText(const ChangeResult& result, const std::string& errorText,
                                 const char* accessDeniedAdvice) {
    std::string text;
    AppendParts(text, "Failed to ", ChangeActionName(result.kind), ": the policy ",
                result.kind == ChangeKind::Controls ? ControlsKeyName() : PolicyKeyName(), " could not be changed");
    if (result.policy.dwError == kAccessDenied) {
        // The advice has to be a full sentence with its own full stop, because the next sentence
        // is appended straight after it. errorText goes unused on this path.
        AppendParts(text, " (access denied). ", accessDeniedAdvice);
    } else {
        AppendParts(text, " (", errorText, ").");
    }
    if (result.outcome == ChangeOutcome::Refused) {
        text += " The policy was left as it was.";
    } else {
        // Every outcome other than Refused lands here, so call this only for a policy step that
        // failed.
        text += " Putting back what had already changed failed as well: the policy may be partly changed; check it "
                "with 'kestravac status'.";
    }
    return text;
}

std::string ChangedByAnotherProgramText(ChangeKind kind) {
    std::string text;
    AppendParts(text, "Failed to ", ChangeActionName(kind),
                ": the policy was written, but another program changed it before the change ended; the policy may "
                "be partly changed; check it with 'kestravac status'.");
    return text;
}

std::vector<std::string> ChangeWarnings(const ChangeResult& result) {
    std::vector<std::string> warnings;
    for (const StatusNote& note : FindPolicySourceNotes(result.policySources, result.policyConflicts)) {
        warnings.push_back(note.text);
    }
    if (IsHomeEdition(result.after.edition.editionId)) {
        warnings.push_back(HomeEditionText(result.after.edition));
    }
    if (result.kind == ChangeKind::Disable && result.after.bMedicService) {
        warnings.emplace_back(kMedicServiceText);
    }
    if (result.kind == ChangeKind::Controls) {
        // What Windows will make of the controls as they now stand.
        const ServiceFacts& service = result.after.service;
        // The start type counts only for a service that is present; a missing service is not
        // reported as disabled.
        const bool bServiceDisabled =
            service.presence == ServicePresence::Present && service.startType == kServiceDisabledStart;
        for (const ControlNote& note :
             FindControlNotes(result.after.controls, InterpretControls(result.after.controls), bServiceDisabled)) {
            warnings.push_back(note.text);
        }
    }
    return warnings;
}

std::string ControlsResultText(ControlAction action, const ControlFacts& after) {
    const ControlsState state = InterpretControls(after);
    switch (action) {
    case ControlAction::Pause: {
        // The end date comes from the controls as read back. Without one the sentence leaves the
        // date out.
        const std::optional<std::int64_t> end = PauseEndsOn(state);
        if (!end) {
            return "Updates paused.";
        }
        std::string text = "Updates paused until ";
        AppendParts(text, CivilDateText(*end), ".");
        return text;
    }
    case ControlAction::Resume:
        return "Updates resumed: the pause was removed.";
    case ControlAction::Defer:
        return "Deferral set: " + DeferralText(state) + ".";
    case ControlAction::DeferOff:
        return "Deferrals removed: feature and quality updates come when Windows offers them.";
    case ControlAction::ExcludeDrivers:
        return "Drivers are kept out of quality updates.";
    case ControlAction::IncludeDrivers:
        return "Drivers come with quality updates again.";
    case ControlAction::Pin:
        // The pin is optional even after a Pin action, so it is tested before it is dereferenced.
        return state.pin ? "Staying on " + PinText(*state.pin) + "." : std::string("Release pinned.");
    case ControlAction::Unpin:
        return "Release pin removed: feature updates beyond it may come.";
    }
    // Reached only by an action that has no case above; the caller then gets an empty text.
    return "";
}

}  // namespace kestrava
