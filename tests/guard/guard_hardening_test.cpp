// Kestrava Guard's hardening under the real service manager, each test with
// a guard of its own: a program or folder that others can change is
// refused, with its event and exit code; the token of a running guard holds
// only the privilege it declares; and it never touches the event source's
// registration. Run by tests/guard/guard_prefix.sh (its trace file and
// environment).
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/win32_handles.h"
#include "tests/guard/guard_test_support.h"
#include "update/change/change_event.h"
#include "update/policy/registry_key.h"

namespace kestrava {
namespace {

using guard_test::Environment;
using guard_test::EventsWithId;
using guard_test::GuardStatus;
using guard_test::ReadTrace;
using guard_test::RegisteredGuard;
using guard_test::WaitFor;

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// The built guard, copied to folder (made first), as the package would put it there.
::testing::AssertionResult PlaceGuard(const std::wstring& folder, std::wstring& program) {
    ::CreateDirectoryW(folder.c_str(), nullptr);
    program = folder + L"\\KestravaGuard.exe";
    if (!::CopyFileW(Environment(L"KESTRAVA_GUARD_BUILT").c_str(), program.c_str(), FALSE)) {
        return ::testing::AssertionFailure() << "copy of the guard to " << Narrow(program) << ": " << ::GetLastError();
    }
    return ::testing::AssertionSuccess();
}

// "S-1-5-21-..." of this process, which (under Wine) owns what it makes.
std::wstring OwnSid() {
    alignas(TOKEN_USER) BYTE tokenUser[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD cb = 0;
    LocalMemory<wchar_t*> text;
    const TokenHandle token = OpenOwnProcessToken();
    if (!token || !::GetTokenInformation(token.Get(), TokenUser, tokenUser, sizeof tokenUser, &cb) ||
        !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(tokenUser)->User.Sid, text.Receive())) {
        return L"";
    }
    return text.Get();
}

// Everyone may modify path (Modify: write and delete), as a folder under
// C:\ lets its users. Wine keeps a file's permissions as its Unix mode, so
// Everyone (the "other" bits) is the account both systems can show; its
// entry comes first, before this process's own (on Windows another account
// the guard does not trust), and Wine shows no other.
::testing::AssertionResult LetEveryoneModify(const std::wstring& path, bool bFolder) {
    const wchar_t* inherit = bFolder ? L"OICI" : L"";
    const std::wstring sddl = std::wstring(L"D:PAI(A;") + inherit + L";0x1301bf;;;WD)(A;" + inherit + L";FA;;;SY)(A;" +
                              inherit + L";FA;;;BA)(A;" + inherit + L";FA;;;" + OwnSid() + L")";
    LocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    BOOL bPresent = FALSE;
    BOOL bDefaulted = FALSE;
    PACL dacl = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, descriptor.Receive(),
                                                               nullptr) ||
        !::GetSecurityDescriptorDacl(descriptor.Get(), &bPresent, &dacl, &bDefaulted)) {
        return ::testing::AssertionFailure() << "SDDL " << Narrow(sddl) << ": " << ::GetLastError();
    }
    const DWORD dwError = ::SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                                  nullptr, nullptr, dacl, nullptr);
    if (dwError != ERROR_SUCCESS) {
        return ::testing::AssertionFailure() << "SetNamedSecurityInfo " << Narrow(path) << ": " << dwError;
    }
    return ::testing::AssertionSuccess();
}

// A guard whose program, or whose folder, Everyone may modify does nothing:
// it stops at once with exit code 1 and one event 1009 that names the path
// and the account, and leaves the Windows Update service as it found it.
TEST(GuardHardeningTest, AProgramOrFolderOthersMayChangeIsRefusedWithItsEventAndExitCode) {
    const DWORD off = 1;
    ASSERT_TRUE(guard_test::SetNoAutoUpdate(&off));
    ASSERT_TRUE(guard_test::SetStartType(SERVICE_DEMAND_START));
    struct Row {
        const wchar_t* folder;
        bool bFolderOpen;  // else the program
    };
    const Row rows[] = {{L"C:\\KestravaGuard Open Program", false}, {L"C:\\KestravaGuard Open Folder", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(Narrow(row.folder));
        std::wstring program;
        ASSERT_TRUE(PlaceGuard(row.folder, program));
        const std::wstring open = row.bFolderOpen ? std::wstring(row.folder) : program;
        ASSERT_TRUE(LetEveryoneModify(open, row.bFolderOpen));
        const std::size_t before = EventsWithId(kMsgGuardLocationRefused).size();
        {
            const RegisteredGuard guard(program);
            ASSERT_TRUE(guard.Started());
            ASSERT_TRUE(WaitFor(std::chrono::seconds(10), [] { return GuardStatus().dwCurrentState == SERVICE_STOPPED; }))
                << "state " << GuardStatus().dwCurrentState;
            const SERVICE_STATUS_PROCESS status = GuardStatus();
            EXPECT_EQ(status.dwWin32ExitCode, static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR));
            EXPECT_EQ(status.dwServiceSpecificExitCode, 1u);
        }
        // Its event is written before its last status.
        const std::vector<e2e::TracedEvent> events = EventsWithId(kMsgGuardLocationRefused);
        ASSERT_EQ(events.size(), before + 1) << ReadTrace();
        const e2e::TracedEvent& event = events.back();
        EXPECT_EQ(event.type, kEventTypeError);
        ASSERT_EQ(event.strings.size(), kChangeEventStringCount) << event;
        EXPECT_EQ(event.strings[13], Narrow(open) + ": Everyone may write, delete") << event;
        EXPECT_EQ(event.strings[14], "-");
        EXPECT_EQ(event.strings[5], "1");  // the policy, as read
        // It put nothing back.
        EXPECT_EQ(guard_test::StoredStartType(), static_cast<DWORD>(SERVICE_DEMAND_START));
    }
    ASSERT_TRUE(guard_test::SetStartType(SERVICE_DISABLED));
}

