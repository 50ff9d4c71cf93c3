/*
 * Puts the update controls into English: a status line, the phrases it is built from, and notes on
 * settings that are void, invalid or ask for more than they seem to. The functions work from the
 * ControlFacts and ControlsState they are given, so facts and state should come from the same
 * reading, with the state made by InterpretControls. Phrases for the status line come back empty
 * when there is nothing to say, and the line leaves those out. Dates stay day numbers until they
 * are put into text, and the elements of kPinProducts serve both as product names and as the
 * identity of the installed product.
 */
#include "update/controls/control_notes.h"

#include "common/civil_time.h"
#include "common/text_append.h"
#include "update/controls/pause_dates.h"

namespace kestrava {

namespace {

std::string PauseEndText(std::int64_t startDay, std::int64_t today) {
    const std::string end = CivilDateText(PauseEndDay(startDay));
    return PauseExpired(startDay, today) ? "pause ended on " + end : "paused until " + end;
}

std::string PausePart(const ControlsState& state, std::int64_t today) {
    const std::optional<std::int64_t>& feature = state.featurePauseStart;
    const std::optional<std::int64_t>& quality = state.qualityPauseStart;
    // Equal starts mean equal ends, so one phrase covers both without naming either: two starts of
    // 2026-12-18 give "paused until 2027-01-22". A pause written by ControlWritesFor takes this
    // path, since it gives both values the same date.
    if (feature && quality && *feature == *quality) {
        return PauseEndText(*feature, today);
    }
    std::string text;
    if (feature) {
        AppendParts(text, "feature updates ", PauseEndText(*feature, today));
    }
    if (quality) {
        AppendParts(text, feature ? ", " : "", "quality updates ", PauseEndText(*quality, today));
    }
    return text;
}

void AppendDays(std::string& text, std::uint32_t nDays) {
    AppendParts(text, DecimalText(nDays), nDays == 1 ? " day" : " days");
}

}  // namespace

std::optional<std::int64_t> PauseEndsOn(const ControlsState& state) {
    std::optional<std::int64_t> start = state.featurePauseStart;
    // Both pauses last the same number of days, so the later start also has the later end. Without
    // a feature pause the quality start is taken, set or not. Expiry is not looked at, so the day
    // returned may already be past.
    if (!start || (state.qualityPauseStart && *state.qualityPauseStart > *start)) {
        start = state.qualityPauseStart;
    }
    if (!start) {
        return std::nullopt;
    }
    return PauseEndDay(*start);
}

std::string DeferralText(const ControlsState& state) {
    std::string text;
    // Only presence is tested, so a stored period of 0 still reads "feature updates deferred 0
    // days".
    if (state.featureDeferralDays) {
        text = "feature updates deferred ";
        AppendDays(text, *state.featureDeferralDays);
    }
    if (state.qualityDeferralDays) {
        // The word "deferred" is said once: "feature updates deferred 365 days, quality updates 4
        // days", but "quality updates deferred 4 days" when it stands alone.
        text += state.featureDeferralDays ? ", quality updates " : "quality updates deferred ";
        AppendDays(text, *state.qualityDeferralDays);
    }
    return text;
}

// InterpretControls leaves the product empty when ProductVersion is absent or invalid, and the
// release is then named alone.
std::string PinText(const ReleasePin& pin) {
    return pin.product.empty() ? pin.release : pin.product + " " + pin.release;
}

namespace {

const char* BehaviourWord(std::optional<std::uint32_t> auOptions) {
    // A missing option becomes 0, which has no case, so it reads as plain "automatic" like any
    // number outside 2 to 4.
    switch (auOptions.value_or(0)) {
    case 2: return "automatic (notify)";
    case 3: return "automatic (download)";
    case 4: return "automatic (install)";
    default: return "automatic";
    }
}

}  // namespace

std::string ServiceDisabledCostText(ServiceCostReader reader) {
    std::string text = "While the Windows Update service is disabled, the Microsoft Store and winget's store source "
                       "cannot download apps; ";
    text += reader == ServiceCostReader::CommandLine
                ? "'kestravac pause' and 'kestravac defer' hold updates back and keep them working."
                : "a pause or a deferral in Update settings holds updates back and keeps them working.";
    return text;
}

// Returns an element of kPinProducts itself, which FindControlNotes relies on when it compares
// products by address. The first Windows 11 build already counts as Windows 11.
const char* InstalledProduct(const ControlFacts& facts) {
    if (!facts.installedBuild) {
        return nullptr;
    }
    return *facts.installedBuild >= kFirstWindows11Build ? kPinProducts[1] : kPinProducts[0];
}

std::string UpdatesSummaryLine(bool bUpdatesOn, std::optional<std::uint32_t> auOptions, const ControlsState& state,
                               std::int64_t today) {
    std::string line = "Updates: ";
    line += bUpdatesOn ? BehaviourWord(auOptions) : "off";
    // The array order is the order in the line. The parts are added even when updates are off, and
    // an expired pause is still listed, as "pause ended on" its end day.
    const std::string parts[] = {PausePart(state, today), DeferralText(state),
                                 state.bDriversExcluded ? "drivers excluded" : "",
                                 state.pin ? "staying on " + PinText(*state.pin) : ""};
    for (const std::string& part : parts) {
        if (!part.empty()) {
            AppendParts(line, "; ", part);
        }
    }
    return line;
}

std::string ControlsLeftSetText(const ControlFacts& facts) {
    // Each group covers the ControlValue numbers from first to last, both included, and the same
    // numbers index facts.values. The enum must therefore keep the values of a group next to each
    // other, or the text names the wrong controls.
    const struct {
        ControlValue first;
        ControlValue last;
        const char* what;
        const char* command;  // "clear it with ...", "clear them with ..."
    } groups[] = {
        {ControlValue::PauseFeatureStart, ControlValue::PauseQualityStart, "the pause", "it with 'kestravac resume'"},
        {ControlValue::DeferFeature, ControlValue::DeferQualityDays, "the deferrals", "them with 'kestravac defer --off'"},
        {ControlValue::ExcludeDrivers, ControlValue::ExcludeDrivers, "drivers kept out of quality updates",
         "them with 'kestravac drivers include'"},
        {ControlValue::TargetRelease, ControlValue::TargetReleaseInfo, "the release pin", "it with 'kestravac unpin'"},
    };
    std::string text;
    for (const auto& group : groups) {
        bool bSet = false;
        for (auto i = static_cast<std::size_t>(group.first); i <= static_cast<std::size_t>(group.last); ++i) {
            // Presence alone counts, so a value that is 0 or invalid is also reported as left in
            // place.
            bSet = bSet || facts.values[i].bPresent;
        }
        if (bSet) {
            AppendParts(text, text.empty() ? "The update controls stay as they are: " : "; ", group.what,
                        " (clear ", group.command, ")");
        }
    }
    if (!text.empty()) {
        text += '.';
    }
    return text;
}

std::vector<ControlNote> FindControlNotes(const ControlFacts& facts, const ControlsState& state,
                                          bool bServiceDisabled) {
    std::vector<ControlNote> notes;
    // The start members are references into state, so the table copies no dates and must not
    // outlive it.
    const struct {
        ControlValue value;
        const std::optional<std::int64_t>& start;
    } pauses[] = {{ControlValue::PauseFeatureStart, state.featurePauseStart},
                  {ControlValue::PauseQualityStart, state.qualityPauseStart}};
    for (const auto& pause : pauses) {
        if (pause.start && PauseExpired(*pause.start, facts.today)) {
            std::string text = "The pause that \"";
            AppendParts(text, ControlValueName(pause.value), "\" started on ", CivilDateText(*pause.start),
                        " ended on ", CivilDateText(PauseEndDay(*pause.start)),
                        ": Windows pauses 35 days from the start date, so these updates are no longer paused.");
            notes.push_back({"pause-expired", ControlValueName(pause.value), std::move(text)});
        }
    }
    for (const InvalidControl& invalid : state.invalid) {
        std::string text = "\"";
        // The reason is written to follow the quoted value name, as in: is "2027-02-29", not a
        // date of the form yyyy-mm-dd.
        AppendParts(text, ControlValueName(invalid.value), "\" ", invalid.why, ": Windows may ignore it.");
        notes.push_back({"control-value-invalid", ControlValueName(invalid.value), std::move(text)});
    }
    if (state.pin) {
        const ReleasePin& pin = *state.pin;
        const char* installed = InstalledProduct(facts);
        // Releases are compared only within one product, since Windows 11 21H2 is no step back
        // from Windows 10 22H2. When the pin names no product or the build is unknown, the
        // products are taken to be the same.
        const bool bSameProduct = pin.product.empty() || installed == nullptr || pin.product == installed;
        // The pin's product is a std::string and compares by content, while installed compares by
        // address with the element InstalledProduct returned. This case needs no installed
        // release.
        const bool bOlderProduct = installed != nullptr && pin.product == kPinProducts[0] && installed == kPinProducts[1];
        // CompareReleases orders only names of the form "24H2", so an installed release such as
        // "2004" is left out of the comparison.
        const bool bOlderRelease = bSameProduct && facts.installedRelease && IsReleaseName(*facts.installedRelease) &&
                                   CompareReleases(pin.release, *facts.installedRelease) < 0;
        if (bOlderProduct || bOlderRelease) {
            std::string text = "The pin to ";
            AppendParts(text, PinText(pin), " names an older release than the installed ",
                        installed != nullptr ? std::string(installed) + " " : std::string(),
                        facts.installedRelease.value_or("one"),
                        ": Windows does not go back, so the machine stays where it is and takes no feature update.");
            notes.push_back({"pin-older-than-installed", ControlValueName(ControlValue::TargetReleaseInfo),
                             std::move(text)});
        }
        // This cannot join the note above: an older product needs Windows 11 installed, and an
        // older release needs the same product.
        if (installed == kPinProducts[0] && pin.product == kPinProducts[1]) {
            std::string text = "The pin to ";
            AppendParts(text, PinText(pin),
                        " on Windows 10 asks for the upgrade to Windows 11: Windows offers it as a feature update.");
            notes.push_back({"pin-upgrades-product", ControlValueName(ControlValue::ProductVersion), std::move(text)});
        }
    }
    if (bServiceDisabled && (state.Paused() || state.Deferred())) {
        // The note concerns the service and not one stored value, hence the null valueName, which
        // a reader of the notes must allow for.
        notes.push_back({"controls-inert-service-disabled", nullptr,
                         "The Windows Update service is disabled, so nothing is downloaded anyway: the pause and the "
                         "deferral take effect only while the service may start."});
    }
    return notes;
}

}  // namespace kestrava
