/*
 * Compares the facts in a StatusReport with each other and words what a user should know where
 * they conflict. FindStatusNotes runs the checks in a fixed order and appends a note for each
 * finding, with a code, the value name concerned or null, and the text. It reads nothing from the
 * machine, so the notes are as current as the report. Facts that were not read raise no service
 * note: those checks first ask whether the start type is known.
 */
#include "update/status/status_notes.h"

#include "common/text_append.h"
#include "update/controls/control_notes.h"
#include "update/policy/auto_update_policy.h"
#include "update/service/service_defaults.h"

namespace kestrava {

namespace {

constexpr std::uint32_t kAUOptionsInstall = 4;  // download and install automatically

bool StartKnown(const StatusReport& report) {
    return report.service.presence == ServicePresence::Present && report.service.startType.has_value();
}

}  // namespace

const char kMedicServiceText[] =
    "This Windows has the Windows Update Medic Service (WaaSMedicSvc), which may set the Windows Update service "
    "back to start; the policy keeps automatic updates off where the edition honours it.";

bool PolicyOffServiceSetToStart(const StatusReport& report) {
    // An unread policy is empty, not false, so it fails here. StartKnown has to come before the
    // start type is dereferenced.
    return report.policyRead == false && StartKnown(report) && IsServiceStartTypeEnabled(*report.service.startType);
}

std::string PolicyOffServiceSetToStartText(const StatusReport& report) {
    std::string text = "The policy turns Automatic Updates off, but the Windows Update service is set to start";
    // Without a search nothing can be said about who changed the start type, so the sentence ends
    // here; past this point searches.front() exists.
    if (!report.serviceHistory || report.serviceHistory->searches.empty()) {
        text += '.';
        return text;
    }
    const ChangeHistory& history = *report.serviceHistory;
    const LogSearch& search = history.searches.front();
    // A recorded change is reported even when the search also had a problem; the problem matters
    // only if no change was found.
    if (const HistoryEntry* last = LastServiceChange(history)) {
        AppendParts(text, " again: the System log records a change from ", AsciiShown(last->from), " to ",
                    AsciiShown(last->to), " on ");
        // UTC is named only where no local time text is there.
        if (last->localTime.empty()) {
            AppendParts(text, MinuteText(last->time), " UTC");
        } else {
            text += last->localTime;
        }
        if (last->account.empty()) {
            text += " by an account the log does not name.";
        } else {
            AppendParts(text, " by ", AsciiShown(last->account), ".");
        }
        return text;
    }
    if (!search.problem.empty()) {
        AppendParts(text, " again; the System log could not be read (", search.problem,
                    "), so what set it is not known.");
        return text;
    }
    AppendParts(text, " again; the System log holds no record of a change to its start type in the period searched (",
                DescribeSearch(search, history.nDays), ").");
    return text;
}

std::string HomeEditionText(const EditionFacts& edition) {
    return "This is a Home edition of Windows (EditionID " + edition.editionId +
           "): Microsoft documents the Automatic Updates policy for the Pro, Enterprise and Education editions; on "
           "this edition only the Windows Update service setting is certain to take effect.";
}

std::vector<StatusNote> FindStatusNotes(const StatusReport& report) {
    std::vector<StatusNote> notes;
    const bool bStartKnown =
        report.service.presence == ServicePresence::Present && report.service.startType.has_value();
    // The 0 is a placeholder for an unknown start type; each use below tests bStartKnown first.
    const std::uint32_t startType = bStartKnown ? *report.service.startType : 0;

    // The policy's own reading of "NoAutoUpdate", as the status rule made it.
    if (PolicyOffServiceSetToStart(report)) {
        notes.push_back({"policy-off-service-set-to-start", kNoAutoUpdateValue, PolicyOffServiceSetToStartText(report)});
    }
    if (report.policyRead == true && bStartKnown && !IsServiceStartTypeEnabled(startType)) {
        notes.push_back({"policy-on-service-disabled", kNoAutoUpdateValue,
                         "The policy turns Automatic Updates on, but the Windows Update service is disabled."});
    }

    const std::optional<std::uint32_t> noReboot = StoredDword(report.policy.Value(PolicyValue::NoAutoReboot));
    const std::optional<std::uint32_t> options = StoredDword(report.policy.Value(PolicyValue::AUOptions));
    // While the policy turns updates off there is no restart to hold back:
    // the note would only be about the values a disable writes.
    if (noReboot == 1u && options != kAUOptionsInstall && report.policyRead != false) {
        notes.push_back({"no-reboot-ignored", kNoAutoRebootValue,
                         "\"NoAutoRebootWithLoggedOnUsers\" is 1 while \"AUOptions\" is not 4: Windows ignores it."});
    }

    for (std::size_t i = 0; i < report.policy.values.size(); ++i) {
        const StoredValue& value = report.policy.values[i];
        // An absent value is skipped, as its type means nothing.
        if (value.bPresent && value.dwType != kRegDword) {
            notes.push_back({"value-not-dword", kPolicyValueNames[i],
                             std::string("\"") + kPolicyValueNames[i] + "\" is stored as " + RegistryTypeText(value.dwType) +
                                 ", not REG_DWORD: the status reads its first bytes, as the window does, but "
                                 "Windows expects a REG_DWORD and may ignore it."});
        }
    }
    const ControlsState controls = InterpretControls(report.controls);
    // The vector lives until the loop ends, so its texts can be moved out rather than copied.
    for (ControlNote& note : FindControlNotes(report.controls, controls, bStartKnown && startType == kServiceDisabledStart)) {
        notes.push_back({note.code, note.valueName, std::move(note.text)});
    }
    if (IsHomeEdition(report.edition.editionId)) {
        std::string text = HomeEditionText(report.edition);
        // Added only when a control is set, as the sentence speaks of values set here.
        if (AnyControlSet(report.controls)) {
            text += " The same holds for the pause, deferral, driver and release values set here.";
        }
        notes.push_back({"edition-policy-unsupported", nullptr, std::move(text)});
    }
    // With any other known start type there is no disabled setting for the Medic service to undo.
    if (report.bMedicService && bStartKnown && startType == kServiceDisabledStart) {
        notes.push_back({"medic-service-present", nullptr, kMedicServiceText});
    }
    return notes;
}

}  // namespace kestrava
