// The "Update settings" dialog as values: what it shows for the machine,
// the requests an Apply makes from what was entered, what it refuses, and
// its message box in kestravac's words.
#include "app/settings_form.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/civil_time.h"
#include "update/change/change_report.h"

namespace kestrava {
namespace {

using V = ControlValue;

// The fixed day that stands for today in these tests, so that the expected counts and dates do not
// move with the clock. Changing it shifts the expected pause counts and "until" dates below.
const std::int64_t kToday = DayNumber({2026, 12, 18});

// Builds the machine's state from a list of values and what is stored under each. The enum value
// is the index into the array, and a value listed twice keeps its last entry. An empty list never
// enters the loop, so bKeyExists is not set: Facts({}) stands for a machine where nothing was ever
// stored.
ControlFacts Facts(std::vector<std::pair<V, StoredValue>> values) {
    ControlFacts facts;
    facts.today = kToday;
    for (auto& [value, stored] : values) {
        facts.values[static_cast<std::size_t>(value)] = std::move(stored);
        facts.bKeyExists = true;
    }
    return facts;
}

StoredValue Sz(const char* text) {
    return StringStoredValue(text);
}
StoredValue Dw(std::uint32_t number) {
    return DwordStoredValue(number);
}

// The form for a machine with nothing set, as the "nothing set" case below proves. No box is
// ticked and the release stays empty, but the day counts and the product are already filled in.
// The counts are the upper ends of the ranges named in the refusals, so ticking a box without
// typing asks for the longest time.
SettingsForm Untouched() {
    SettingsForm form;
    form.pauseDays = "35";
    form.featureDays = "365";
    form.qualityDays = "30";
    form.product = "Windows 11";
    return form;
}

// Each case starts from the untouched form and changes only what the stored values should change.
// The form has to show stored values even when they are out of range or incomplete, because
// RequestsFor later compares the entered form with this one.
TEST(SettingsFormTest, ShowsWhatTheMachineHoldsAsItIsStored) {
    // The count is the days left, not the days since the start: 2026-11-23 plus 35 days is
    // 2026-12-28, ten days after kToday. The quality pause in this case starts on 2026-11-20 and
    // alone would leave 7 days, so the 10 follows the feature start.
    SettingsForm paused = Untouched();
    paused.bPaused = true;
    paused.pauseDays = "10";  // started 2026-11-23: ends 2026-12-28
    // A pause that has run out still shows as ticked, with a negative count: 2026-11-10 plus 35
    // days is 2026-12-15, three days before kToday. The stored start decides the tick, not whether
    // days are left.
    SettingsForm over = Untouched();
    over.bPaused = true;
    over.pauseDays = "-3";  // ended 2026-12-15
    SettingsForm deferred = Untouched();
    deferred.bDeferFeature = true;
    deferred.featureDays = "400";  // out of range, shown as it is
    deferred.qualityDays = "4";    // days without their flag: not ticked
    SettingsForm pinned = Untouched();
    pinned.bPinned = true;
    pinned.product = "Windows 10";
    pinned.release = "22H2";
    pinned.bExcludeDrivers = true;
    // With a release stored but no product, the product must come out empty. Falling back to
    // "Windows 11", as the untouched form has it, would show something the machine does not hold.
    SettingsForm pinWithoutProduct = Untouched();
    pinWithoutProduct.bPinned = true;
    pinWithoutProduct.product = "";
    pinWithoutProduct.release = "24H2";
    const struct {
        const char* what;
        ControlFacts facts;
        SettingsForm form;
    } cases[] = {
        {"nothing set", Facts({}), Untouched()},
        {"paused", Facts({{V::PauseFeatureStart, Sz("2026-11-23")}, {V::PauseQualityStart, Sz("2026-11-20")}}), paused},
        {"pause over", Facts({{V::PauseFeatureStart, Sz("2026-11-10")}}), over},
        {"deferral out of range",
         Facts({{V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(400)}, {V::DeferQualityDays, Dw(4)}}), deferred},
        {"pinned, drivers out",
         Facts({{V::TargetRelease, Dw(1)},
                {V::ProductVersion, Sz("Windows 10")},
                {V::TargetReleaseInfo, Sz("22H2")},
                {V::ExcludeDrivers, Dw(1)}}),
         pinned},
        {"pin without its product", Facts({{V::TargetRelease, Dw(1)}, {V::TargetReleaseInfo, Sz("24H2")}}),
         pinWithoutProduct},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields are compared one by one, so that a failure names the field that differs and
        // the trace names the case.
        const SettingsForm form = FormFromMachine(c.facts);
        EXPECT_EQ(form.bPaused, c.form.bPaused);
        EXPECT_EQ(form.pauseDays, c.form.pauseDays);
        EXPECT_EQ(form.bDeferFeature, c.form.bDeferFeature);
        EXPECT_EQ(form.featureDays, c.form.featureDays);
        EXPECT_EQ(form.bDeferQuality, c.form.bDeferQuality);
        EXPECT_EQ(form.qualityDays, c.form.qualityDays);
        EXPECT_EQ(form.bExcludeDrivers, c.form.bExcludeDrivers);
        EXPECT_EQ(form.bPinned, c.form.bPinned);
        EXPECT_EQ(form.product, c.form.product);
        EXPECT_EQ(form.release, c.form.release);
    }
}

// The label takes the count as typed text and adds it to today: 2026-12-18 plus 35 days is
// 2027-01-22. A negative count gives a past date, which a pause that is over needs. Text that is
// empty or not wholly a number, such as "1x", gives an empty label instead of a wrong date.
TEST(SettingsFormTest, TheUntilLabelFollowsTheCount) {
    EXPECT_EQ(PauseUntilText("35", kToday), "until 2027-01-22");
    EXPECT_EQ(PauseUntilText("10", kToday), "until 2026-12-28");
    EXPECT_EQ(PauseUntilText("-3", kToday), "until 2026-12-15");
    EXPECT_EQ(PauseUntilText("", kToday), "");
    EXPECT_EQ(PauseUntilText("1x", kToday), "");
}

// Joins the requests into one string with "; " between them, so a single comparison checks their
// number, order and contents. No requests give an empty string.
std::string Texts(const std::vector<ControlsRequest>& requests) {
    return ControlActionText(requests);
}

// Compares the form as found with the form as entered and expects requests for the differences
// only. Values that were not touched must not be sent again, even when they are out of range, as
// the 400 days here are.
TEST(SettingsFormTest, ApplyAsksForExactlyWhatDiffers) {
    const SettingsForm none = Untouched();
    // A machine with everything but the driver setting in use: 10 pause days left, feature updates
    // deferred by 400 days, quality updates by 4, and a pin to Windows 11 24H2.
    SettingsForm found = FormFromMachine(
        Facts({{V::PauseFeatureStart, Sz("2026-11-23")},
               {V::PauseQualityStart, Sz("2026-11-23")},
               {V::DeferFeature, Dw(1)},
               {V::DeferFeatureDays, Dw(400)},
               {V::DeferQuality, Dw(1)},
               {V::DeferQualityDays, Dw(4)},
               {V::TargetRelease, Dw(1)},
               {V::ProductVersion, Sz("Windows 11")},
               {V::TargetReleaseInfo, Sz("24H2")}}));
    // Takes the form by value, so each case changes its own copy and the shared starting form
    // stays as it was for the next case.
    const auto with = [](SettingsForm form, auto change) {
        change(form);
        return form;
    };
    const struct {
        const char* what;
        SettingsForm found;
        SettingsForm entered;
        const char* requests;
    } cases[] = {
        {"nothing changed", found, found, ""},
        {"nothing set, nothing changed", none, none, ""},
        {"pause 10 days", none, with(none, [](SettingsForm& f) { f.bPaused = true; f.pauseDays = "10"; }),
         "pause 10 days"},
        {"the count of a pause changed", found, with(found, [](SettingsForm& f) { f.pauseDays = "35"; }),
         "pause 35 days"},
        {"resume", found, with(found, [](SettingsForm& f) { f.bPaused = false; }), "resume"},
        // The feature deferral stays at the 400 days someone else stored.
        {"quality deferral changed", found, with(found, [](SettingsForm& f) { f.qualityDays = "7"; }),
         "defer quality updates 7 days"},
        {"quality deferral removed, feature kept", with(found, [](SettingsForm& f) { f.featureDays = "365"; }),
         with(found, [](SettingsForm& f) { f.featureDays = "365"; f.bDeferQuality = false; }),
         "defer off; defer feature updates 365 days"},
        {"both deferrals removed", found,
         with(found, [](SettingsForm& f) { f.bDeferFeature = false; f.bDeferQuality = false; }), "defer off"},
        {"both deferrals set", none,
         with(none, [](SettingsForm& f) { f.bDeferFeature = true; f.featureDays = "90"; f.bDeferQuality = true; }),
         "defer feature updates 90 days, quality updates 30 days"},
        {"drivers", none, with(none, [](SettingsForm& f) { f.bExcludeDrivers = true; }), "drivers exclude"},
        {"drivers back", with(none, [](SettingsForm& f) { f.bExcludeDrivers = true; }), none, "drivers include"},
        {"another release", found, with(found, [](SettingsForm& f) { f.release = "25H2"; }),
         "pin Windows 11 25H2"},
        {"unpin", found, with(found, [](SettingsForm& f) { f.bPinned = false; }), "unpin"},
        {"several at once", none,
         with(none, [](SettingsForm& f) {
             // The pause count is not entered here, so the request carries the 35 that Untouched
             // filled in.
             f.bPaused = true;
             f.bExcludeDrivers = true;
             f.bPinned = true;
             f.product = "Windows 10";
             f.release = "22H2";
         }),
         "pause 35 days; drivers exclude; pin Windows 10 22H2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SettingsRequests requests = RequestsFor(c.found, c.entered);
        // No field may be refused, not even for the untouched 400 days. The refusal text is
        // printed if one is.
        EXPECT_EQ(requests.refusedField, SettingsField::None) << requests.refusal;
        EXPECT_EQ(Texts(requests.requests), c.requests);
    }
}

// The cases try values just outside each range, such as 0 and 36 for a pause of 1 to 35 days, as
// well as empty and misspelt entries. Each expects the field at fault, the exact message with the
// entry quoted in it, and no requests.
TEST(SettingsFormTest, RefusesWhatIsOutOfRangeAndAppliesNothing) {
    const SettingsForm none = Untouched();
    const auto with = [](SettingsForm form, auto change) {
        change(form);
        return form;
    };
    const struct {
        const char* what;
        SettingsForm entered;
        SettingsField field;
        const char* refusal;
    } cases[] = {
        {"pause of 0 days", with(none, [](SettingsForm& f) { f.bPaused = true; f.pauseDays = "0"; }),
         SettingsField::PauseDays,
         "Pause updates for: use whole days from 1 to 35 (not \"0\"). Nothing was applied."},
        {"pause of 36 days", with(none, [](SettingsForm& f) { f.bPaused = true; f.pauseDays = "36"; }),
         SettingsField::PauseDays,
         "Pause updates for: use whole days from 1 to 35 (not \"36\"). Nothing was applied."},
        {"feature 366, with drivers", with(none, [](SettingsForm& f) {
             // Excluding drivers is valid by itself, but the 366 days must hold it back too: one
             // refused field stops the whole Apply.
             f.bExcludeDrivers = true;
             f.bDeferFeature = true;
             f.featureDays = "366";
         }),
         SettingsField::FeatureDays,
         "Defer feature updates by: use whole days from 0 to 365 (not \"366\"). Nothing was applied."},
        {"quality 31", with(none, [](SettingsForm& f) { f.bDeferQuality = true; f.qualityDays = "31"; }),
         SettingsField::QualityDays,
         "Defer quality updates by: use whole days from 0 to 30 (not \"31\"). Nothing was applied."},
        {"quality empty", with(none, [](SettingsForm& f) { f.bDeferQuality = true; f.qualityDays = ""; }),
         SettingsField::QualityDays,
         "Defer quality updates by: use whole days from 0 to 30 (not \"\"). Nothing was applied."},
        {"release 24h2", with(none, [](SettingsForm& f) { f.bPinned = true; f.release = "24h2"; }),
         SettingsField::Release,
         "Stay on: use a release such as 24H2 (not \"24h2\"). Nothing was applied."},
        {"release empty", with(none, [](SettingsForm& f) { f.bPinned = true; }), SettingsField::Release,
         "Stay on: use a release such as 24H2 (not \"\"). Nothing was applied."},
        {"unknown product", with(none, [](SettingsForm& f) { f.bPinned = true; f.product = "Windows 12"; f.release = "24H2"; }),
         SettingsField::Product,
         "Stay on: use \"Windows 10\" or \"Windows 11\" (not \"Windows 12\"). Nothing was applied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SettingsRequests requests = RequestsFor(none, c.entered);
        EXPECT_EQ(requests.refusedField, c.field);
        EXPECT_EQ(requests.refusal, c.refusal);
        EXPECT_TRUE(requests.requests.empty());
    }
}

// A result whose policy write succeeded, on a machine that had nothing set before and holds
// `after` now. Tests of a failed write replace the policy member themselves.
ChangeResult ControlsResult(ChangeOutcome outcome, ControlFacts after) {
    ChangeResult result;
    result.kind = ChangeKind::Controls;
    result.outcome = outcome;
    result.policy = {true, 0};
    result.before.controls = Facts({});
    result.after.controls = std::move(after);
    return result;
}

// Checks the message and the icon for each outcome of an Apply.
TEST(SettingsFormTest, TheResultSaysWhatKestravacSays) {
    ControlsRequest pause;
    pause.action = ControlAction::Pause;
    pause.nPauseDays = 10;
    ControlsRequest pin;
    pin.action = ControlAction::Pin;
    pin.product = "Windows 11";
    pin.release = "24H2";
    const ControlFacts paused = Facts({{V::PauseFeatureStart, Sz("2026-11-23")},
                                       {V::PauseQualityStart, Sz("2026-11-23")},
                                       {V::TargetRelease, Dw(1)},
                                       {V::ProductVersion, Sz("Windows 11")},
                                       {V::TargetReleaseInfo, Sz("24H2")}});

    // Each request adds a line, in request order. The date comes from the facts after the change,
    // not from nPauseDays: 2026-11-23 plus 35 days is 2026-12-28.
    const ApplyMessage applied =
        SettingsApplyMessage({pause, pin}, ControlsResult(ChangeOutcome::Applied, paused), "", 5);
    EXPECT_EQ(applied.strMessage, ControlsResultText(ControlAction::Pause, paused) + "\n" +
                                      ControlsResultText(ControlAction::Pin, paused));
    EXPECT_EQ(applied.strMessage, "Updates paused until 2026-12-28.\nStaying on Windows 11 24H2.");
    EXPECT_EQ(applied.nIcon, kIconInformation);

    const ApplyMessage unchanged = SettingsApplyMessage({pause}, ControlsResult(ChangeOutcome::Unchanged, paused), "", 5);
    EXPECT_EQ(unchanged.strMessage, kUnchangedText);

    ChangeResult refused = ControlsResult(ChangeOutcome::Refused, Facts({}));
    // Win32 error 5 is access denied, which the message puts into words.
    refused.policy = {false, 5};
    const ApplyMessage denied = SettingsApplyMessage({pause}, refused, "Access is denied.", 5);
    EXPECT_EQ(denied.strMessage,
              "Failed to change the update controls: the policy HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\"
              "WindowsUpdate could not be changed (access denied). Make sure you have Administrator permissions and "
              "try again. The policy was left as it was.");
    EXPECT_EQ(denied.nIcon, kIconError);

    const ApplyMessage busy = SettingsApplyMessage({pause}, ControlsResult(ChangeOutcome::Busy, Facts({})), "", 5);
    EXPECT_EQ(busy.strMessage, BusyText(5));
    EXPECT_EQ(busy.nIcon, kIconWarning);

    // A Home edition: the warning follows as a paragraph of its own.
    ChangeResult home = ControlsResult(ChangeOutcome::Applied, paused);
    // "Core" is the edition ID of Windows Home. The change is still reported as applied, but the
    // warning turns the icon from information to warning.
    home.after.edition.editionId = "Core";
    const ApplyMessage onHome = SettingsApplyMessage({pause}, home, "", 5);
    const std::vector<std::string> warnings = ChangeWarnings(home);
    // Stops the test here if there is no warning, since front() on an empty vector is undefined.
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(onHome.strMessage, "Updates paused until 2026-12-28.\n\n" + warnings.front());
    EXPECT_EQ(onHome.nIcon, kIconWarning);
}

// The note names the stored value at fault, here for 400 days. With nothing set the text is empty.
TEST(SettingsFormTest, NotesNameWhatIsOutOfRange) {
    StatusReport report;
    report.controls = Facts({{V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(400)}});
    const std::string notes = SettingsNotesText(report, {});
    EXPECT_NE(notes.find("DeferFeatureUpdatesPeriodInDays"), std::string::npos) << notes;
    report.controls = Facts({});
    EXPECT_EQ(SettingsNotesText(report, {}), "");
}

}  // namespace
}  // namespace kestrava
