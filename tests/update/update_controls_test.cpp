// The bounded controls as values: the pause's dates, the ranges and the
// release pattern, what a set of stored values means, and what each
// command writes.
#include "update/controls/update_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/civil_time.h"
#include "update/controls/control_writes.h"
#include "update/controls/pause_dates.h"

namespace kestrava {
namespace {

// A date that does not parse fails the test but still yields day 0, 1970-01-01, so the caller goes
// on and may report further mismatches that follow from it.
std::int64_t Day(const char* text) {
    const std::optional<std::int64_t> day = ParsePauseDate(text);
    EXPECT_TRUE(day.has_value()) << text;
    return day.value_or(0);
}

TEST(PauseDatesTest, StartCountsBackFrom35AndEnds35DaysAfterIt) {
    // Windows ends a pause 35 days after its stored start, so a shorter one is made by moving the
    // start back by 35 minus N days. For 14 days on 2026-12-18 the start goes back 21 days to
    // 2026-11-27, and 35 days after that is 2027-01-01, which is 14 days from today.
    const struct {
        const char* today;
        std::uint32_t nDays;
        const char* start;
        const char* end;
    } cases[] = {
        {"2026-12-18", 35, "2026-12-18", "2027-01-22"},  // the full pause starts today
        {"2026-12-18", 1, "2026-11-14", "2026-12-19"},   // one day: ends tomorrow
        {"2026-12-18", 14, "2026-11-27", "2027-01-01"},  // across the year's end
        {"2027-01-03", 30, "2026-12-29", "2027-02-02"},  // start in the year before
        {"2028-03-01", 34, "2028-02-29", "2028-04-04"},  // 29 February of a leap year
        {"2027-03-01", 34, "2027-02-28", "2027-04-04"},  // and of a common one
        {"2028-02-10", 35, "2028-02-10", "2028-03-16"},  // a pause over 29 February
        {"2100-03-01", 34, "2100-02-28", "2100-04-04"},  // 2100 is no leap year
        {"2000-03-01", 34, "2000-02-29", "2000-04-04"},  // 2000 is one
        {"2026-05-01", 1, "2026-03-28", "2026-05-02"},   // back across two month ends
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.today) + ", " + std::to_string(c.nDays) + " days");
        const std::int64_t start = PauseStartDay(Day(c.today), c.nDays);
        EXPECT_EQ(CivilDateText(start), c.start);
        EXPECT_EQ(CivilDateText(PauseEndDay(start)), c.end);
        // Checks the rule itself apart from the dates typed into the table, so a wrong pair of
        // dates there cannot hide an error in the arithmetic.
        EXPECT_EQ(PauseEndDay(start) - Day(c.today), c.nDays) << "a pause of N days ends N days from today";
        EXPECT_FALSE(PauseExpired(start, Day(c.today)));
        EXPECT_TRUE(PauseExpired(start, PauseEndDay(start))) << "over on its end day";
        // The end day is exclusive: the day before it is the last one that is still paused.
        EXPECT_FALSE(PauseExpired(start, PauseEndDay(start) - 1));
    }
}

TEST(PauseDatesTest, TheLocalDateNearMidnight) {
    // Local time is counted here in seconds since 1970, and 86400 seconds make a day. The cases
    // step one second to either side of this midnight.
    const std::int64_t newYear2027 = DayNumber({2027, 1, 1}) * 86400;
    // The last row needs division that rounds down. Plain integer division would turn -1 / 86400
    // into 0 and give 1970-01-01 instead of the day before.
    const struct {
        std::int64_t localTime;
        const char* date;
    } cases[] = {
        {newYear2027 - 1, "2026-12-31"},  // 23:59:59
        {newYear2027, "2027-01-01"},      // midnight belongs to the new day
        {newYear2027 + 86399, "2027-01-01"},
        {0, "1970-01-01"},
        {-1, "1969-12-31"},  // before 1970 the day still floors
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localTime);
        EXPECT_EQ(CivilDateText(DayOfTime(c.localTime)), c.date);
    }
}

