/*
 * Translates between stored policy values, the dialog's entries and change requests, without
 * changing the machine or touching a window. FormFromMachine makes the form that is shown;
 * RequestsFor later takes that form back as found and turns what differs in the entered one into
 * requests, or refuses them all over one bad entry. After the change, SettingsApplyMessage words
 * the outcome from the same request list and relies on the order RequestsFor gave it. Days stay
 * texts in the form and become numbers only when a request needs them.
 */
#include "app/settings_form.h"

#include "common/civil_time.h"
#include "common/fact_text.h"
#include "common/text_append.h"
#include "update/change/change_report.h"
#include "update/controls/control_notes.h"
#include "update/controls/pause_dates.h"
#include "update/sources/policy_sources.h"
#include "update/status/status_notes.h"

namespace kestrava {

namespace {

// Where a deferral is not set, ticking its box defers by the longest
// documented time, as an untouched pause pauses for the longest.
constexpr char kDefaultFeatureDays[] = "365";
// Like the other defaults, this only fills the entry. Nothing is written until the box is ticked
// and Apply is pressed.
constexpr char kDefaultQualityDays[] = "30";
constexpr char kDefaultProduct[] = "Windows 11";

// The text of a stored value as the dialog shows it: a number, or the text
// of a string; empty for anything else.
std::string EntryText(const StoredValue& value) {
    // A stored number 30 gives "30" and a stored string "24H2" comes back unchanged, so a value of
    // an unexpected type can still be seen in its entry.
    if (const std::optional<std::uint32_t> number = StoredDword(value)) {
        return DecimalText(*number);
    }
    return StoredAsciiString(value).value_or(std::string());
}

bool IsOne(const StoredValue& value) {
    // An absent value, or one that is not a number, gives an empty optional, which never equals 1.
    // Such a control therefore shows as not set, as does a stored 0 or 2.
    return StoredDword(value) == std::optional<std::uint32_t>(1);
}

std::string SignedText(std::int64_t number) {
    // The sign is written by hand because the digits are made from an unsigned number: -3 becomes
    // "-" followed by "3".
    return number < 0 ? "-" + DecimalText(static_cast<std::uint64_t>(-number))
                      : DecimalText(static_cast<std::uint64_t>(number));
}

std::string Refusal(const char* label, const std::string& entered, const char* range) {
    std::string text;
    // With "Pause updates for" and an entry of 40, the text starts with that label, names the
    // permitted range and ends: (not "40"). Nothing was applied.
    AppendParts(text, label, ": use ", range, " (not \"", entered, "\"). Nothing was applied.");
    return text;
}

}  // namespace

// Texts are compared character by character, so "030" and "30" differ. A new field has to be added
// here as well.
bool SettingsForm::operator==(const SettingsForm& other) const {
    return bPaused == other.bPaused && pauseDays == other.pauseDays && bDeferFeature == other.bDeferFeature &&
           featureDays == other.featureDays && bDeferQuality == other.bDeferQuality &&
           qualityDays == other.qualityDays && bExcludeDrivers == other.bExcludeDrivers && bPinned == other.bPinned &&
           product == other.product && release == other.release;
}

SettingsForm FormFromMachine(const ControlFacts& facts) {
    using V = ControlValue;
    const ControlsState state = InterpretControls(facts);
    SettingsForm form;

    // One of the two start values is enough to count as paused, so a pause set for one kind of
    // update only can also be released.
    form.bPaused = facts.Value(V::PauseFeatureStart).bPresent || facts.Value(V::PauseQualityStart).bPresent;
    if (form.bPaused) {
        const std::optional<std::int64_t> end = PauseEndsOn(state);
        // The end may lie in the past: a pause that ended three days ago gives "-3". Where no end
        // can be worked out, the entry stays empty.
        form.pauseDays = end ? SignedText(*end - facts.today) : std::string();
    } else {
        form.pauseDays = DecimalText(kMaxPauseDays);
    }

    form.bDeferFeature = IsOne(facts.Value(V::DeferFeature));
    // Presence decides, not the tick: days stored while the deferral is off are shown rather than
    // the default, and a present value that is neither number nor ASCII text gives an empty entry.
    form.featureDays = facts.Value(V::DeferFeatureDays).bPresent ? EntryText(facts.Value(V::DeferFeatureDays))
                                                                 : kDefaultFeatureDays;
    form.bDeferQuality = IsOne(facts.Value(V::DeferQuality));
    form.qualityDays = facts.Value(V::DeferQualityDays).bPresent ? EntryText(facts.Value(V::DeferQualityDays))
                                                                 : kDefaultQualityDays;

    form.bExcludeDrivers = IsOne(facts.Value(V::ExcludeDrivers));

    form.bPinned = IsOne(facts.Value(V::TargetRelease));
    // The default product is offered only while nothing is pinned. A pin without a stored product
    // shows an empty one, so the dialog does not claim a product the machine lacks.
    form.product = facts.Value(V::ProductVersion).bPresent ? EntryText(facts.Value(V::ProductVersion))
                                                           : (form.bPinned ? std::string() : kDefaultProduct);
    form.release = EntryText(facts.Value(V::TargetReleaseInfo));
    return form;
}

std::string PauseUntilText(const std::string& pauseDays, std::int64_t today) {
    // Days left may be 0 or less once a pause is over.
    const bool bNegative = !pauseDays.empty() && pauseDays[0] == '-';
    // The sign is skipped before parsing and applied below: "-3" with today at 100 gives day 97.
    // The bound is far wider than the one for Apply, so a pause long over still gets its date.
    const std::optional<std::uint32_t> days = WholeNumber(pauseDays.c_str() + (bNegative ? 1 : 0), 100000);
    if (!days) {
        return {};
    }
    const std::int64_t end = bNegative ? today - *days : today + *days;
    return "until " + CivilDateText(end);
}

SettingsRequests RequestsFor(const SettingsForm& found, const SettingsForm& entered) {
    SettingsRequests out;
    // Requests gathered before the bad entry are dropped, so an Apply is all or nothing: a valid
    // new pause is not sent when the release further down is refused.
    const auto refuse = [&out](SettingsField field, std::string text) {
        out.requests.clear();
        out.refusedField = field;
        out.refusal = std::move(text);
        return out;
    };

    // An untouched entry is not parsed, so "-3" from a pause that is over does not block other
    // changes. Edited days, or a newly pressed pause button, have to pass the range check.
    if (entered.bPaused && (!found.bPaused || entered.pauseDays != found.pauseDays)) {
        const std::optional<std::uint32_t> days = WholeNumber(entered.pauseDays.c_str(), kMaxPauseDays);
        // Zero is tested separately because WholeNumber is given only an upper bound.
        if (!days || *days == 0) {
            return refuse(SettingsField::PauseDays,
                          Refusal("Pause updates for", entered.pauseDays, kPauseDaysRangeText));
        }
        ControlsRequest pause;
        pause.action = ControlAction::Pause;
        pause.nPauseDays = *days;
        out.requests.push_back(pause);
    } else if (!entered.bPaused && found.bPaused) {
        ControlsRequest resume;
        resume.action = ControlAction::Resume;
        out.requests.push_back(resume);
    }

    // The days count only while the box is ticked; text left in an entry whose box is off makes no
    // change.
    const bool bFeatureChanged = entered.bDeferFeature != found.bDeferFeature ||
                                 (entered.bDeferFeature && entered.featureDays != found.featureDays);
    const bool bQualityChanged = entered.bDeferQuality != found.bDeferQuality ||
                                 (entered.bDeferQuality && entered.qualityDays != found.qualityDays);
    if (bFeatureChanged || bQualityChanged) {
        // "defer --off" removes both deferrals; the one kept is written again.
        const bool bRemove = (found.bDeferFeature && !entered.bDeferFeature) ||
                             (found.bDeferQuality && !entered.bDeferQuality);
        ControlsRequest defer;
        defer.action = ControlAction::Defer;
        // A deferral kept unchanged is also parsed when the other one is removed, because it has
        // to be written again.
        if (entered.bDeferFeature && (bFeatureChanged || bRemove)) {
            defer.featureDays = WholeNumber(entered.featureDays.c_str(), kMaxFeatureDeferralDays);
            // This asks whether the optional holds a number, not whether the number is zero, so 0
            // days passes here, unlike for a pause.
            if (!defer.featureDays) {
                return refuse(SettingsField::FeatureDays,
                              Refusal("Defer feature updates by", entered.featureDays, kFeatureDaysRangeText));
            }
        }
        if (entered.bDeferQuality && (bQualityChanged || bRemove)) {
            defer.qualityDays = WholeNumber(entered.qualityDays.c_str(), kMaxQualityDeferralDays);
            if (!defer.qualityDays) {
                return refuse(SettingsField::QualityDays,
                              Refusal("Defer quality updates by", entered.qualityDays, kQualityDaysRangeText));
            }
        }
        // Removal has to come before the new values, or it would take them away again. With 365
        // and 30 found and the feature box cleared, the list gets DeferOff and then Defer with 30
        // quality days; with both boxes cleared, only DeferOff.
        if (bRemove) {
            ControlsRequest off;
            off.action = ControlAction::DeferOff;
            out.requests.push_back(off);
        }
        if (defer.featureDays || defer.qualityDays) {
            out.requests.push_back(defer);
        }
    }

    if (entered.bExcludeDrivers != found.bExcludeDrivers) {
        ControlsRequest drivers;
        drivers.action = entered.bExcludeDrivers ? ControlAction::ExcludeDrivers : ControlAction::IncludeDrivers;
        out.requests.push_back(drivers);
    }

    // Product and release travel in one request, so changing either one checks and sends both.
    if (entered.bPinned &&
        (!found.bPinned || entered.product != found.product || entered.release != found.release)) {
        if (!IsPinProduct(entered.product)) {
            return refuse(SettingsField::Product, Refusal("Stay on", entered.product, kPinProductText));
        }
        if (!IsReleaseName(entered.release)) {
            return refuse(SettingsField::Release, Refusal("Stay on", entered.release, kReleaseNameText));
        }
        ControlsRequest pin;
        pin.action = ControlAction::Pin;
        pin.product = entered.product;
        pin.release = entered.release;
        out.requests.push_back(pin);
    } else if (!entered.bPinned && found.bPinned) {
        ControlsRequest unpin;
        unpin.action = ControlAction::Unpin;
        out.requests.push_back(unpin);
    }
    return out;
}

ApplyMessage SettingsApplyMessage(const std::vector<ControlsRequest>& requests, const ChangeResult& result,
                                  const std::string& errorText, std::uint32_t nWaitSeconds) {
    ApplyMessage message{{}, kIconInformation, ApplyFollowUp::ShowAppliedStatus};
    // Tested first, because a busy lock means this change did nothing and the rest of the result
    // has nothing to tell.
    if (result.outcome == ChangeOutcome::Busy) {
        return {BusyText(nWaitSeconds), kIconWarning, ApplyFollowUp::LeaveUnchanged};
    }
    std::string text;
    if (result.bPreviousInterrupted) {
        AppendParts(text, kPreviousChangeInterruptedText, "\n\n");
    }
    if (!result.policy.bDone) {
        // The program runs elevated: a refusal comes from the key's rights.
        text += PolicyNotChangedText(result, errorText, "Make sure you have Administrator permissions and try again.");
        return {text, kIconError, ApplyFollowUp::RecheckStatus};
    }
    if (result.outcome == ChangeOutcome::FailedNotPutBack) {
        text += ChangedByAnotherProgramText(result.kind);
        return {text, kIconError, ApplyFollowUp::RecheckStatus};
    }

    // The second case is a change that left the machine as it was while another source still
    // differs. The box then says nothing changed, and the difference is left to the warnings.
    const bool bUnchanged = result.outcome == ChangeOutcome::Unchanged ||
                            (result.outcome == ChangeOutcome::AppliedOtherSourceDiffers &&
                             SameMachineState(result.before, result.after));
    if (bUnchanged) {
        text += kUnchangedText;
    } else {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            // A deferral kept while the other is removed: its own sentence says it.
            if (requests[i].action == ControlAction::DeferOff && i + 1 < requests.size() &&
                requests[i + 1].action == ControlAction::Defer) {
                // RequestsFor puts the Defer right after its DeferOff, which is why looking one
                // request ahead is enough. A DeferOff that stands alone keeps its sentence.
                continue;
            }
            // The first sentence needs no line break, whether the text is empty or ends with the
            // blank line after the interruption paragraph. The sentences describe the controls as
            // read after the change.
            AppendParts(text, text.empty() || text.back() == '\n' ? "" : "\n",
                        ControlsResultText(requests[i].action, result.after.controls));
        }
    }
    const std::vector<std::string> warnings = ChangeWarnings(result);
    for (const std::string& warning : warnings) {
        AppendParts(text, "\n\n", warning);
    }
    message.strMessage = std::move(text);
    // The change itself succeeded on this path, so the icon rises to a warning at most.
    if (!warnings.empty() || result.bPreviousInterrupted) {
        message.nIcon = kIconWarning;
    }
    return message;
}