// The privileges of the running guard's token, by name.
std::set<std::string> GuardPrivileges(DWORD processId) {
    std::set<std::string> names;
    const KernelHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
    HANDLE token = nullptr;
    if (!process || !::OpenProcessToken(process.Get(), TOKEN_QUERY, &token)) {
        names.insert("(token not read: " + std::to_string(::GetLastError()) + ")");
        return names;
    }
    const TokenHandle owned(token);
    DWORD cb = 0;
    ::GetTokenInformation(owned.Get(), TokenPrivileges, nullptr, 0, &cb);
    std::vector<BYTE> buffer(cb);
    if (cb == 0 || !::GetTokenInformation(owned.Get(), TokenPrivileges, buffer.data(), cb, &cb)) {
        names.insert("(privileges not read: " + std::to_string(::GetLastError()) + ")");
        return names;
    }
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        LUID luid = privileges->Privileges[i].Luid;
        char name[128];
        DWORD cch = sizeof name;
        names.insert(::LookupPrivilegeNameA(nullptr, &luid, name, &cch) ? std::string(name, cch) : "(unnamed)");
    }
    return names;
}

// Registered by hand, as here, the service has no required privileges: the
// guard removes the rest itself before it reports that it runs. Running, it
// puts a reverted service back, and its events leave the source's
// registration as it is (here a message file that is not Kestrava's).
TEST(GuardHardeningTest, ARunningGuardHoldsOnlyItsDeclaredPrivilegeAndLeavesTheEventSourceAlone) {
    const wchar_t sourceKey[] = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Kestrava";
    const wchar_t recorded[] = L"C:\\windows\\system32\\kernel32.dll";
    RegistryKey source;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, sourceKey, 0, nullptr, 0,
                                               KEY_SET_VALUE | KEY_QUERY_VALUE | DELETE, nullptr, source.Receive(),
                                               nullptr));
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetValueExW(source.Get(), L"EventMessageFile", 0, REG_EXPAND_SZ,
                                              reinterpret_cast<const BYTE*>(recorded), sizeof recorded));
    const DWORD off = 1;
    ASSERT_TRUE(guard_test::SetNoAutoUpdate(&off));
    ASSERT_TRUE(guard_test::SetStartType(SERVICE_DISABLED));
    std::wstring program;
    ASSERT_TRUE(PlaceGuard(L"C:\\KestravaGuard Hardened", program));
    const std::size_t putBacksBefore = EventsWithId(kMsgGuardPutBack).size();
    {
        const RegisteredGuard guard(program);
        ASSERT_TRUE(guard.Started());
        ASSERT_TRUE(WaitFor(std::chrono::seconds(10), [] { return GuardStatus().dwCurrentState == SERVICE_RUNNING; }))
            << "state " << GuardStatus().dwCurrentState << ", exit " << GuardStatus().dwServiceSpecificExitCode;
        EXPECT_EQ(GuardPrivileges(GuardStatus().dwProcessId), std::set<std::string>{"SeChangeNotifyPrivilege"});

        // The fence: a put-back and its event, written the guard's way.
        ASSERT_TRUE(guard_test::SetStartType(SERVICE_DEMAND_START));
        EXPECT_TRUE(WaitFor(std::chrono::seconds(10),
                            [&] { return EventsWithId(kMsgGuardPutBack).size() == putBacksBefore + 1; }))
            << ReadTrace();
        EXPECT_EQ(guard_test::StoredStartType(), static_cast<DWORD>(SERVICE_DISABLED));
    }
    wchar_t now[MAX_PATH] = L"";
    DWORD cb = sizeof now - sizeof(wchar_t);
    EXPECT_EQ(ERROR_SUCCESS, ::RegQueryValueExW(source.Get(), L"EventMessageFile", nullptr, nullptr,
                                                reinterpret_cast<BYTE*>(now), &cb));
    EXPECT_STREQ(now, recorded) << "the guard registered the event source";
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, sourceKey);
}

}  // namespace
}  // namespace kestrava
