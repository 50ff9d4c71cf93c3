// Addresses are opened as the signed-in user: the prefix's http handler is
// replaced by a recorder, and whatever Kestrava opens must be started by
// the desktop shell (explorer.exe), never by Kestrava.exe itself, which runs
// with the administrator's token.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "framework/application.h"
#include "framework/shell_open.h"

#include "res/resource.h"
#include "tests/e2e/about_box.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/message_box.h"
#include "tests/e2e/address_opening.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/user_input.h"

namespace kestrava::e2e {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

class E2eOpenAsUser : public KestravaE2eTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_browser.Installed()); }

    // Every start that the click asked for: one, by the desktop shell. The
    // first start seen shows the click's handler under way; `handled` is a
    // step the program takes only once that handler has returned (a message
    // posted behind it), after which, once no handler runs any more, the
    // record holds every start the click asked for.
    void ExpectOpenedOnceByDesktop(const char* address, const std::function<::testing::AssertionResult()>& handled) {
        ASSERT_TRUE(m_browser.WaitForOpening()) << "the http handler was not started";
        ASSERT_TRUE(handled());
        ASSERT_TRUE(m_browser.WaitUntilNoneRunning());
        const std::vector<OpenedAddress> openings = m_browser.Openings();
        for (const OpenedAddress& opened : openings) {
            EXPECT_EQ(Lower(opened.parent), "explorer.exe") << "started by " << opened.parent;
            EXPECT_NE(opened.commandLine.find(address), std::string::npos) << "opened " << opened.commandLine;
        }
        EXPECT_EQ(openings.size(), 1u) << "the click started the http handler more than once";
    }

    RecordingBrowser m_browser;
};

TEST_F(E2eOpenAsUser, HelpLinkIsOpenedByTheDesktopShell) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    ASSERT_TRUE(ClickAt(CentreOf(App().Control(IDC_HELP_LINK))));
    // The click leaves the focus where it was, off the About link.
    ExpectOpenedOnceByDesktop("/kestrava.php", [&] { return App().Focus(IDC_ABOUT_LINK); });
}

TEST_F(E2eOpenAsUser, AboutBoxLinkIsOpenedByTheDesktopShell) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    KestravaApp& app = App();
    HWND box = nullptr;
    ASSERT_TRUE(OpenAboutBoxFromLink(app, box));
    ASSERT_TRUE(ClickAt(CentreOf(::GetDlgItem(box, IDC_ABOUT_WEBLINK))));
    ExpectOpenedOnceByDesktop("/kestrava.php", [&] { return CloseAboutBox(app, box, AboutBoxClose::EscapeKey); });
}

}  // namespace
}  // namespace kestrava::e2e

namespace kestrava::e2e {
namespace {

// Without a desktop shell (hidden through the test seam), in this process:
// an elevated process shows the address for copying and starts nothing; a
// process that is not elevated opens the address itself.
// The program's application object, which gives the framework's messages
// their caption.
class NamedApplication : public Application {
public:
    explicit NamedApplication(const char* pszName) : Application(pszName) {}

protected:
    BOOL InitInstance() override { return FALSE; }
};

class OpenAsUserWithoutDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_browser.Installed());
        HideDesktopShellForTesting(true);
    }
    void TearDown() override { HideDesktopShellForTesting(false); }

    NamedApplication m_application{"Kestrava"};
    RecordingBrowser m_browser;
};

constexpr char kAddress[] = "http://www.kestrava.example/kestrava.php";
constexpr char kLaterAddress[] = "http://www.kestrava.example/later";

// Whether this process runs with a full administrator's token, asked apart
// from the token's elevation flag that the code reads: the Administrators
// group is enabled in it (a filtered token carries the group for deny only,
// and a standard user's has none).
bool RunsAsFullAdministrator() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                    0, 0, 0, &administrators)) {
        ADD_FAILURE() << "no Administrators SID: error " << ::GetLastError();
        return false;
    }
    BOOL member = FALSE;
    if (!::CheckTokenMembership(nullptr, administrators, &member)) {
        ADD_FAILURE() << "CheckTokenMembership failed: error " << ::GetLastError();
    }
    ::FreeSid(administrators);
    return member != FALSE;
}

TEST_F(OpenAsUserWithoutDesktop, ElevatedShowsTheAddressAndStartsNothing_OtherwiseOpensItItself) {
    const bool elevated = RunsAsFullAdministrator();
    RecordProperty("elevated", elevated ? "yes" : "no");
    // The message box is modal on this thread: it is read and closed from
    // another one.
    MessageBoxContent content;
    bool boxSeen = false;
    std::thread answerer([&] {
        HWND box = nullptr;
        if (WaitUntil([&] { return (box = FindMessageBox(::GetCurrentProcessId(), nullptr)) != nullptr; },
                      std::chrono::seconds(elevated ? 20 : 3))) {
            boxSeen = true;
            content = ReadMessageBox(box);
            DismissMessageBox(box);
        }
    });
    const AddressOpening result = OpenAddressAsUser(nullptr, kAddress, SW_SHOWNORMAL);
    answerer.join();

    if (elevated) {
        EXPECT_EQ(result, AddressOpening::ShownForCopying);
        ASSERT_TRUE(boxSeen);
        EXPECT_EQ(content.caption, "Kestrava");
        EXPECT_NE(content.text.find(kAddress), std::string::npos) << content.text;
        // A start of the address would have been asked for before this one
        // of the test's own, by the same means; once this one is there (the
        // first start seen may be the other) and no handler runs any more,
        // the record holds every start.
        ASSERT_TRUE(ShellOpen(kLaterAddress, SW_SHOWNORMAL));
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::vector<OpenedAddress> seen = m_browser.Openings();
                return std::any_of(seen.begin(), seen.end(), [](const OpenedAddress& opened) {
                    return opened.commandLine.find(kLaterAddress) != std::string::npos;
                });
            },
            std::chrono::seconds(30)))
            << "the test's own start did not arrive";
        ASSERT_TRUE(m_browser.WaitUntilNoneRunning());
        const std::vector<OpenedAddress> openings = m_browser.Openings();
        ASSERT_EQ(openings.size(), 1u) << "the elevated process started a browser: " << openings.front().commandLine;
        EXPECT_NE(openings.front().commandLine.find(kLaterAddress), std::string::npos);
    } else {
        EXPECT_EQ(result, AddressOpening::ByThisProcess);
        EXPECT_FALSE(boxSeen);
        const std::optional<OpenedAddress> opened = m_browser.WaitForOpening();
        ASSERT_TRUE(opened);
        EXPECT_EQ(Lower(opened->parent), "e2e_tests.exe");
    }
}

}  // namespace
}  // namespace kestrava::e2e
