// An elevated program must not load a DLL planted beside it. A winhttp.dll
// of the tests' own (planted/planted_winhttp.cpp, which leaves a marker file
// when loaded) lies in a folder with a copy of the program, and Wine is told
// to prefer a native winhttp.dll for that program, which makes it search as
// Windows does: the program's folder first. A program that imports WinHTTP
// takes the plant; Kestrava, through a whole run with a version check, does
// not.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kestrava_settings.h"
#include "res/resource.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/kestrava_app_driver.h"
#include "tests/e2e/machine_winhttp_proxy.h"
#include "tests/support/programs_under_test.h"
#include "tests/support/system_state.h"
#include "common/win32_handles.h"
#include "update/policy/registry_key.h"
#include "loopback_http_server.h"

namespace kestrava::e2e {
namespace {

// The planted folder beside this test program: for the build's own programs
// a loopback build of Kestrava with the x86_64 plant; for the shipped 32-bit
// programs (the 32-bit suite) the release Kestrava.exe with the i686 plant,
// its version server reached through the machine's WinHTTP proxy.
struct PlantedFolder {
    const wchar_t* program;
    const char* caption;
    const wchar_t* naiveProgram;
    const wchar_t* restrictedLoader;
    const wchar_t* marker;
};
const PlantedFolder kBuildPlanted{L"planted\\KestravaLoopback.exe", KESTRAVA_LOOPBACK_CAPTION,
                                  L"planted\\naive_winhttp_user.exe", L"planted\\restricted_loader.exe",
                                  L"planted\\winhttp-planted.loaded"};
const PlantedFolder kReleasePlanted{L"planted32\\Kestrava.exe", KESTRAVA_DIALOG_CAPTION,
                                    L"planted32\\naive_winhttp_user.exe", L"planted32\\restricted_loader.exe",
                                    L"planted32\\winhttp-planted.loaded"};

const PlantedFolder& Planted() {
    return test::TestingReleasePrograms() ? kReleasePlanted : kBuildPlanted;
}

// The program's file name, by which Wine's per-program settings find it.
const wchar_t* FileNameOf(const wchar_t* relative) {
    const wchar_t* slash = std::wcsrchr(relative, L'\\');
    return slash != nullptr ? slash + 1 : relative;
}

bool MarkerExists() {
    return ::GetFileAttributesW(BesideThisProgram(Planted().marker).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The maker's server as the planted Kestrava reaches it: on the loopback
// build's fixed port, or behind the machine's proxy for the shipped program.
class PlantedProgramServer {
public:
    explicit PlantedProgramServer(test::HttpReply reply)
        : m_server(std::move(reply), test::TestingReleasePrograms()
                                         ? static_cast<unsigned short>(0)
                                         : static_cast<unsigned short>(KESTRAVA_LOOPBACK_PORT)) {
        if (test::TestingReleasePrograms()) {
            m_proxy.emplace(L"127.0.0.1:" + std::to_wstring(m_server.Port()));
        }
    }
    bool IsReady() const { return !m_proxy || m_proxy->IsSet(); }
    std::vector<std::string> Requests() const { return m_server.Requests(); }

private:
    test::LoopbackHttpServer m_server;
    std::optional<MachineWinHttpProxy> m_proxy;
};

// Tells Wine how to load winhttp.dll for one program (by its file name),
// through Wine's per-program DLL overrides in the registry, and takes that
// back afterwards. The WINEDLLOVERRIDES variable would do the same, but a
// Windows process cannot hand it on to the programs it starts.
class WinHttpLoadOrder {
public:
    WinHttpLoadOrder(const wchar_t* programFile, const wchar_t* order)
        : m_key(std::wstring(L"Software\\Wine\\AppDefaults\\") + programFile) {
        RegistryKey overrides;
        const std::wstring path = m_key + L"\\DllOverrides";
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              overrides.Receive(), nullptr) == ERROR_SUCCESS) {
            const DWORD bytes = static_cast<DWORD>((std::wcslen(order) + 1) * sizeof(wchar_t));
            m_set = ::RegSetValueExW(overrides.Get(), L"winhttp", 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                                     bytes) == ERROR_SUCCESS;
        }
    }
    ~WinHttpLoadOrder() { ::RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str()); }
    WinHttpLoadOrder(const WinHttpLoadOrder&) = delete;
    WinHttpLoadOrder& operator=(const WinHttpLoadOrder&) = delete;

