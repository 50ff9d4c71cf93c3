/*
 * Feeds FindUntrustedGrant hand-built owners and access lists and checks which account, if any, it
 * names as able to change the object. SYSTEM, Administrators, TrustedInstaller and the account
 * given as runningAs are accepted with full control; a grant to another account counts only as far
 * as its mask overlaps kChangingRights. ChangingRightsText, which puts such a mask into words, is
 * checked separately.
 */
#include "update/guard/guard_location_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrava {
namespace {

constexpr char kUsers[] = "S-1-5-32-545";
constexpr char kAuthenticatedUsers[] = "S-1-5-11";
constexpr char kCreatorOwner[] = "S-1-3-0";
constexpr char kWineUser[] = "S-1-5-21-0-0-0-1000";
// Read and execute, and Modify, as Explorer's security tab sets them.
constexpr std::uint32_t kReadExecute = 0x1200A9;
// Modify is Read and execute plus 0x10116, the bits for deleting and for writing data and
// attributes.
constexpr std::uint32_t kModify = 0x1301BF;
constexpr std::uint32_t kFullControl = 0x1F01FF;

// An entry that grants the mask and applies to the object itself. The last two flags, allowing and
// inherit-only, are written out in the rows that need a denial or an entry meant for children.
AccessEntry Allow(const char* sid, std::uint32_t mask) {
    return {sid, mask, true, false};
}

TEST(GuardLocationRuleTest, OnlySystemAdministratorsTrustedInstallerAndItsOwnAccountMayChangeIt) {
    struct Row {
        const char* name;
        ObjectSecurity security;
        // Grants to this account, and its ownership, are accepted. An empty string means the
        // account is not known, and then it excuses nobody.
        std::string runningAs;
        std::optional<UntrustedGrant> expected;
    };
    // CREATOR OWNER has the generic all right here (0x10000000), but inherit-only, so it gives
    // nothing on the folder itself and must not be reported.
    const ObjectSecurity programFiles{kTrustedInstallerSid, true,
                                      {Allow(kTrustedInstallerSid, kFullControl), Allow(kSystemSid, kModify),
                                       Allow(kAdministratorsSid, kModify), Allow(kUsers, kReadExecute),
                                       {kCreatorOwner, 0x10000000, true, true}}};
    // The expected rights are the changing part of a grant: Everyone with 0x1200A9 | 0x6 is
    // reported as 0x6. An untrusted owner is reported with 0x40000 even without an entry of its
    // own, because Windows lets an owner change the permissions. A null DACL gives everyone full
    // access, whereas an empty one gives no access, so the two have opposite results.
    const Row rows[] = {
        {"Program Files as Windows sets it, CREATOR OWNER inherit-only", programFiles, kSystemSid, std::nullopt},
        {"the package's lock", {kAdministratorsSid, true,
                                {Allow(kSystemSid, kFullControl), Allow(kAdministratorsSid, kFullControl),
                                 Allow(kUsers, kReadExecute)}}, kSystemSid, std::nullopt},
        {"a folder under C:\\ with Authenticated Users: Modify", {kAdministratorsSid, true,
                                {Allow(kSystemSid, kFullControl), Allow(kAdministratorsSid, kFullControl),
                                 Allow(kUsers, kReadExecute), Allow(kAuthenticatedUsers, kModify)}}, kSystemSid,
         UntrustedGrant{kAuthenticatedUsers, 0x10116}},
        {"Users may only add files", {kSystemSid, true, {Allow(kUsers, kReadExecute | 0x2)}}, kSystemSid,
         UntrustedGrant{kUsers, 0x2}},
        {"Users may change the permissions", {kSystemSid, true, {Allow(kUsers, kReadExecute | 0x40000)}}, kSystemSid,
         UntrustedGrant{kUsers, 0x40000}},
        {"Users may take ownership", {kSystemSid, true, {Allow(kUsers, 0x80000)}}, kSystemSid,
         UntrustedGrant{kUsers, 0x80000}},
        {"Users may delete it", {kSystemSid, true, {Allow(kUsers, 0x10000)}}, kSystemSid, UntrustedGrant{kUsers, 0x10000}},
        {"Users have the generic write right", {kSystemSid, true, {Allow(kUsers, 0x40000000)}}, kSystemSid,
         UntrustedGrant{kUsers, 0x40000000}},
        {"an inherit-only grant to Users applies to what is made inside", {kSystemSid, true,
                                {{kUsers, kModify, true, true}}}, kSystemSid, std::nullopt},
        {"a denial grants nothing", {kSystemSid, true, {{kUsers, kModify, false, false}}}, kSystemSid, std::nullopt},
        {"a user owns it: it may change the permissions", {kWineUser, true, {Allow(kSystemSid, kFullControl)}},
         kSystemSid, UntrustedGrant{kWineUser, 0x40000}},
        {"the account it runs as owns it and may write", {kWineUser, true,
                                {Allow(kSystemSid, kFullControl), Allow(kWineUser, kFullControl),
                                 Allow(kEveryoneSid, kReadExecute)}}, kWineUser, std::nullopt},
        {"Everyone may write", {kWineUser, true,
                                {Allow(kWineUser, kFullControl), Allow(kEveryoneSid, kReadExecute | 0x6)}},
         kWineUser, UntrustedGrant{kEveryoneSid, 0x6}},
        {"a null DACL", {kSystemSid, false, {}}, kSystemSid, UntrustedGrant{kEveryoneSid, kChangingRights}},
        {"no owner read, an empty DACL", {"", true, {}}, kSystemSid, std::nullopt},
        {"an account of its own is no excuse where it is unknown", {kSystemSid, true, {Allow(kUsers, kModify)}}, "",
         UntrustedGrant{kUsers, 0x10116}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<UntrustedGrant> found = FindUntrustedGrant(row.security, row.runningAs);
        // A fatal check, since the block below reads row.expected without testing it again.
        ASSERT_EQ(found.has_value(), row.expected.has_value());
        if (found) {
            EXPECT_EQ(found->sid, row.expected->sid);
            EXPECT_EQ(found->rights, row.expected->rights);
        }
    }
}

TEST(GuardLocationRuleTest, NamesTheRightsInWords) {
    EXPECT_EQ(ChangingRightsText(0x10116), "write, delete");
    EXPECT_EQ(ChangingRightsText(0x40000), "change permissions");
    // 0x40 is the right to delete a folder's children and 0x10000 the right to delete the object
    // itself; both are worded as delete.
    EXPECT_EQ(ChangingRightsText(0x80000 | 0x40), "delete, take ownership");
    EXPECT_EQ(ChangingRightsText(kChangingRights), "full control, write, delete, change permissions, take ownership");
}

}  // namespace
}  // namespace kestrava
