// The words for the system's numbers, and the system's error text made fit
// for one line: the one place the notes, kestravac and the events take them.
#include <gtest/gtest.h>

#include <string>

#include "common/fact_text.h"

namespace kestrava {
namespace {

// The text function falls back to "type N" where the name function has no name. For 12 one gives
// "type 12" and the other nullptr, so callers of RegistryTypeName must check for null.
TEST(FactText, RegistryTypesByNameOrNumber) {
    EXPECT_EQ(RegistryTypeText(kRegDword), "REG_DWORD");
    EXPECT_EQ(RegistryTypeText(kRegExpandSz), "REG_EXPAND_SZ");
    EXPECT_EQ(RegistryTypeText(10), "REG_RESOURCE_REQUIREMENTS_LIST");
    EXPECT_EQ(RegistryTypeText(12), "type 12");
    EXPECT_EQ(RegistryTypeName(12), nullptr);
}

// A number without a name gives nullptr, as 5 and 0 do here. EXPECT_STREQ compares the characters,
// where EXPECT_EQ would compare addresses.
TEST(FactText, StartTypesAndStates) {
    EXPECT_STREQ(StartTypeName(kServiceAutoStart), "automatic");
    EXPECT_STREQ(StartTypeName(kServiceDemandStart), "manual");
    EXPECT_STREQ(StartTypeName(kServiceDisabledStart), "disabled");
    EXPECT_EQ(StartTypeName(5), nullptr);
    EXPECT_STREQ(ServiceStateName(kServiceRunning), "running");
    EXPECT_EQ(ServiceStateName(0), nullptr);
}

struct ErrorLineCase {
    const char* systemText;
    const char* line;
};

// A control character inside the text becomes one space, so "\r\n" in the middle leaves two.
// Spaces and full stops at the end go, which leaves nothing of " . \r\n".
TEST(FactText, SystemErrorTextOnOneLineOfPlainAscii) {
    const ErrorLineCase cases[] = {
        {"Access is denied.\r\n", "Access is denied"},
        {"The file cannot be accessed\r\nby the system.  \r\n", "The file cannot be accessed  by the system"},
        {"Tab\there", "Tab here"},
        {"Caf\xc3\xa9 ...", "Caf"},
        {"", ""},
        {" . \r\n", ""},
    };
    for (const ErrorLineCase& c : cases) {
        SCOPED_TRACE(c.systemText);
        EXPECT_EQ(SystemErrorLine(c.systemText), c.line);
    }
}

// Without a text the colon goes too, and only the number is left.
TEST(FactText, ErrorCodeWithItsText) {
    EXPECT_EQ(ErrorCodeText(5, "Access is denied"), "error 5: Access is denied");
    EXPECT_EQ(ErrorCodeText(1234, ""), "error 1234");
}

// A code without a phrase, such as 2, falls back to its number.
TEST(FactText, FileErrorsInAFewWords) {
    EXPECT_EQ(FileErrorPhrase(kErrorSharingViolation), "another program holds it locked");
    EXPECT_EQ(FileErrorPhrase(kErrorLockViolation), "another program holds it locked");
    EXPECT_EQ(FileErrorPhrase(kErrorAccessDenied), "access denied");
    EXPECT_EQ(FileErrorPhrase(2), "error 2");
}

}  // namespace
}  // namespace kestrava
