/*
 * Turns a status, an offered action or the result of a change into texts, icon numbers and a
 * follow-up, leaving the display to the caller. The tooltip parts begin with a line break and the
 * machine paragraphs with a blank line, or are empty, so a caller can append them without
 * checking. Nothing is kept between calls: each answer depends on the arguments alone.
 */
#include "app/status_view.h"

#include "update/guard/guard_rule.h"

#include "res/resource.h"
#include "update/controls/control_notes.h"
#include "update/status/status_notes.h"
#include "update/status/status_rules.h"

namespace kestrava {

StatusView GetStatusView(bool on) {
    if (on) {
        // The view holds the verdict line as a bare pointer, so that text has to outlive the view.
        return {IDI_STATUS_ENABLED, IDI_STATUS_ENABLED_HOVER, StatusVerdictLine(true)};
    }
    return {IDI_STATUS_DISABLED, IDI_STATUS_DISABLED_HOVER, StatusVerdictLine(false)};
}

std::string GetOtherSourcesToolTip(const std::vector<PolicySource>& sources,
                                   const std::vector<PolicyConflict>& conflicts) {
    std::string tip;
    bool groupPolicy = false;
    bool mdm = false;
    // conflict.source is an index into sources, so both lists must come from the same read. Any
    // kind other than Mdm counts as Group Policy, and repeats collapse: two Group Policy conflicts
    // and one MDM conflict give two lines.
    for (const PolicyConflict& conflict : conflicts) {
        (sources[conflict.source].kind == PolicySourceKind::Mdm ? mdm : groupPolicy) = true;
    }
    if (groupPolicy) {
        tip += "\r\nGroup Policy on this machine sets other values and will put its own back.";
    }
    if (mdm) {
        tip += "\r\nThe MDM policy on this machine sets other values, and Windows Update follows it.";
    }
    return tip;
}

std::string GetGuardToolTip(bool bGuardRunning, bool bPolicyOff) {
    if (!bGuardRunning || !bPolicyOff) {
        return std::string();
    }
    return std::string("\r\nThe Windows Update service's start type is ") + kGuardKeepsText + ".";
}

std::string GetInEffectToolTip(bool bUpdatesOn, std::optional<std::uint32_t> auOptions, const ControlFacts& controls,
                               bool bServiceDisabled) {
    std::string tip;
    if (AnyControlSet(controls)) {
        tip += "\r\n" + UpdatesSummaryLine(bUpdatesOn, auOptions, InterpretControls(controls), controls.today);
    }
    if (bServiceDisabled) {
        tip += "\r\n" + ServiceDisabledCostText(ServiceCostReader::Window);
    }
    return tip;
}

ActionView GetActionView(bool enable) {
    if (enable) {
        return {"Enable AutoUpdate", "Enable Automatic Updates on your System", true};
    }
    return {"Disable AutoUpdate", "Disable Automatic Updates on your System", false};
}

ApplyMessage GetApplyMessage(bool enable, ChangeOutcome outcome, bool bPreviousInterrupted,
                             const std::string& strOtherSources) {
    // Starts as a plain success, which Applied and Unchanged keep; the other cases override the
    // icon, the follow-up or both. Busy, for example, ends with 0x30 and LeaveUnchanged. An
    // outcome added without a case would be shown as applied.
    ApplyMessage message{ChangeOutcomeText(enable, outcome), kIconInformation, ApplyFollowUp::ShowAppliedStatus};
    switch (outcome) {
    case ChangeOutcome::Applied:
    case ChangeOutcome::Unchanged:
        break;
    case ChangeOutcome::AppliedOtherSourceDiffers:
        // Applied, so the status shows it; the warning says it will not last.
        message.nIcon = kIconWarning;
        if (!strOtherSources.empty()) {
            message.strMessage += "\n\n" + strOtherSources;
        }
        break;
    case ChangeOutcome::Refused:
        message.nIcon = kIconError;
        message.followUp = ApplyFollowUp::LeaveUnchanged;
        break;
    case ChangeOutcome::Busy:
        message.nIcon = kIconWarning;
        message.followUp = ApplyFollowUp::LeaveUnchanged;
        break;
    case ChangeOutcome::PolicyAppliedServiceNotSwitched:
        // The policy and the service now disagree: show what the system
        // really reports rather than the action just attempted.
        message.nIcon = kIconWarning;
        message.followUp = ApplyFollowUp::RecheckStatus;
        break;
    case ChangeOutcome::FailedNotPutBack:
        message.nIcon = kIconError;
        message.followUp = ApplyFollowUp::RecheckStatus;
        break;
    }
    // Independent of the outcome, and last: with a differing source the order is result, other
    // sources, then this paragraph.
    if (bPreviousInterrupted) {
        message.strMessage += "\n\n";
        message.strMessage += kPreviousChangeInterruptedText;
    }
    return message;
}

std::string GetMachineParagraphs(bool enable, const ChangeResult& result) {
    std::string paragraphs;
    // result.after is consulted only past this test, so a change that did not get the policy done,
    // or met Busy, adds nothing.
    if (!result.policy.bDone || result.outcome == ChangeOutcome::Busy) {
        return paragraphs;
    }
    if (IsHomeEdition(result.after.edition.editionId)) {
        paragraphs += "\n\n" + HomeEditionText(result.after.edition);
    }
    // Not an alternative to the edition test: a disable on a Home edition with the Medic service
    // gives both paragraphs, while an enable there gives only the first.
    if (!enable && result.after.bMedicService) {
        paragraphs += "\n\n";
        paragraphs += kMedicServiceText;
    }
    return paragraphs;
}

}  // namespace kestrava
