// Group Policy registry files as Windows writes them, and as they arrive
// damaged: what the Automatic Updates key's entries come to.
#include "update/sources/registry_pol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/registry_pol_bytes.h"

namespace kestrava {
namespace {

using test::AuDeletion;
using test::AuDword;
using test::PolDword;
using test::PolRecord;
using test::PolText;
using test::RegistryPolBytes;

// The vector hands over its exact length, and the empty case arrives with size zero and a data
// pointer that may be null. Callers pass temporaries and look at the result after those bytes are
// gone, so the returned settings must not point into the file.
PolFileSettings Read(const std::vector<std::uint8_t>& bytes) {
    return ReadPolicyFileSettings(bytes.data(), bytes.size());
}

// "n" not set, "d" deleted, "s<type>" set with another type or size, or
// the number: one word per value in the order NoAutoUpdate, AUOptions,
// NoAutoRebootWithLoggedOnUsers.
std::string Shown(const PolFileSettings& settings) {
    std::string text;
    for (const PolEntry& entry : settings.values) {
        // Every entry adds at least one character, so an empty text means the first entry and no
        // space is put before it. Three entries give for example "0 n n".
        text += text.empty() ? "" : " ";
        switch (entry.state) {
        case PolEntryState::NotSet: text += "n"; break;
        case PolEntryState::Deleted: text += "d"; break;
        case PolEntryState::Set:
            // A stored 0 becomes "0", so it cannot be taken for "n". A REG_DWORD holding two bytes
            // has no usable number and becomes "s4"; a REG_SZ "1" becomes "s1", as text is not
            // converted.
            text += entry.bNumber ? std::to_string(entry.dwNumber) : "s" + std::to_string(entry.dwType);
            break;
        }
    }
    return text;
}

// Each case must also be free of a problem: foreign keys, unknown value names and unexpected types
// are valid content, not damage. Records apply in file order, so "**delvals." followed by
// NoAutoUpdate 1 first marks all three deleted and then overwrites one, giving "1 d d". The
// reverse order for AUOptions ends in "d".
TEST(RegistryPolTest, TheAutomaticUpdatesEntriesOfAFile) {
    // Held as a std::string so that cases can append to it. Appending "\\Sub" or "X" gives keys
    // that merely start with this one, which shows that the whole key path must match.
    const std::string au = test::kAuPolicyKey;
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* shown;
    } cases[] = {
        {"header only", RegistryPolBytes({}), "n n n"},
        {"one value", RegistryPolBytes({AuDword("NoAutoUpdate", 0)}), "0 n n"},
        {"all three",
         RegistryPolBytes({AuDword("NoAutoUpdate", 1), AuDword("AUOptions", 4),
                           AuDword("NoAutoRebootWithLoggedOnUsers", 1)}),
         "1 4 1"},
        {"key and name in another case",
         RegistryPolBytes({{"SOFTWARE\\policies\\MICROSOFT\\windows\\windowsupdate\\au", "noautoupdate", 4,
                            PolDword(1)}}),
         "1 n n"},
        {"the parent key", RegistryPolBytes({{"Software\\Policies\\Microsoft\\Windows\\WindowsUpdate", "NoAutoUpdate", 4,
                                              PolDword(1)}}),
         "n n n"},
        {"a subkey", RegistryPolBytes({{au + "\\Sub", "NoAutoUpdate", 4, PolDword(1)}}), "n n n"},
        {"another value of the key", RegistryPolBytes({AuDword("ScheduledInstallDay", 3)}), "n n n"},
        {"a later record wins", RegistryPolBytes({AuDword("NoAutoUpdate", 0), AuDword("NoAutoUpdate", 1)}), "1 n n"},
        {"**Del.", RegistryPolBytes({AuDeletion("**Del.AUOptions")}), "n d n"},
        {"**del. in another case", RegistryPolBytes({AuDeletion("**DEL.noautoupdate")}), "d n n"},
        {"**DelVals.", RegistryPolBytes({AuDeletion("**DelVals.")}), "d d d"},
        {"**delvals then a value",
         RegistryPolBytes({AuDeletion("**delvals."), AuDword("NoAutoUpdate", 1)}), "1 d d"},
        {"a value then its deletion", RegistryPolBytes({AuDword("AUOptions", 2), AuDeletion("**Del.AUOptions")}),
         "n d n"},
        {"**DeleteValues",
         RegistryPolBytes({{au, "**DeleteValues", 1, PolText("AUOptions;Other;noautorebootwithloggedonusers")}}),
         "n d d"},
        {"**Del. of another key", RegistryPolBytes({{au + "X", "**Del.NoAutoUpdate", 1, PolText(" ")}}), "n n n"},
        {"**soft. writes only where absent", RegistryPolBytes({AuDword("**soft.NoAutoUpdate", 0)}), "n n n"},
        {"REG_SZ", RegistryPolBytes({{au, "NoAutoUpdate", 1, PolText("1")}}), "s1 n n"},
        {"a short REG_DWORD", RegistryPolBytes({{au, "NoAutoUpdate", 4, {1, 0}}}), "s4 n n"},
        {"other keys around it",
         RegistryPolBytes({{"Software\\Policies\\Other", "Value", 4, PolDword(7)}, AuDword("AUOptions", 3),
                           {"Software\\Policies\\Other", "**DelVals.", 1, PolText(" ")}}),
         "n 3 n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PolFileSettings settings = Read(c.file);
        EXPECT_EQ(settings.problem, PolFileProblem::None);
        EXPECT_EQ(Shown(settings), c.shown);
    }
}

TEST(RegistryPolTest, AFileWithAFaultIsNotHalfBelieved) {
    // Two sound records stand before most of the faults made below. A reader that kept what it had
    // parsed until the fault would show "0 2 n" or "0 n n" instead of "n n n".
    const std::vector<std::uint8_t> good = RegistryPolBytes({AuDword("NoAutoUpdate", 0), AuDword("AUOptions", 2)});
    std::vector<std::uint8_t> badSignature = good;
    badSignature[0] = 'Q';
    std::vector<std::uint8_t> version2 = good;
    // The version is the little-endian number in bytes 4 to 7, right after the four signature
    // bytes, so this turns 1 into 2.
    version2[4] = 2;
    std::vector<std::uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<std::uint8_t> hugeSize = RegistryPolBytes({AuDword("NoAutoUpdate", 0)});
    // The size field of the only record: behind "[key\0;NoAutoUpdate\0;type;".
    const std::size_t sizeAt = 8 + 2 * (1 + std::string(test::kAuPolicyKey).size() + 2 + 12 + 2) + 4 + 2;
    // Checks the offset sum before the byte is changed: a REG_DWORD record has size 4 here. If the
    // layout did not match, the next line would damage some other field and the case would no
    // longer test the size.
    ASSERT_EQ(hugeSize[sizeAt], 4);
    // The size is little-endian, so its fourth byte is the highest: 4 becomes 0xFF000004, far more
    // than the bytes that follow.
    hugeSize[sizeAt + 3] = 0xFF;
    std::vector<std::uint8_t> unterminated = {'P', 'R', 'e', 'g', 1, 0, 0, 0, '[', 0, 'S', 0, 'o', 0};
    std::vector<std::uint8_t> notClosed = good;
    // The closing bracket is one UTF-16 unit, and its low byte is the last but one of the file.
    // Only the second record is spoiled, yet the first must be dropped too.
    notClosed[notClosed.size() - 2] = ')';

    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        PolFileProblem problem;
    } cases[] = {
        {"empty", {}, PolFileProblem::NotPolicyFile},
        {"half a header", {'P', 'R', 'e', 'g'}, PolFileProblem::NotPolicyFile},
        {"another signature", badSignature, PolFileProblem::NotPolicyFile},
        {"version 2", version2, PolFileProblem::NotPolicyFile},
        {"a byte after the last record", trailing, PolFileProblem::Damaged},
        {"a size past the end", hugeSize, PolFileProblem::Damaged},
        {"a key with no end", unterminated, PolFileProblem::Damaged},
        {"a record not closed", notClosed, PolFileProblem::Damaged},
        {"UTF-8 text", {'[', 'S', 'o', 'f', 't', ';', ']'}, PolFileProblem::NotPolicyFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PolFileSettings settings = Read(c.file);
        EXPECT_EQ(settings.problem, c.problem);
        EXPECT_EQ(Shown(settings), "n n n");
        // A problem reported here must come with a message; this table covers NotPolicyFile and
        // Damaged.
        EXPECT_NE(PolFileProblemText(settings.problem), nullptr);
    }
}

// The format carries no record count or end mark, so a file cut exactly between records looks like
// a shorter whole one and is accepted. A cut anywhere inside a record must be detected.
TEST(RegistryPolTest, EveryCutOfAFileIsDamagedButAtARecordsEnd) {
    const std::vector<std::uint8_t> file = RegistryPolBytes({AuDword("NoAutoUpdate", 0), AuDeletion("**DelVals.")});
    // The header and first record are encoded the same way in both files, so the length of the
    // one-record file is where the second record starts.
    const std::size_t firstEnd = RegistryPolBytes({AuDword("NoAutoUpdate", 0)}).size();
    // Starts at 8, the size of the header, as anything shorter is reported as NotPolicyFile rather
    // than Damaged.
    for (std::size_t cut = 8; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        // In a buffer of exactly that size, so that a read past it is seen
        // by the address sanitizer.
        const std::vector<std::uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        const PolFileSettings settings = Read(part);
        EXPECT_EQ(settings.problem, cut == 8 || cut == firstEnd ? PolFileProblem::None : PolFileProblem::Damaged);
        EXPECT_EQ(Shown(settings), cut == firstEnd ? "0 n n" : "n n n");
    }
    // The loop stops one byte short of the full file. Complete, its second record deletes the
    // value the first one set, and the other two with it.
    EXPECT_EQ(Shown(Read(file)), "d d d");
}

TEST(RegistryPolTest, AFileOverTheSizeCapIsNotRead) {
    std::vector<std::uint8_t> large = RegistryPolBytes({AuDword("NoAutoUpdate", 0)});
    // The zeros after the record would make the file Damaged if it were parsed, so getting
    // TooLarge shows that the cap is decided ahead of the content.
    large.resize(kMaxRegistryPolSize + 1, 0);
    EXPECT_EQ(Read(large).problem, PolFileProblem::TooLarge);
    EXPECT_EQ(Shown(Read(large)), "n n n");
}

// The bounded controls' values beside the Automatic Updates key: numbers,
// texts (dates, releases) and deletions, each key's records for its own
// values only.
TEST(RegistryPolTest, TheControlsEntriesOfAFile) {
    const std::string wu = "Software\\Policies\\Microsoft\\Windows\\WindowsUpdate";
    const PolFileSettings settings = Read(RegistryPolBytes({
        {wu, "DeferFeatureUpdatesPeriodInDays", 4, PolDword(30)},
        {wu, "TargetReleaseVersionInfo", 1, PolText("23H2")},
        {wu, "PauseQualityUpdatesStartTime", 1, PolText("2026-12-01")},
        {wu, "ProductVersion", 1, {'W', 0, 0xE9, 0, 0, 0}},  // not ASCII: kept as its type only
        {wu, "**del.ExcludeWUDriversInQualityUpdate", 1, PolText(" ")},
        {wu, "NoAutoUpdate", 4, PolDword(1)},  // the AU key's name, in the wrong key
        {test::kAuPolicyKey, "DeferQualityUpdates", 4, PolDword(1)},  // a control's name in the AU key
    }));
    EXPECT_EQ(settings.problem, PolFileProblem::None);
    // The NoAutoUpdate record sits under the parent key, so it must not reach the Automatic
    // Updates values.
    EXPECT_EQ(Shown(settings), "n n n");
    const auto at = [&settings](ControlValue which) -> const PolEntry& {
        return settings.controls[static_cast<std::size_t>(which)];
    };
    EXPECT_EQ(at(ControlValue::DeferFeatureDays).state, PolEntryState::Set);
    EXPECT_EQ(at(ControlValue::DeferFeatureDays).dwNumber, 30u);
    EXPECT_TRUE(at(ControlValue::TargetReleaseInfo).bText);
    EXPECT_EQ(at(ControlValue::TargetReleaseInfo).text, "23H2");
    EXPECT_EQ(at(ControlValue::PauseQualityStart).text, "2026-12-01");
    EXPECT_EQ(at(ControlValue::ProductVersion).state, PolEntryState::Set);
    // The data is terminated UTF-16 with 0xE9 as its second character. The entry still counts as
    // Set, so the value is known to be present though its text is not offered.
    EXPECT_FALSE(at(ControlValue::ProductVersion).bText);
    EXPECT_EQ(at(ControlValue::ExcludeDrivers).state, PolEntryState::Deleted);
    EXPECT_EQ(at(ControlValue::DeferQuality).state, PolEntryState::NotSet);

    // "**delvals." of the WindowsUpdate key removes its values, not the AU key's.
    const PolFileSettings cleared = Read(RegistryPolBytes({AuDword("NoAutoUpdate", 1), {wu, "**delvals.", 1, PolText(" ")}}));
    EXPECT_EQ(Shown(cleared), "1 n n");
    // The file never names this control, yet it is marked Deleted: the wildcard covers values
    // without a record of their own.
    EXPECT_EQ(cleared.controls[0].state, PolEntryState::Deleted);
    // A damaged file keeps nothing of either key.
    std::vector<std::uint8_t> damaged = RegistryPolBytes({{wu, "DeferFeatureUpdatesPeriodInDays", 4, PolDword(30)}});
    // Removes half of the closing bracket, so the record is complete except for its very last
    // byte.
    damaged.pop_back();
    EXPECT_EQ(Read(damaged).controls[static_cast<std::size_t>(ControlValue::DeferFeatureDays)].state,
              PolEntryState::NotSet);
}

}  // namespace
}  // namespace kestrava