    bool IsSet() const { return m_set; }

private:
    std::wstring m_key;
    bool m_set = false;
};

constexpr wchar_t kNativeFirst[] = L"native,builtin";
constexpr wchar_t kNone[] = L"";

std::string Document(const std::string& version) {
    return "<products><product><name>Kestrava</name><version>" + version + "</version></product></products>";
}

class DllPlantingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::DeleteFileW(BesideThisProgram(Planted().marker).c_str());
        ASSERT_FALSE(MarkerExists());
        ASSERT_TRUE(test::DeletePolicyKey() && test::SetServiceStartType(SERVICE_DEMAND_START));
    }
    void TearDown() override { ::DeleteFileW(BesideThisProgram(Planted().marker).c_str()); }

    // One whole run as a person makes it: the window opens, the user
    // switches updates off and answers the message box, then closes it.
    void RunDisableAndClose(KestravaApp& app) {
        ASSERT_TRUE(app.ClickToCheckState(IDC_DISABLE_RADIO, BST_CHECKED));
        app.ClickActionButton();
        MessageBoxContent message;
        ASSERT_TRUE(app.AnswerMessageBox(message));
        EXPECT_EQ(message.text, "Successfully Disabled 'Windows Automatic Updates' on your system.");
        EXPECT_EQ(test::GetServiceStartType(), std::optional<DWORD>(SERVICE_DISABLED));
        ASSERT_TRUE(app.PressKey(VK_ESCAPE));
        ASSERT_TRUE(app.WaitForExit());
        EXPECT_EQ(app.ExitCode(), 0u) << "the program did not end normally";
    }

    test::PolicyKeyGuard m_policyGuard;
    test::UpdateServiceGuard m_serviceGuard;
};

// Runs a program of the planted folder, with that folder as its current
// folder too, and returns its exit code.
std::optional<DWORD> RunInPlantedFolder(const wchar_t* relative) {
    DWORD processId = 0;
    const KernelHandle process = StartInItsFolder(BesideThisProgram(relative), processId);
    if (!process) {
        return std::nullopt;
    }
    DWORD exitCode = 0;
    if (::WaitForSingleObject(process.Get(), static_cast<DWORD>(kUiWait.count())) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(process.Get(), &exitCode)) {
        return std::nullopt;
    }
    return exitCode;
}

// Without this the other cases would prove nothing: Wine really loads a
// winhttp.dll from the program's folder for a program that imports it.
TEST_F(DllPlantingTest, AProgramImportingWinHttpTakesThePlantedDll) {
    const WinHttpLoadOrder nativeFirst(FileNameOf(Planted().naiveProgram), kNativeFirst);
    ASSERT_TRUE(nativeFirst.IsSet());
    EXPECT_EQ(RunInPlantedFolder(Planted().naiveProgram), std::optional<DWORD>(1)) << "it did not get the planted WinHTTP";
    EXPECT_TRUE(MarkerExists());
}

// What a system DLL loads later by bare name comes from the system folder
// once the programs' start-up restriction is made.
TEST_F(DllPlantingTest, AfterTheStartUpRestrictionABareNameLoadMissesThePlant) {
    const WinHttpLoadOrder nativeFirst(FileNameOf(Planted().restrictedLoader), kNativeFirst);
    ASSERT_TRUE(nativeFirst.IsSet());
    EXPECT_EQ(RunInPlantedFolder(Planted().restrictedLoader), std::optional<DWORD>(0));
    EXPECT_FALSE(MarkerExists());
}

TEST_F(DllPlantingTest, KestravaNeverLoadsAPlantedWinHttpAndStillChecksForUpdates) {
    const WinHttpLoadOrder nativeFirst(FileNameOf(Planted().program), kNativeFirst);
    ASSERT_TRUE(nativeFirst.IsSet());
    const PlantedProgramServer server(test::PlainReply("200 OK", Document("99.0")));
    ASSERT_TRUE(server.IsReady());
    KestravaApp app({Planted().program, Planted().caption});
    ASSERT_TRUE(app.Start());

    // The system's WinHTTP did the check: the plant's would reach no server.
    const std::string notice = "New Version 99.0 is Available, Download Now";
    EXPECT_TRUE(WaitUntil([&] { return app.Text(IDC_NOTICE_LINK) == notice; }))
        << "notice link reads \"" << app.Text(IDC_NOTICE_LINK) << "\"";
    EXPECT_EQ(server.Requests().size(), 1u);
    RunDisableAndClose(app);
    EXPECT_FALSE(MarkerExists()) << "Kestrava loaded the winhttp.dll beside it";
}

// No WinHTTP at all (Wine told to load none): the check finds nothing, and
// the program works on and ends normally.
TEST_F(DllPlantingTest, WithoutWinHttpTheCheckFindsNothingAndTheProgramWorks) {
    const WinHttpLoadOrder none(FileNameOf(Planted().program), kNone);
    ASSERT_TRUE(none.IsSet());
    const PlantedProgramServer server(test::PlainReply("200 OK", Document("99.0")));
    ASSERT_TRUE(server.IsReady());
    KestravaApp app({Planted().program, Planted().caption});
    ASSERT_TRUE(app.Start());
    RunDisableAndClose(app);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(MarkerExists());
}

}  // namespace
}  // namespace kestrava::e2e
