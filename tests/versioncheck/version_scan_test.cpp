// The scan of the version document, as a table of documents.
#include "versioncheck/version_scan.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "versioncheck/current_version.h"

namespace kestrava {
namespace {

using Outcome = VersionScanOutcome;

struct ScanCase {
    const char* name;
    std::string body;
    Outcome outcome;
    std::string versionText;  // for SameVersion and NewVersion
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << c.name;
}

// Built with a length because a zero byte written in a string literal would end the text when the
// literal is converted to std::string.
const std::string kZero(1, '\0');

std::string Document(const std::string& products) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<products>\n" + products + "</products>\n";
}

std::string Product(const std::string& name, const std::string& version) {
    return "  <product>\n    <name>" + name + "</name>\n    <version>" + version + "</version>\n  </product>\n";
}

const ScanCase kScanCases[] = {
    {"EqualVersion", Document(Product("Kestrava", "3.0")), Outcome::SameVersion, "3.0"},
    {"NewerVersion", Document(Product("Kestrava", "3.1")), Outcome::NewVersion, "3.1"},
    {"OlderVersionCountsAsNew", Document(Product("Kestrava", "2.5")), Outcome::NewVersion, "2.5"},
    {"EmptyVersionElement", Document(Product("Kestrava", "")), Outcome::NewVersion, ""},
    {"TrailingBlankIsKept", Document(Product("Kestrava", "3.0 ")), Outcome::NewVersion, "3.0 "},
    {"LeadingBlankIsKept", Document(Product("Kestrava", " 3.0")), Outcome::NewVersion, " 3.0"},
    {"EightCharactersFit", Document(Product("Kestrava", "3.0.1234")), Outcome::NewVersion, "3.0.1234"},
    {"NineCharactersDoNotFit", Document(Product("Kestrava", "3.0.12345")), Outcome::ImproperVersionTags, ""},
    {"UpperCaseTag", "<name>Kestrava</name><VERSION>3.1</VERSION>", Outcome::VersionElementNotFound, ""},
    {"UpperCaseName", Document(Product("KESTRAVA", "3.1")), Outcome::ProductNotFound, ""},
    {"LowerCaseName", Document(Product("kestrava", "3.1")), Outcome::ProductNotFound, ""},
    {"OtherProductBetweenNameAndVersion",
     "<product><name>Kestrava</name></product><product><name>Morvane</name><version>7.2</version></product>"
     "<version>3.0</version>",
     Outcome::NewVersion, "7.2"},
    {"OtherProductBeforeTheName", Document(Product("Morvane", "9.9") + Product("Kestrava", "3.0")),
     Outcome::SameVersion, "3.0"},
    {"OnlyTheFirstNameCounts", Document(Product("Kestrava", "3.1") + Product("Kestrava", "3.0")),
     Outcome::NewVersion, "3.1"},
    {"VersionElementOnlyBeforeTheName", "<version>3.1</version><name>Kestrava</name>",
     Outcome::VersionElementNotFound, ""},
    {"ZeroByteBeforeTheName", "<products>" + kZero + Product("Kestrava", "3.1"),
     Outcome::ProductNotFound, ""},
    {"ZeroByteInsideTheVersion", "Kestrava<version>3.1" + kZero + "</version>",
     Outcome::ImproperVersionTags, ""},
    {"ZeroByteAfterTheVersion", "Kestrava<version>3.1</version>" + kZero + "<version>3.0",
     Outcome::NewVersion, "3.1"},
    {"BodyEndsInsideTheWindow", "<name>Kestrava</name><version>3.1</v", Outcome::ImproperVersionTags, ""},
    {"BodyEndsRightAfterTheTagStart", "<name>Kestrava</name><version>3.1</ve", Outcome::NewVersion, "3.1"},
    {"BodyEndsAfterTheName", "<name>Kestrava</name>", Outcome::VersionElementNotFound, ""},
    {"ErrorPage", "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>",
     Outcome::ProductNotFound, ""},
    {"ZeroByteOnly", kZero, Outcome::ProductNotFound, ""},
    {"NothingReceived", "", Outcome::NothingReceived, ""},
};

class VersionScanTest : public ::testing::TestWithParam<ScanCase> {};

// versionText is compared for failed outcomes too, where the rows expect it to be empty.
TEST_P(VersionScanTest, FindsThePublishedVersion) {
    const ScanCase& c = GetParam();
    const VersionScanResult result = ScanVersionData(c.body);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.versionText, c.versionText);
}

INSTANTIATE_TEST_SUITE_P(Documents, VersionScanTest, ::testing::ValuesIn(kScanCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The comparison is _stricmp-like; with no letters in CURRENT_VERSION a
// different case can only show on a published text with letters, which is new.
TEST(VersionScanCompare, ComparesWholeTextNotPrefixOrNumber) {
    // Each text is close to 3.0 without being equal: 3 is a prefix of it, 3.00 and 03.0 have the
    // same numeric value, 3.0a extends it and 3,0 changes the separator. A prefix or numeric
    // comparison would report some of them as the same version.
    for (const char* version : {"3", "3.00", "03.0", "3.0a", "3,0"}) {
        SCOPED_TRACE(version);
        const VersionScanResult result = ScanVersionData("Kestrava<version>" + std::string(version) + "</version>");
        EXPECT_EQ(result.outcome, Outcome::NewVersion);
        EXPECT_EQ(result.versionText, version);
    }
    // Taken from CURRENT_VERSION, so this check follows a version change, while the rows above
    // spell out 3.0 and have to be edited with it.
    EXPECT_EQ(ScanVersionData(std::string("Kestrava<version>") + CURRENT_VERSION + "</version>").outcome,
              Outcome::SameVersion);
}

TEST(VersionNoticeText, NamesTheVersionAsPublished) {
    // The version goes in unaltered: an empty one leaves two spaces in a row, and the trailing
    // blank of 3.0 is kept before the sentence's own space.
    const struct {
        const char* version;
        const char* notice;
    } cases[] = {
        {"3.1", "New Version 3.1 is Available, Download Now"},
        {"", "New Version  is Available, Download Now"},
        {"3.0 ", "New Version 3.0  is Available, Download Now"},
        {"2.5-beta", "New Version 2.5-beta is Available, Download Now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(FormatVersionNotice(c.version), c.notice);
    }
}

}  // namespace
}  // namespace kestrava
