// The other owners of the settings against what the policy key holds:
// which source sets something different, value by value, and how that is
// said; and where a domain policy object's cached copy may be looked for.
#include "update/sources/policy_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/change/apply_sequence.h"

namespace kestrava {
namespace {

// Keeps only the lowest byte, so it serves for numbers up to 255: 365 is 0x16D and would be stored
// as 0x6D, or 109. Larger numbers go through DwordStoredValue.
StoredValue Dword(std::uint32_t number) {
    return StoredValue{true, kRegDword, {static_cast<std::uint8_t>(number), 0, 0, 0}};
}

// The place in values decides which setting is meant: NoAutoUpdate, AUOptions,
// NoAutoRebootWithLoggedOnUsers, in that order. A default argument is an absent value, and the key
// exists as soon as one value is there.
PolicyFacts Policy(StoredValue noAutoUpdate, StoredValue options = {}, StoredValue noReboot = {}) {
    PolicyFacts facts;
    facts.bKeyExists = noAutoUpdate.bPresent || options.bPresent || noReboot.bPresent;
    facts.values = {noAutoUpdate, options, noReboot};
    return facts;
}

SourceValue Number(const char* name, std::uint32_t number) {
    return {name, PolEntry{PolEntryState::Set, kRegDword, number, true}};
}
// An entry that deletes the value when the source is applied: it conflicts only if the policy key
// has the value.
SourceValue Removed(const char* name) {
    return {name, PolEntry{PolEntryState::Deleted, 0, 0, false}};
}
// Sets a value of the given type without keeping its data: with no number or text marked as
// present, the comparison has only the type to go on.
SourceValue OfType(const char* name, std::uint32_t dwType) {
    return {name, PolEntry{PolEntryState::Set, dwType, 0, false}};
}

PolicySource Local(std::vector<SourceValue> values) {
    PolicySource source;
    source.kind = PolicySourceKind::LocalGroupPolicy;
    source.where = "C:\\windows\\system32\\GroupPolicy\\Machine\\Registry.pol";
    source.values = std::move(values);
    return source;
}

PolicySource Mdm(std::vector<SourceValue> values) {
    PolicySource source;
    source.kind = PolicySourceKind::Mdm;
    source.where = "HKLM\\SOFTWARE\\Microsoft\\PolicyManager\\current\\device\\Update";
    source.values = std::move(values);
    return source;
}

// "source:value,value;..." for the conflicts found.
std::string Shown(const std::vector<PolicyConflict>& conflicts) {
    // Both numbers are positions: the source's in the list passed to FindPolicyConflicts, then
    // each value's within that source. "0:0,1,2" is the first source with its first three values,
    // and no conflict gives an empty text.
    std::string text;
    for (const PolicyConflict& conflict : conflicts) {
        text += (text.empty() ? "" : ";") + std::to_string(conflict.source) + ":";
        for (std::size_t i = 0; i < conflict.values.size(); ++i) {
            text += (i == 0 ? "" : ",") + std::to_string(conflict.values[i]);
        }
    }
    return text;
}

TEST(PolicySourcesTest, WhichSourceSetsSomethingDifferentValueByValue) {
    const StoredValue absent{};
    const StoredValue text{true, kRegSz, {'1', 0}};
    // Its 0 would conflict with a policy of 1 if it were compared, so the empty result shows that
    // an unreadable source is left out.
    PolicySource unreadable = Local({Number("NoAutoUpdate", 0)});
    unreadable.bReadable = false;
    const struct {
        const char* name;
        // The MDM rows compare AllowAutoUpdate with NoAutoUpdate as on or off: 5 is off, 0, 1 and
        // 4 are on, and 6 or a string is not judged. An absent policy counts as on. The number 4
        // against AUOptions 2 is no conflict, because how updates are installed is not compared.
        std::vector<PolicySource> sources;
        PolicyFacts policy;
        // In the "value by value" row the source holds 1, 4, 1 and the key 1, 1, 1, so just
        // position 1 is reported. In the "two sources" row the local policy agrees and drops out,
        // but the MDM source keeps its own index, giving "1:0".
        const char* conflicts;
    } cases[] = {
        {"none", {}, Policy(Dword(1)), ""},
        {"a file that sets nothing here", {Local({})}, Policy(Dword(1)), ""},
        {"agrees", {Local({Number("NoAutoUpdate", 1)})}, Policy(Dword(1)), ""},
        {"turns updates back on", {Local({Number("NoAutoUpdate", 0)})}, Policy(Dword(1)), "0:0"},
        {"value by value",
         {Local({Number("NoAutoUpdate", 1), Number("AUOptions", 4), Number("NoAutoRebootWithLoggedOnUsers", 1)})},
         Policy(Dword(1), Dword(1), Dword(1)), "0:1"},
        {"sets what the key lacks", {Local({Number("AUOptions", 2)})}, Policy(absent), "0:0"},
        {"removes a value that is there", {Local({Removed("AUOptions")})}, Policy(Dword(0), Dword(3)), "0:0"},
        {"removes a value that is not there", {Local({Removed("AUOptions")})}, Policy(Dword(0)), ""},
        {"another type", {Local({OfType("NoAutoUpdate", kRegSz)})}, Policy(Dword(1)), "0:0"},
        {"the same other type", {Local({OfType("NoAutoUpdate", kRegSz)})}, Policy(text), ""},
        {"a number over a string", {Local({Number("NoAutoUpdate", 1)})}, Policy(text), "0:0"},
        {"unreadable", {unreadable}, Policy(Dword(1)), ""},
        {"MDM off, policy on", {Mdm({Number("AllowAutoUpdate", 5)})}, Policy(Dword(0)), "0:0"},
        {"MDM off, no policy", {Mdm({Number("AllowAutoUpdate", 5)})}, Policy(absent), "0:0"},
        {"MDM off, policy off", {Mdm({Number("AllowAutoUpdate", 5)})}, Policy(Dword(1)), ""},
        {"MDM on, policy off", {Mdm({Number("AllowAutoUpdate", 0)})}, Policy(Dword(1)), "0:0"},
        {"MDM install, policy on", {Mdm({Number("AllowAutoUpdate", 4)})}, Policy(Dword(0), Dword(2)), ""},
        {"MDM unknown number", {Mdm({Number("AllowAutoUpdate", 6)})}, Policy(Dword(1)), ""},
        {"MDM as a string", {Mdm({OfType("AllowAutoUpdate", kRegSz)})}, Policy(Dword(1)), ""},
        {"MDM with no value", {Mdm({})}, Policy(Dword(1)), ""},
        {"two sources", {Local({Number("NoAutoUpdate", 1)}), Mdm({Number("AllowAutoUpdate", 1)})}, Policy(Dword(1)),
         "1:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(FindPolicyConflicts(c.sources, c.policy, ControlFacts{})), c.conflicts);
    }
}

// policyName gives the policy key's name where it differs from the source's own; null means they
// are the same. MDM's TargetReleaseVersion holds the release text, while in the policy key that
// name is a number that switches the pin on and TargetReleaseVersionInfo holds the text. Without
// the mapping "24H2" would be compared with 1.
SourceValue Text(const char* name, const char* text, const char* policyName = nullptr) {
    SourceValue value{name, PolEntry{PolEntryState::Set, kRegSz}, policyName};
    value.entry.bText = true;
    value.entry.text = text;
    return value;
}

ControlFacts Controls(std::initializer_list<std::pair<ControlValue, StoredValue>> values) {
    ControlFacts facts;
    for (const auto& [which, value] : values) {
        // The enumerator is the index, so the values may be listed in any order and the rest stay
        // absent.
        facts.values[static_cast<std::size_t>(which)] = value;
    }
    return facts;
}

// The bounded controls: Group Policy's values against the policy key's, the
// MDM policy's against the values they stand for; and a change's exit code
// counts only what that change wrote.
TEST(PolicySourcesTest, TheControlsAgainstGroupPolicyAndMdm) {
    using V = ControlValue;
    const ControlFacts deferred = Controls({{V::DeferFeature, Dword(1)}, {V::DeferFeatureDays, DwordStoredValue(365)},
                                            {V::TargetRelease, Dword(1)},
                                            {V::TargetReleaseInfo, StringStoredValue("24H2")},
                                            {V::PauseFeatureStart, StringStoredValue("2026-12-18")}});
    const struct {
        const char* name;
        std::vector<PolicySource> sources;
        const char* conflicts;
    } cases[] = {
        {"Group Policy agrees", {Local({Number("DeferFeatureUpdatesPeriodInDays", 365)})}, ""},
        {"Group Policy sets other days", {Local({Number("DeferFeatureUpdatesPeriodInDays", 30)})}, "0:0"},
        {"Group Policy removes the pin", {Local({Removed("TargetReleaseVersion")})}, "0:0"},
        {"Group Policy sets another release", {Local({Text("TargetReleaseVersionInfo", "23H2")})}, "0:0"},
        {"Group Policy sets the same release", {Local({Text("TargetReleaseVersionInfo", "24H2")})}, ""},
        {"MDM sets other days", {Mdm({Number("DeferFeatureUpdatesPeriodInDays", 30)})}, "0:0"},
        {"MDM's release agrees",
         {Mdm({Text("TargetReleaseVersion", "24H2", "TargetReleaseVersionInfo")})}, ""},
        {"MDM's release differs",
         {Mdm({Text("TargetReleaseVersion", "22H2", "TargetReleaseVersionInfo")})}, "0:0"},
        {"MDM pauses from another day", {Mdm({Text("PauseFeatureUpdatesStartTime", "2026-12-01")})}, "0:0"},
        {"MDM excludes drivers we do not", {Mdm({Number("ExcludeWUDriversInQualityUpdate", 1)})}, "0:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(FindPolicyConflicts(c.sources, Policy(Dword(0)), deferred)), c.conflicts);
    }

    // One file with both kinds of conflict: each change counts its own.
    const std::vector<PolicySource> both = {
        Local({Number("NoAutoUpdate", 1), Number("DeferFeatureUpdatesPeriodInDays", 30),
               Number("ExcludeWUDriversInQualityUpdate", 1)})};
    // NoAutoUpdate is 1 against 0, the days are 30 against 365, and the driver value is set
    // against nothing, so all three positions conflict.
    const std::vector<PolicyConflict> all = FindPolicyConflicts(both, Policy(Dword(0)), deferred);
    EXPECT_EQ(Shown(all), "0:0,1,2");
    // ConflictsAbout filters that list and keeps the positions, so its result still indexes the
    // same sources. With false and no names the NoAutoUpdate conflict remains; with true, just the
    // named values do.
    EXPECT_EQ(Shown(ConflictsAbout(both, all, false, {})), "0:0") << "enable, disable, defaults";
    EXPECT_EQ(Shown(ConflictsAbout(both, all, true, {"DeferFeatureUpdates", "DeferFeatureUpdatesPeriodInDays"})),
              "0:1")
        << "defer";
    // A source left with no value is dropped rather than kept with an empty list, which Shown
    // would print as "0:".
    EXPECT_EQ(Shown(ConflictsAbout(both, all, true, {"PauseFeatureUpdatesStartTime"})), "") << "pause";
    EXPECT_EQ(DescribeConflictValues(both[0], all[0]),
              "NoAutoUpdate 1, DeferFeatureUpdatesPeriodInDays 30, ExcludeWUDriversInQualityUpdate 1");
    const std::vector<PolicySource> mdm = {Mdm({Text("TargetReleaseVersion", "22H2", "TargetReleaseVersionInfo")})};
    // The description uses the source's own name, not the mapped one, and puts text in quotes.
    // at(0) throws if no conflict was found, so the test fails instead of reading past the end.
    EXPECT_EQ(DescribeConflictValues(mdm[0], FindPolicyConflicts(mdm, Policy(Dword(0)), deferred).at(0)),
              "TargetReleaseVersion \"22H2\"");
}

TEST(PolicySourcesTest, NotesNameTheSourceItsPlaceAndItsValues) {
    PolicySource domain;
    domain.kind = PolicySourceKind::DomainGroupPolicy;
    domain.name = "Workstations";
    domain.where = "\\\\corp.example\\SysVol\\corp.example\\Policies\\{31B2F340-016D-11D2-945F-00C04FB984F9}"
                   "\\Machine\\Registry.pol";
    domain.bReadable = false;
    domain.problem = "not here";
    const std::vector<PolicySource> sources = {
        Local({Number("NoAutoUpdate", 0), Removed("AUOptions"), OfType("NoAutoRebootWithLoggedOnUsers", kRegSz)}),
        domain, Mdm({Number("AllowAutoUpdate", 0)})};
    // Chosen so that each local value differs in another way: 0 against 1, removed though present,
    // and a string type where the key has a number.
    const PolicyFacts policy = Policy(Dword(1), Dword(1), Dword(1));

    // Conflicts come first, in source order, then the sources that could not be read: domain
    // stands second in the list, but its note is third.
    const std::vector<StatusNote> notes = FindPolicySourceNotes(sources, policy, ControlFacts{});
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_STREQ(notes[0].code, "policy-source-conflict");
    EXPECT_EQ(notes[0].text,
              "The local Group Policy (C:\\windows\\system32\\GroupPolicy\\Machine\\Registry.pol) sets NoAutoUpdate 0, "
              "AUOptions removed, NoAutoRebootWithLoggedOnUsers as REG_SZ, and Group Policy will put its own values "
              "back when it applies again.");
    EXPECT_STREQ(notes[1].code, "policy-source-conflict");
    EXPECT_EQ(notes[1].text,
              "The MDM policy (HKLM\\SOFTWARE\\Microsoft\\PolicyManager\\current\\device\\Update) sets AllowAutoUpdate 0 "
              "(automatic updates on), and Windows Update follows it whatever the registry policy says.");
    EXPECT_STREQ(notes[2].code, "policy-source-unreadable");
    EXPECT_EQ(notes[2].text, "The domain Group Policy object \"Workstations\" (" + domain.where +
                                 ") could not be read (not here): it may set these values.");

    const std::vector<PolicyConflict> conflicts = FindPolicyConflicts(sources, policy, ControlFacts{});
    // The joined text is made of conflicts only, so the unreadable domain object does not appear
    // in it.
    EXPECT_EQ(OtherSourcesText(sources, conflicts), notes[0].text + " " + notes[1].text);
    EXPECT_EQ(OtherSourcesText(sources, {}), "");
}

TEST(PolicySourcesTest, AConflictTurnsOnlyAnAppliedChangeIntoItsOwnOutcome) {
    // A conflict replaces only the two outcomes in which the wanted values are in place. A refusal
    // or a failure keeps its own, since otherwise it would be reported as applied.
    const struct {
        ChangeOutcome outcome;
        bool conflict;
        ChangeOutcome expected;
    } cases[] = {
        {ChangeOutcome::Applied, true, ChangeOutcome::AppliedOtherSourceDiffers},
        {ChangeOutcome::Unchanged, true, ChangeOutcome::AppliedOtherSourceDiffers},
        {ChangeOutcome::Applied, false, ChangeOutcome::Applied},
        {ChangeOutcome::Unchanged, false, ChangeOutcome::Unchanged},
        {ChangeOutcome::Refused, true, ChangeOutcome::Refused},
        {ChangeOutcome::Busy, true, ChangeOutcome::Busy},
        {ChangeOutcome::PolicyAppliedServiceNotSwitched, true, ChangeOutcome::PolicyAppliedServiceNotSwitched},
        {ChangeOutcome::FailedNotPutBack, true, ChangeOutcome::FailedNotPutBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        EXPECT_EQ(OutcomeWithOtherSources(c.outcome, c.conflict), c.expected);
    }
    EXPECT_STREQ(ChangeOutcomeText(false, ChangeOutcome::AppliedOtherSourceDiffers),
                 ChangeOutcomeText(false, ChangeOutcome::Applied));
}

TEST(PolicySourcesTest, ACachedCopyIsLookedForOnlyUnderItsOwnFolder) {
    const std::string guid = "{31B2F340-016D-11D2-945F-00C04FB984F9}";
    // The cache path is rebuilt, not copied: the server is dropped, the fixed folder names get one
    // spelling whatever the input's case, and just the domain folder and the GUID are carried
    // over. An empty result means there is no place to look.
    const struct {
        std::string fileSysPath;
        // Two dots in a row or a colon in the domain folder are refused, as "sysvol\..\Policies"
        // would lead out of the sysvol folder. So are a GUID with 11 digits in its last group, the
        // User half, a longer tail, another share and a local path.
        std::string cache;
    } cases[] = {
        {"\\\\dc1.corp.example\\SysVol\\corp.example\\Policies\\" + guid + "\\Machine",
         "GroupPolicy\\DataStore\\0\\sysvol\\corp.example\\Policies\\" + guid + "\\Machine\\Registry.pol"},
        {"\\\\dc1\\sysvol\\corp-1.example\\policies\\" + guid + "\\machine",
         "GroupPolicy\\DataStore\\0\\sysvol\\corp-1.example\\Policies\\" + guid + "\\Machine\\Registry.pol"},
        {"\\\\dc1\\SysVol\\..\\Policies\\" + guid + "\\Machine", ""},
        {"\\\\dc1\\SysVol\\a..b\\Policies\\" + guid + "\\Machine", ""},
        {"\\\\dc1\\SysVol\\c:\\Policies\\" + guid + "\\Machine", ""},
        {"\\\\dc1\\SysVol\\corp\\Policies\\{31B2F340-016D-11D2-945F-00C04FB984F}\\Machine", ""},
        {"\\\\dc1\\SysVol\\corp\\Policies\\" + guid + "\\User", ""},
        {"\\\\dc1\\SysVol\\corp\\Policies\\" + guid + "\\Machine\\More", ""},
        {"\\\\dc1\\Share\\corp\\Policies\\" + guid + "\\Machine", ""},
        {"C:\\Windows\\System32\\GroupPolicy\\Machine", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileSysPath);
        EXPECT_EQ(GroupPolicyCachePath(c.fileSysPath), c.cache);
    }
}

}  // namespace
}  // namespace kestrava
