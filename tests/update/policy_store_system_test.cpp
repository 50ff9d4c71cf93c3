// The policy store against the real registry.
#include "update/policy/policy_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/system_state.h"

namespace kestrava {
namespace {

using test::BytesValue;
using test::DwordValue;
using test::PolicyValues;
using test::RegistryValue;

// Set where an out-flag must stay as the caller left it: not a value a
// successful read ever writes.
constexpr BOOL kUntouched = 7;

// Passes writes to the registry and records their order; refuses the write
// of one value name, as the registry would for a caller without rights.
class RecordingWriter : public RegistryWriter {
public:
    explicit RecordingWriter(std::string refused = {}) : m_refused(std::move(refused)) {}

    LSTATUS SetDword(HKEY key, const char* valueName, DWORD value) override {
        m_attempts.emplace_back(valueName);
        if (m_refused == valueName) {
            return ERROR_ACCESS_DENIED;
        }
        return m_system.SetDword(key, valueName, value);
    }

    const std::vector<std::string>& Attempts() const { return m_attempts; }

private:
    std::string m_refused;
    SystemRegistryWriter m_system;
    std::vector<std::string> m_attempts;
};

const std::vector<std::string> kWriteOrder = {"NoAutoUpdate", "AUOptions",
                                              "NoAutoRebootWithLoggedOnUsers"};

PolicyValues Dwords(DWORD noAutoUpdate, DWORD options, DWORD doNotRestart) {
    return {DwordValue(noAutoUpdate), DwordValue(options), DwordValue(doNotRestart)};
}

class PolicyStoreTest : public ::testing::Test {
protected:
    test::PolicyKeyGuard m_policyGuard;  // the machine's policy comes back afterwards
};

bool SameTree(const test::RegistryTree& a, const test::RegistryTree& b) {
    if (a.values != b.values || a.subkeys.size() != b.subkeys.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.subkeys.size(); ++i) {
        if (a.subkeys[i].first != b.subkeys[i].first || !SameTree(a.subkeys[i].second, b.subkeys[i].second)) {
            return false;
        }
    }
    return true;
}

bool SameKey(const std::optional<test::RegistryTree>& a, const std::optional<test::RegistryTree>& b) {
    return a.has_value() == b.has_value() && (!a || SameTree(*a, *b));
}

// The guard every policy test stands on. Tests also write the policy's
// parent key (another policy beside it, WUServer); what they leave there
// must not reach a later test, nor, on a real machine, replace its own
// update policy. The machine's key is put back here by hand, not by the
// guard under test.
TEST(PolicyKeyGuardTest, PutsBackTheWholeWindowsUpdateKey) {
    const std::wstring parent = test::Widen("SOFTWARE\\Policies\\Microsoft\\Windows\\WindowsUpdate");
    const std::optional<test::RegistryTree> machine = test::SaveRegistryTree(parent);
    {
        test::PolicyKeyGuard guard;
        ASSERT_TRUE(test::WriteRegistryTree(parent, test::RegistryTree{{{L"WUServer", BytesValue(REG_SZ, {'w', 0})}}, {}}));
        ASSERT_TRUE(test::SetPolicyValue("NoAutoUpdate", DwordValue(1)));
    }
    const std::optional<test::RegistryTree> after = test::SaveRegistryTree(parent);
    EXPECT_TRUE(SameKey(after, machine)) << "WUServer after the guard: "
                                         << ::testing::PrintToString(test::ReadRegistryValue(parent, L"WUServer"));
    test::DeleteRegistryTree(parent);
    if (machine) {
        test::WriteRegistryTree(parent, *machine);
    }
}

TEST(Check64bitSystemTest, A64BitProcessIsNotUnderWow64) {
    static_assert(sizeof(void*) == 8, "the Windows tests run as x86_64");
    EXPECT_EQ(Check64bitSystem(), FALSE);
}

TEST_F(PolicyStoreTest, ReadWithoutThePolicyKeyFailsAndLeavesTheFlag) {
    ASSERT_TRUE(test::DeletePolicyKey());
    for (const BOOL preset : {TRUE, FALSE}) {
        BOOL bOn = preset;
        EXPECT_EQ(GetRegistryValue(bOn), FALSE);
        EXPECT_EQ(bOn, preset);
    }
}

TEST_F(PolicyStoreTest, ReadTakesUpToFourBytesOfAnyTypeAsTheNumber) {
    struct Case {
        const char* what;
        std::optional<RegistryValue> stored;  // nullopt: key present, value absent
        std::optional<BOOL> on;               // nullopt: the read fails
    };
    const Case cases[] = {
        {"value absent", std::nullopt, std::nullopt},
        {"DWORD 0", DwordValue(0), TRUE},
        {"DWORD 1", DwordValue(1), FALSE},
        {"DWORD 2", DwordValue(2), FALSE},
        {"DWORD 0xFFFFFFFF", DwordValue(0xFFFFFFFF), FALSE},
        {"binary, no bytes", BytesValue(REG_BINARY, {}), TRUE},
        {"binary 01 00", BytesValue(REG_BINARY, {0x01, 0x00}), FALSE},
        {"binary 00 00 00", BytesValue(REG_BINARY, {0x00, 0x00, 0x00}), TRUE},
        {"binary 00 00 00 01", BytesValue(REG_BINARY, {0x00, 0x00, 0x00, 0x01}), FALSE},
        {"binary, 5 zero bytes", BytesValue(REG_BINARY, {0, 0, 0, 0, 0}), std::nullopt},
        {"QWORD 0", BytesValue(REG_QWORD, {0, 0, 0, 0, 0, 0, 0, 0}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::DeletePolicyKey());
        ASSERT_TRUE(test::SetPolicyValue("AUOptions", DwordValue(4)));
        if (c.stored) {
            ASSERT_TRUE(test::SetPolicyValue("NoAutoUpdate", *c.stored));
        }
        BOOL bOn = kUntouched;
        EXPECT_EQ(GetRegistryValue(bOn), c.on ? TRUE : FALSE);
        EXPECT_EQ(bOn, c.on.value_or(kUntouched));
    }
}

TEST_F(PolicyStoreTest, WritesTheThreeValuesAsDwordsInOrder) {
    struct Case {
        const char* what;
        bool keyExists;  // with values of other types in the way
        AutoUpdatePolicy policy;
        PolicyValues expected;
        BOOL readsAsOn;
    };
    const Case cases[] = {
        {"enable, option 1, no restart, new key", false, MakeAutoUpdatePolicy(true, 1, true),
         Dwords(0, 3, 1), TRUE},
        {"disable, existing key", true, MakeAutoUpdatePolicy(false, 2, false), Dwords(1, 1, 0),
         FALSE},
        {"enable without selection, existing key", true, MakeAutoUpdatePolicy(true, -1, false),
         Dwords(0, 1, 0), TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::DeletePolicyKey());
        if (c.keyExists) {
            ASSERT_TRUE(test::SetPolicyValues({BytesValue(REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}),
                                               BytesValue(REG_SZ, {'4', 0, 0, 0}), std::nullopt}));
        }
        EXPECT_EQ(WriteAutoUpdatePolicy(c.policy), TRUE);
        EXPECT_EQ(test::ReadPolicyValues(), c.expected);

        BOOL bOn = kUntouched;
        EXPECT_EQ(GetRegistryValue(bOn), TRUE);
        EXPECT_EQ(bOn, c.readsAsOn);
    }

    RecordingWriter recorder;
    EXPECT_EQ(WriteAutoUpdatePolicy(MakeAutoUpdatePolicy(true, 0, false), recorder), TRUE);
    EXPECT_EQ(recorder.Attempts(), kWriteOrder);
}

TEST_F(PolicyStoreTest, AFailedWritePutsBackWhatWasThere) {
    // A UTF-16 string that the ANSI calls could not carry back, an absent
    // value, and a DWORD.
    const PolicyValues before = {BytesValue(REG_SZ, {0x2D, 0x4E, 0x00, 0x00}), std::nullopt,
                                 DwordValue(1)};
    const RegistryValue unrelated = DwordValue(3);

    for (std::size_t refused = 0; refused < kWriteOrder.size(); ++refused) {
        SCOPED_TRACE("refused: " + kWriteOrder[refused]);
        ASSERT_TRUE(test::DeletePolicyKey());
        ASSERT_TRUE(test::SetPolicyValues(before));
        ASSERT_TRUE(test::SetPolicyValue("ScheduledInstallDay", unrelated));

        RecordingWriter writer(kWriteOrder[refused]);
        EXPECT_EQ(WriteAutoUpdatePolicy(MakeAutoUpdatePolicy(true, 2, false), writer), FALSE);

        // Nothing written after the refusal, everything before it undone.
        EXPECT_EQ(writer.Attempts(), std::vector<std::string>(kWriteOrder.begin(),
                                                              kWriteOrder.begin() + refused + 1));
        EXPECT_EQ(test::ReadPolicyValues(), before);
        EXPECT_EQ(test::ReadPolicyValue("ScheduledInstallDay"), unrelated);
    }
}

TEST_F(PolicyStoreTest, AFailedWriteRemovesTheKeysItCreated) {
    // The parent of the policy key, which the write creates along with it on
    // a machine that has no Windows Update policy at all.
    const std::string parent = std::string(kPolicyKeyPath).substr(0, std::string(kPolicyKeyPath).rfind('\\'));
    const auto parentExists = [&] {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    };
    for (const std::string& refused : kWriteOrder) {
        SCOPED_TRACE("refused: " + refused);
        ASSERT_TRUE(test::DeletePolicyKey());
        RegDeleteKeyExA(HKEY_LOCAL_MACHINE, parent.c_str(), KEY_WOW64_64KEY, 0);
        ASSERT_FALSE(parentExists());

        RecordingWriter writer(refused);
        EXPECT_EQ(WriteAutoUpdatePolicy(MakeAutoUpdatePolicy(false, 0, true), writer), FALSE);
        EXPECT_FALSE(test::PolicyKeyExists());
        EXPECT_FALSE(parentExists());
    }
}

}  // namespace
}  // namespace kestrava
