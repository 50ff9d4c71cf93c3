/*
 * Checks how the three choices become three registry numbers, under which names and in which order
 * they are written, and which access rights open the key.
 */
#include "update/policy/auto_update_policy.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kestrava {
namespace {

std::array<std::uint32_t, 3> Fields(const AutoUpdatePolicy& policy) {
    return {policy.dwAutoUpdate, policy.dwOptions, policy.dwDoNotRestart};
}

TEST(AutoUpdatePolicyTest, FormsTheRecordFromTheThreeChoices) {
    struct Case {
        bool enable;
        int optionIndex;
        bool doNotRestart;
        std::array<std::uint32_t, 3> expected;  // NoAutoUpdate, AUOptions, NoAutoReboot...
    };
    // With updates on, the option is the index plus 2, so index 1 gives 3, and no selection gives
    // 1. With updates off, the option is 1 whatever the index.
    const Case cases[] = {
        {true, 0, false, {0, 2, 0}},
        {true, 1, true, {0, 3, 1}},
        {true, 2, false, {0, 4, 0}},
        {true, -1, true, {0, 1, 1}},  // combo box without a selection
        {false, 1, false, {1, 1, 0}},
        {false, 2, true, {1, 1, 1}},  // the greyed check box still counts
        {false, -1, false, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "enable " << c.enable << ", index " << c.optionIndex
                                          << ", do not restart " << c.doNotRestart);
        EXPECT_EQ(Fields(MakeAutoUpdatePolicy(c.enable, c.optionIndex, c.doNotRestart)), c.expected);
    }
}

TEST(AutoUpdatePolicyTest, ValuesAreWrittenUnderTheirNamesInOrder) {
    const std::vector<std::string> names(kPolicyValueNames.begin(), kPolicyValueNames.end());
    EXPECT_EQ(names, (std::vector<std::string>{"NoAutoUpdate", "AUOptions",
                                                "NoAutoRebootWithLoggedOnUsers"}));
    // Three different numbers make a swap of two fields show up.
    const AutoUpdatePolicy policy{7, 8, 9};
    EXPECT_EQ(PolicyValuesInWriteOrder(policy), (std::array<std::uint32_t, 3>{7, 8, 9}));
    EXPECT_STREQ(kPolicyKeyPath, "SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate\\AU");
}

// Under WOW64 the flag 0x100 (KEY_WOW64_64KEY) is added to both masks, so 0x20019 becomes 0x20119.
// It lets a 32-bit process ask for the 64-bit registry view.
TEST(AutoUpdatePolicyTest, AccessAsksForThe64BitViewOnlyUnderWow64) {
    EXPECT_EQ(PolicyReadAccess(false), 0x20019u);
    EXPECT_EQ(PolicyWriteAccess(false), 0xF003Fu);
    EXPECT_EQ(PolicyReadAccess(true), 0x20119u);
    EXPECT_EQ(PolicyWriteAccess(true), 0xF013Fu);
}

}  // namespace
}  // namespace kestrava