TEST(PauseDatesTest, ReadsOnlyDatesThatExistInTheFormGroupPolicyWrites) {
    // The form is strict: ten characters, zero-padded, with hyphens, and without a time or
    // surrounding spaces. The day must also exist in the calendar, so 2100-02-29 is refused while
    // 2000-02-29 is accepted.
    const struct {
        const char* text;
        bool bValid;
    } cases[] = {
        {"2026-12-18", true},  {"2028-02-29", true},  {"2000-02-29", true},  {"2026-01-31", true},
        {"2027-02-29", false}, {"2100-02-29", false}, {"2026-04-31", false}, {"2026-13-01", false},
        {"2026-00-10", false}, {"2026-12-00", false}, {"2026-12-1", false},  {"26-12-18", false},
        {"2026/12/18", false}, {"2026-12-18T00:00:00Z", false},           {"", false},
        {"2026-1a-18", false}, {" 2026-12-18", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<std::int64_t> day = ParsePauseDate(c.text);
        EXPECT_EQ(day.has_value(), c.bValid);
        if (day) {
            // Formatting the parsed day must return the same text, which catches a parser that
            // accepts a date but lands on a neighbouring day.
            EXPECT_EQ(CivilDateText(*day), c.text) << "read back as written";
        }
    }
}

TEST(UpdateControlsTest, ReleaseNamesAndProducts) {
    // A release is two digits, a capital H, then 1 or 2, with nothing before or after. The
    // rejected names each break one part of this: a small h, a half of 0 or 3, a digit too few or
    // too many, letters for the year, a trailing space.
    const struct {
        const char* release;
        bool bValid;
    } releases[] = {{"22H2", true}, {"24H2", true}, {"25H2", true}, {"21H1", true}, {"24h2", false},
                    {"24H3", false}, {"24H0", false}, {"2H2", false}, {"124H2", false}, {"24H", false},
                    {"AAH2", false}, {"", false},    {"24H2 ", false}};
    for (const auto& c : releases) {
        SCOPED_TRACE(c.release);
        EXPECT_EQ(IsReleaseName(c.release), c.bValid);
    }
    // The year is compared before the half, and only the sign of the result matters.
    EXPECT_LT(CompareReleases("23H2", "24H2"), 0);
    EXPECT_LT(CompareReleases("24H1", "24H2"), 0);
    EXPECT_GT(CompareReleases("25H2", "24H2"), 0);
    EXPECT_EQ(CompareReleases("24H2", "24H2"), 0);
    EXPECT_TRUE(IsPinProduct("Windows 10"));
    EXPECT_TRUE(IsPinProduct("Windows 11"));
    // Product names must match exactly, including case and the space.
    EXPECT_FALSE(IsPinProduct("windows 11"));
    EXPECT_FALSE(IsPinProduct("Windows 12"));
    EXPECT_FALSE(IsPinProduct("Windows11"));
}

ControlFacts Facts(std::initializer_list<std::pair<ControlValue, StoredValue>> values) {
    ControlFacts facts;
    // The date is fixed so that whether a pause has run out does not depend on the day the tests
    // are run. Values not listed stay absent, and a value listed twice keeps its last entry.
    facts.today = DayNumber({2026, 12, 18});
    for (const auto& [which, value] : values) {
        facts.values[static_cast<std::size_t>(which)] = value;
    }
    return facts;
}

// Turns the invalid controls into their registry names, in the order the state lists them, so that
// a failure prints readable names.
std::vector<std::string> InvalidNames(const ControlsState& state) {
    std::vector<std::string> names;
    for (const InvalidControl& invalid : state.invalid) {
        names.emplace_back(ControlValueName(invalid.value));
    }
    return names;
}

StoredValue Sz(const char* text) {
    return StringStoredValue(text);
}
StoredValue Dw(std::uint32_t number) {
    return DwordStoredValue(number);
}

using Names = std::vector<std::string>;

TEST(UpdateControlsTest, InterpretsEachValueAndNamesTheInvalidOnes) {
    using V = ControlValue;
    // These are the same four bytes as the DWORD 1, so the value must be refused for its type
    // alone.
    const StoredValue binary{true, kRegBinary, {1, 0, 0, 0}};
    // Spells "30" in UTF-16. As a number it would be within the range for feature days, so again
    // only the type makes it invalid.
    const StoredValue dwordText{true, kRegSz, {'3', 0, '0', 0, 0, 0}};
    // An empty day count means no deferral, while 0 is a deferral of zero days; the table keeps
    // the two apart. Flags govern their values: days or a release without the flag have no effect
    // and are not reported, but a set flag with a missing or malformed value is. An unusable value
    // is also left out of the result: 730 feature days yield no deferral, not one cut to 365.
    const struct {
        const char* what;
        ControlFacts facts;
        std::optional<std::uint32_t> featureDays, qualityDays;
        bool bPaused;
        bool bDrivers;
        std::optional<std::string> pin;
        Names invalid;
    } cases[] = {
        {"nothing set", Facts({}), {}, {}, false, false, {}, {}},
        {"everything at its limits",
         Facts({{V::PauseFeatureStart, Sz("2026-12-18")}, {V::PauseQualityStart, Sz("2026-12-18")},
                {V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(365)}, {V::DeferQuality, Dw(1)},
                {V::DeferQualityDays, Dw(30)}, {V::ExcludeDrivers, Dw(1)}, {V::TargetRelease, Dw(1)},
                {V::ProductVersion, Sz("Windows 11")}, {V::TargetReleaseInfo, Sz("24H2")}}),
         365, 30, true, true, "Windows 11 24H2", {}},
        {"zero days is a deferral", Facts({{V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(0)}}), 0, {}, false,
         false, {}, {}},
        {"days without the flag defer nothing", Facts({{V::DeferFeatureDays, Dw(100)}, {V::DeferQualityDays, Dw(4)}}),
         {}, {}, false, false, {}, {}},
        {"a flag of 0", Facts({{V::DeferQuality, Dw(0)}, {V::DeferQualityDays, Dw(4)}}), {}, {}, false, false, {}, {}},
        {"feature days beyond 365", Facts({{V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(730)}}), {}, {}, false,
         false, {}, {"DeferFeatureUpdatesPeriodInDays"}},
        {"quality days beyond 30", Facts({{V::DeferQuality, Dw(1)}, {V::DeferQualityDays, Dw(31)}}), {}, {}, false,
         false, {}, {"DeferQualityUpdatesPeriodInDays"}},
        {"a flag without its days", Facts({{V::DeferFeature, Dw(1)}}), {}, {}, false, false, {},
         {"DeferFeatureUpdatesPeriodInDays"}},
        {"a flag of 2", Facts({{V::DeferQuality, Dw(2)}, {V::DeferQualityDays, Dw(4)}}), {}, {}, false, false, {},
         {"DeferQualityUpdates"}},
        {"days stored as text", Facts({{V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, dwordText}}), {}, {}, false,
         false, {}, {"DeferFeatureUpdatesPeriodInDays"}},
        {"drivers as binary", Facts({{V::ExcludeDrivers, binary}}), {}, {}, false, false, {},
         {"ExcludeWUDriversInQualityUpdate"}},
        {"a pause date that does not exist", Facts({{V::PauseFeatureStart, Sz("2027-02-29")}}), {}, {}, false, false,
         {}, {"PauseFeatureUpdatesStartTime"}},
        {"a pause date as a number", Facts({{V::PauseQualityStart, Dw(20261218)}}), {}, {}, false, false, {},
         {"PauseQualityUpdatesStartTime"}},
        {"only the quality pause", Facts({{V::PauseQualityStart, Sz("2026-12-01")}}), {}, {}, true, false, {}, {}},
        {"a pin without its product", Facts({{V::TargetRelease, Dw(1)}, {V::TargetReleaseInfo, Sz("22H2")}}), {}, {},
         false, false, "22H2", {}},
        {"a pin without its release", Facts({{V::TargetRelease, Dw(1)}, {V::ProductVersion, Sz("Windows 11")}}), {},
         {}, false, false, {}, {"TargetReleaseVersionInfo"}},
        {"a malformed release", Facts({{V::TargetRelease, Dw(1)}, {V::ProductVersion, Sz("Windows 11")},
                                       {V::TargetReleaseInfo, Sz("2024")}}),
         {}, {}, false, false, {}, {"TargetReleaseVersionInfo"}},
        {"an unknown product",
         Facts({{V::TargetRelease, Dw(1)}, {V::ProductVersion, Sz("Windows 12")}, {V::TargetReleaseInfo, Sz("24H2")}}),
         {}, {}, false, false, "24H2", {"ProductVersion"}},
        {"a release without the flag pins nothing", Facts({{V::TargetReleaseInfo, Sz("24H2")}}), {}, {}, false, false,
         {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ControlsState state = InterpretControls(c.facts);
        EXPECT_EQ(state.featureDeferralDays, c.featureDays);
        EXPECT_EQ(state.qualityDeferralDays, c.qualityDays);
        // One paused kind is enough. The row with only the quality pause starts on 2026-12-01 and
        // so ends on 2027-01-05, after the fixed date.
        EXPECT_EQ(state.Paused(), c.bPaused);
        EXPECT_EQ(state.bDriversExcluded, c.bDrivers);
        // Joins the pin into one string to compare with the table. The product may be empty while
        // the release still pins: both a missing product and an unknown one leave just the
        // release, and only the unknown one is listed as invalid.
        EXPECT_EQ(state.pin ? std::optional<std::string>((state.pin->product.empty() ? "" : state.pin->product + " ") +
                                                         state.pin->release)
                            : std::nullopt,
                  c.pin);
        EXPECT_EQ(InvalidNames(state), c.invalid);
    }
}

TEST(ControlWritesTest, EachCommandWritesItsValuesAndReadsThemBack) {
    using V = ControlValue;
    const std::int64_t today = DayNumber({2026, 12, 18});
    // No action is set here: a new request is a pause by default, as the expected text "pause 10
    // days" shows.
    ControlsRequest pause;
    pause.nPauseDays = 10;
    ControlsRequest defer;
    defer.action = ControlAction::Defer;
    defer.featureDays = 365;
    // Copied from defer, so it keeps the 365 feature days and adds the quality days to them.
    ControlsRequest deferBoth = defer;
    deferBoth.qualityDays = 4;
    ControlsRequest pin;
    pin.action = ControlAction::Pin;
    pin.product = "Windows 11";
    pin.release = "24H2";
    const auto request = [](ControlAction action) {
        ControlsRequest r;
        r.action = action;
        return r;
    };
    // A default StoredValue is not present. Commands that undo a control want their values absent,
    // not set to 0.
    const StoredValue absent;
    // The pause of 10 days has its start 25 days back, so 2026-12-18 becomes 2026-11-23, the same
    // for both kinds of update. A deferral writes a flag and its days for each kind it names and
    // leaves the other kind alone, while switching deferral off covers all four values.
    const struct {
        ControlsRequest request;
        std::vector<std::pair<V, StoredValue>> writes;
        const char* text;
    } cases[] = {
        {pause, {{V::PauseFeatureStart, Sz("2026-11-23")}, {V::PauseQualityStart, Sz("2026-11-23")}}, "pause 10 days"},
        {request(ControlAction::Resume), {{V::PauseFeatureStart, absent}, {V::PauseQualityStart, absent}}, "resume"},
        {defer, {{V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(365)}}, "defer feature updates 365 days"},
        {deferBoth,
         {{V::DeferFeature, Dw(1)}, {V::DeferFeatureDays, Dw(365)}, {V::DeferQuality, Dw(1)}, {V::DeferQualityDays, Dw(4)}},
         "defer feature updates 365 days, quality updates 4 days"},
        {request(ControlAction::DeferOff),
         {{V::DeferFeature, absent}, {V::DeferFeatureDays, absent}, {V::DeferQuality, absent}, {V::DeferQualityDays, absent}},
         "defer off"},
        {request(ControlAction::ExcludeDrivers), {{V::ExcludeDrivers, Dw(1)}}, "drivers exclude"},
        {request(ControlAction::IncludeDrivers), {{V::ExcludeDrivers, absent}}, "drivers include"},
        {pin, {{V::TargetRelease, Dw(1)}, {V::ProductVersion, Sz("Windows 11")}, {V::TargetReleaseInfo, Sz("24H2")}},
         "pin Windows 11 24H2"},
        {request(ControlAction::Unpin),
         {{V::TargetRelease, absent}, {V::ProductVersion, absent}, {V::TargetReleaseInfo, absent}}, "unpin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<ControlWrite> writes = ControlWritesFor(c.request, today);
        // The loop below reads both lists with one index, so different lengths must end the test
        // first. Comparing by position also pins the order of the writes.
        ASSERT_EQ(writes.size(), c.writes.size());
        // Starts with nothing set and takes in each wanted value, to stand for what is read back
        // after the writes have succeeded.
        ControlFacts facts = Facts({});
        for (std::size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].value, c.writes[i].first);
            EXPECT_TRUE(SameStoredValue(writes[i].wanted, c.writes[i].second)) << ControlValueName(writes[i].value);
            facts.values[static_cast<std::size_t>(writes[i].value)] = writes[i].wanted;
        }
        EXPECT_EQ(ControlActionText(c.request), c.text);
        EXPECT_TRUE(ControlsShowWrites(writes, facts));
        // One value otherwise than written, and the read-back says so.
        facts.values[static_cast<std::size_t>(writes.back().value)] =
            writes.back().wanted.bPresent ? StoredValue{} : Dw(7);
        // The last write was changed to its opposite above: a value that should be there is
        // missing, and one that should be gone holds 7. A single mismatch must be enough to fail
        // the read-back, for removals as well as for values set.
        EXPECT_FALSE(ControlsShowWrites(writes, facts));
    }
}

// Several controls changed as one change (the window's Apply): each value
// is written once, a later request's write in an earlier one's place.
TEST(ControlWritesTest, RequestsMadeTogetherWriteEachValueOnce) {
    using V = ControlValue;
    const std::int64_t today = DayNumber({2026, 12, 18});
    const auto request = [](ControlAction action) {
        ControlsRequest r;
        r.action = action;
        return r;
    };
    ControlsRequest quality = request(ControlAction::Defer);
    // featureDays stays empty, so this request writes only the quality pair and leaves the feature
    // values to whatever request came before it.
    quality.qualityDays = 4;
    ControlsRequest pause;
    pause.nPauseDays = 35;
    const StoredValue absent;
    // In the first case, switching deferral off lists four values and the quality deferral two of
    // the same ones. The result has four writes, not six: the quality pair keeps its place but
    // takes the later 1 and 4. The text still names both requests, joined by a semicolon. An empty
    // list gives no writes and an empty text.
    const struct {
        const char* name;
        std::vector<ControlsRequest> requests;
        std::vector<std::pair<V, StoredValue>> writes;
        const char* text;
    } cases[] = {
        {"feature deferral removed, quality kept",
         {request(ControlAction::DeferOff), quality},
         {{V::DeferFeature, absent}, {V::DeferFeatureDays, absent}, {V::DeferQuality, Dw(1)}, {V::DeferQualityDays, Dw(4)}},
         "defer off; defer quality updates 4 days"},
        {"pause and unpin",
         {pause, request(ControlAction::Unpin)},
         {{V::PauseFeatureStart, Sz("2026-12-18")},
          {V::PauseQualityStart, Sz("2026-12-18")},
          {V::TargetRelease, absent},
          {V::ProductVersion, absent},
          {V::TargetReleaseInfo, absent}},
         "pause 35 days; unpin"},
        {"nothing asked", {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ControlWrite> writes = ControlWritesFor(c.requests, today);
        ASSERT_EQ(writes.size(), c.writes.size());
        for (std::size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].value, c.writes[i].first);
            EXPECT_TRUE(SameStoredValue(writes[i].wanted, c.writes[i].second)) << ControlValueName(writes[i].value);
        }
        // The text is made from the requests, not from the merged writes, so a request stays
        // visible even where a later one replaced its values.
        EXPECT_EQ(ControlActionText(c.requests), c.text);
    }
}

TEST(ControlWritesTest, StringsAreStoredAsTheWideRegistryCallsStoreThem) {
    const StoredValue value = StringStoredValue("24H2");
    EXPECT_EQ(value.dwType, kRegSz);
    // Strings are stored as UTF-16 in little-endian order with a two-byte terminator, so four
    // characters take ten bytes.
    EXPECT_EQ(value.data, (std::vector<std::uint8_t>{'2', 0, '4', 0, 'H', 0, '2', 0, 0, 0}));
    EXPECT_EQ(StoredAsciiString(value), "24H2");
    // Registry strings are not certain to end with a terminator, so reading must stop at the end
    // of the data as well.
    EXPECT_EQ(StoredAsciiString(StoredValue{true, kRegSz, {'2', 0, '4', 0}}), "24") << "without its terminator";
    EXPECT_EQ(StoredAsciiString(StoredValue{true, kRegSz, {0xE9, 0, 0, 0}}), std::nullopt) << "not ASCII";
    // An expandable string is refused although its characters are readable: only the plain string
    // type counts.
    EXPECT_EQ(StoredAsciiString(StoredValue{true, kRegExpandSz, {'2', 0, 0, 0}}), std::nullopt);
}

}  // namespace
}  // namespace kestrava