std::string SettingsNotesText(const StatusReport& report, const std::vector<PolicySource>& sources) {
    std::string text;
    // The break goes before each line but the first, so the text has none at its end and stays
    // empty when no note applies.
    const auto addLine = [&text](const std::string& line) { AppendParts(text, text.empty() ? "" : "\n", line); };
    // The start type counts only when the service is present.
    const ServiceFacts& service = report.service;
    const bool bServiceDisabled =
        service.presence == ServicePresence::Present && service.startType == kServiceDisabledStart;
    for (const ControlNote& note :
         FindControlNotes(report.controls, InterpretControls(report.controls), bServiceDisabled)) {
        addLine(note.text);
    }
    const std::vector<const char*> names(kControlValueNames.begin(), kControlValueNames.end());
    // Conflicts are looked for across the whole policy, then narrowed to the value names of this
    // dialog's controls.
    const std::vector<PolicyConflict> conflicts =
        ConflictsAbout(sources, FindPolicyConflicts(sources, report.policy, report.controls), true, names);
    for (const StatusNote& note : FindPolicySourceNotes(sources, conflicts)) {
        addLine(note.text);
    }
    if (IsHomeEdition(report.edition.editionId)) {
        addLine(HomeEditionText(report.edition));
    }
    return text;
}

}  // namespace kestrava
