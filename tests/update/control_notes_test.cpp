// What the controls mean in a sentence: the status's summary line and the
// notes on controls that are void, invalid or ask for more than they seem.
#include "update/controls/control_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/civil_time.h"

namespace kestrava {
namespace {

using V = ControlValue;

// Fixes today at 2026-12-18, the day against which every pause below is measured. Values not
// listed stay as a default ControlFacts has them, which the cases treat as not set; if one is
// listed twice, the later wins.
ControlFacts Facts(std::initializer_list<std::pair<ControlValue, StoredValue>> values) {
    ControlFacts facts;
    facts.today = DayNumber({2026, 12, 18});
    for (const auto& [which, value] : values) {
        facts.values[static_cast<std::size_t>(which)] = value;
    }
    return facts;
}

// Sz and Dw store different registry types, and the type matters: ExcludeDrivers as Dw(1) is
// valid, while Sz("1") is reported as invalid.
StoredValue Sz(const char* text) {
    return StringStoredValue(text);
}
StoredValue Dw(std::uint32_t number) {
    return DwordStoredValue(number);
}

// Sets the pin's flag and release, and the product only if one is given. The installed product is
// never named; it has to follow from the build, since 22H2 exists for both products: 19045 is
// Windows 10 and 26100 is Windows 11. An empty release or build means it is not known.
ControlFacts Pinned(const char* product, const char* release, std::optional<std::string> installed,
                    std::optional<std::uint32_t> build) {
    ControlFacts facts = Facts({{V::TargetRelease, Dw(1)}, {V::TargetReleaseInfo, Sz(release)}});
    if (product != nullptr) {
        facts.values[static_cast<std::size_t>(V::ProductVersion)] = Sz(product);
    }
    facts.installedRelease = std::move(installed);
    facts.installedBuild = build;
    return facts;
}

TEST(ControlNotesTest, TheSummaryLineSaysWhatWindowsWillDo) {
    const ControlFacts everything =
        Facts({{V::PauseFeatureStart, Sz("2026-12-18")}, {V::PauseQualityStart, Sz("2026-12-18")},
               {V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(365)}, {V::DeferQuality, Dw(1)},
               {V::DeferQualityDays, Dw(4)}, {V::ExcludeDrivers, Dw(1)}, {V::TargetRelease, Dw(1)},
               {V::ProductVersion, Sz("Windows 11")}, {V::TargetReleaseInfo, Sz("24H2")}});
    // A pause ends 35 days after its start: 2026-12-18 gives 2027-01-22, and 2026-11-13 gives
    // 2026-12-18, which is today and already reads as ended. Two pauses with the same end merge
    // into one phrase; with different ends each kind is named with its own date.
    const struct {
        const char* what;
        bool bOn;
        // 2, 3 and 4 add notify, download and install in brackets. No value adds nothing, and when
        // updates are off the option is not shown at all.
        std::optional<std::uint32_t> options;
        ControlFacts facts;
        const char* line;
    } cases[] = {
        {"everything", true, 3, everything,
         "Updates: automatic (download); paused until 2027-01-22; feature updates deferred 365 days, quality updates "
         "4 days; drivers excluded; staying on Windows 11 24H2"},
        {"nothing set, Windows' default", true, std::nullopt, Facts({}), "Updates: automatic"},
        {"off", false, 1, Facts({}), "Updates: off"},
        {"notify", true, 2, Facts({}), "Updates: automatic (notify)"},
        {"install", true, 4, Facts({}), "Updates: automatic (install)"},
        {"a pause of one kind", true, 3, Facts({{V::PauseQualityStart, Sz("2026-12-01")}}),
         "Updates: automatic (download); quality updates paused until 2027-01-05"},
        {"two pauses", true, 3,
         Facts({{V::PauseFeatureStart, Sz("2026-12-01")}, {V::PauseQualityStart, Sz("2026-12-10")}}),
         "Updates: automatic (download); feature updates paused until 2027-01-05, quality updates paused until "
         "2027-01-14"},
        {"a pause that is over", true, 3,
         Facts({{V::PauseFeatureStart, Sz("2026-11-13")}, {V::PauseQualityStart, Sz("2026-11-13")}}),
         "Updates: automatic (download); pause ended on 2026-12-18"},
        {"one day of quality deferral", true, 3, Facts({{V::DeferQuality, Dw(1)}, {V::DeferQualityDays, Dw(1)}}),
         "Updates: automatic (download); quality updates deferred 1 day"},
        {"an invalid deferral is not shown", true, 3, Facts({{V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(730)}}),
         "Updates: automatic (download)"},
        {"a pin without its product", true, 3, Pinned(nullptr, "22H2", std::nullopt, std::nullopt),
         "Updates: automatic (download); staying on 22H2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // InterpretControls judges the raw values first, so the line shows only what is in effect:
        // a deferral of 730 days is invalid and leaves no trace in it.
        EXPECT_EQ(UpdatesSummaryLine(c.bOn, c.options, InterpretControls(c.facts), c.facts.today), c.line);
    }
}

// Flattens each note to its code, followed by a space and the registry value's name if it has one,
// so that a case can list its notes as plain strings.
std::vector<std::string> Codes(const ControlFacts& facts, bool bServiceDisabled) {
    std::vector<std::string> codes;
    for (const ControlNote& note : FindControlNotes(facts, InterpretControls(facts), bServiceDisabled)) {
        // valueName may be null, as for controls-inert-service-disabled, which concerns no single
        // value. It must be tested before it is made into a string.
        codes.push_back(std::string(note.code) + (note.valueName ? std::string(" ") + note.valueName : ""));
        EXPECT_EQ(note.text.find('\n'), std::string::npos) << "one line each";
    }
    return codes;
}

using Codes_ = std::vector<std::string>;

TEST(ControlNotesTest, NotesEachControlThatIsVoidInvalidOrAsksForMore) {
    // The limits sit one day apart: a pause from 2026-11-14 ends tomorrow and gets no note, one
    // from 2026-11-13 ends today and does. For pins the product is compared before the release:
    // Windows 10 on Windows 11 is older, Windows 11 on Windows 10 is an upgrade noted on
    // ProductVersion. If the installed release is not known, no note is made.
    const struct {
        const char* what;
        ControlFacts facts;
        // A disabled service adds its note only when a pause or a deferral is in effect. Excluding
        // drivers alone, or setting nothing, adds none.
        bool bServiceDisabled;
        Codes_ codes;
    } cases[] = {
        {"nothing set", Facts({}), true, {}},
        {"a pause on its last day", Facts({{V::PauseFeatureStart, Sz("2026-11-14")}}), false, {}},
        {"a pause whose 35 days are over", Facts({{V::PauseFeatureStart, Sz("2026-11-13")}}), false,
         {"pause-expired PauseFeatureUpdatesStartTime"}},
        {"both over", Facts({{V::PauseFeatureStart, Sz("2025-01-01")}, {V::PauseQualityStart, Sz("2026-01-01")}}),
         false, {"pause-expired PauseFeatureUpdatesStartTime", "pause-expired PauseQualityUpdatesStartTime"}},
        {"a flag without its days", Facts({{V::DeferFeature, Dw(1)}}), false,
         {"control-value-invalid DeferFeatureUpdatesPeriodInDays"}},
        {"days out of range", Facts({{V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(730)}}), false,
         {"control-value-invalid DeferFeatureUpdatesPeriodInDays"}},
        {"another type", Facts({{V::ExcludeDrivers, Sz("1")}}), false,
         {"control-value-invalid ExcludeWUDriversInQualityUpdate"}},
        {"a pin to an older release", Pinned("Windows 11", "23H2", "24H2", 26100), false,
         {"pin-older-than-installed TargetReleaseVersionInfo"}},
        {"a pin to the installed release", Pinned("Windows 11", "24H2", "24H2", 26100), false, {}},
        {"a pin to a newer release", Pinned("Windows 11", "25H2", "24H2", 26100), false, {}},
        {"a pin to Windows 10 on Windows 11", Pinned("Windows 10", "22H2", "24H2", 26100), false,
         {"pin-older-than-installed TargetReleaseVersionInfo"}},
        {"a pin to Windows 11 on Windows 10", Pinned("Windows 11", "24H2", "22H2", 19045), false,
         {"pin-upgrades-product ProductVersion"}},
        {"a pin to Windows 10 on Windows 10", Pinned("Windows 10", "22H2", "22H2", 19045), false, {}},
        {"an older pin without its product", Pinned(nullptr, "21H2", "22H2", 19045), false,
         {"pin-older-than-installed TargetReleaseVersionInfo"}},
        {"the installed release not known", Pinned("Windows 11", "23H2", std::nullopt, std::nullopt), false, {}},
        {"a pause, the service disabled", Facts({{V::PauseFeatureStart, Sz("2026-12-18")}}), true,
         {"controls-inert-service-disabled"}},
        {"a deferral, the service disabled", Facts({{V::DeferQuality, Dw(1)}, {V::DeferQualityDays, Dw(4)}}), true,
         {"controls-inert-service-disabled"}},
        {"drivers only, the service disabled", Facts({{V::ExcludeDrivers, Dw(1)}}), true, {}},
        {"a pause, the service may start", Facts({{V::PauseFeatureStart, Sz("2026-12-18")}}), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares whole lists, so an extra note fails the case and so does another order: with
        // both pauses over, the feature note comes before the quality note.
        EXPECT_EQ(Codes(c.facts, c.bServiceDisabled), c.codes);
    }
}

TEST(ControlNotesTest, NotesSayWhatIsWrongAndWhen) {
    // 35 days from 2026-11-01 is 2026-12-06: 29 days reach the end of November and 6 more remain.
    // at(0) throws if no note was found, so the test fails there instead of reading past the end.
    const ControlFacts expired = Facts({{V::PauseFeatureStart, Sz("2026-11-01")}});
    EXPECT_EQ(FindControlNotes(expired, InterpretControls(expired), false).at(0).text,
              "The pause that \"PauseFeatureUpdatesStartTime\" started on 2026-11-01 ended on 2026-12-06: Windows "
              "pauses 35 days from the start date, so these updates are no longer paused.");
    const ControlFacts tooLong = Facts({{V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(730)}});
    EXPECT_EQ(FindControlNotes(tooLong, InterpretControls(tooLong), false).at(0).text,
              "\"DeferFeatureUpdatesPeriodInDays\" is 730, outside the documented 0 to 365 days: Windows may ignore "
              "it.");
    // The text names Windows 11 as the installed product although only build 26100 was given, so
    // the name is worked out from the build.
    const ControlFacts older = Pinned("Windows 11", "23H2", "24H2", 26100);
    EXPECT_EQ(FindControlNotes(older, InterpretControls(older), false).at(0).text,
              "The pin to Windows 11 23H2 names an older release than the installed Windows 11 24H2: Windows does "
              "not go back, so the machine stays where it is and takes no feature update.");
}

// What defaults leaves set, and how to clear each.
TEST(ControlNotesTest, SaysWhichControlsDefaultsLeavesAndHowToClearThem) {
    // With nothing set the text is empty, so a caller can print it without a test of its own.
    EXPECT_EQ(ControlsLeftSetText(Facts({})), "");
    EXPECT_EQ(ControlsLeftSetText(Facts({{V::PauseQualityStart, Sz("2026-12-18")}})),
              "The update controls stay as they are: the pause (clear it with 'kestravac resume').");
    // A value counts as left behind because it is there, whatever it holds: the deferral has days
    // but no flag, the pin has a release but no flag, and the driver value is 0. The order in the
    // text is fixed and does not follow the order given here.
    EXPECT_EQ(ControlsLeftSetText(Facts({{V::DeferQualityDays, Dw(4)}, {V::TargetReleaseInfo, Sz("x")},
                                         {V::ExcludeDrivers, Dw(0)}})),
              "The update controls stay as they are: the deferrals (clear them with 'kestravac defer --off'); "
              "drivers kept out of quality updates (clear them with 'kestravac drivers include'); the release pin (clear it "
              "with 'kestravac unpin').");
}

}  // namespace
}  // namespace kestrava
