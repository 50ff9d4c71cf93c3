// The version check as a person meets it: a program whose maker publishes
// another version shows the download notice in its window, and the window
// is usable while the server has not answered yet.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "res/resource.h"
#include "tests/e2e/address_opening.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/kestrava_app_driver.h"
#include "tests/e2e/user_input.h"
#include "tests/support/system_state.h"
#include "loopback_http_server.h"

namespace kestrava::e2e {
namespace {

const ProgramUnderTest kLoopbackProgram{L"KestravaLoopback.exe", KESTRAVA_LOOPBACK_CAPTION};

std::string VersionDocument(const std::string& version) {
    return "<?xml version=\"1.0\"?>\n<products>\n"
           "  <product><name>Kestrava</name><version>" +
           version + "</version></product>\n</products>\n";
}

// Released on destruction, so a failing test never leaves the server holding.
class Gate {
public:
    Gate() : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() {
        Open();
        ::CloseHandle(m_event);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    HANDLE get() const { return m_event; }
    void Open() const { ::SetEvent(m_event); }

private:
    HANDLE m_event;
};

// A fresh machine, and a maker's server that has received the program's one
// request but holds its answer until the test opens the gate.
class VersionNoticeE2eTest : public ::testing::Test {
protected:
    ::testing::AssertionResult StartWithHeldAnswer(const std::string& publishedVersion) {
        if (!test::DeletePolicyKey() || !test::SetServiceStartType(SERVICE_DEMAND_START)) {
            return ::testing::AssertionFailure() << "could not prepare the machine";
        }
        test::HttpReply reply = test::PlainReply("200 OK", VersionDocument(publishedVersion));
        reply.holdUntil = m_gate.get();
        m_server.emplace(std::move(reply), static_cast<unsigned short>(KESTRAVA_LOOPBACK_PORT));
        if (auto started = m_app.Start(); !started) {
            return started;
        }
        if (!WaitUntil([&] { return m_server->Requests().size() == 1; })) {
            return ::testing::AssertionFailure() << "the program never asked the server";
        }
        return ::testing::AssertionSuccess();
    }

    test::MachineChangeGuard m_machineGuard;
    Gate m_gate;
    std::optional<test::LoopbackHttpServer> m_server;
    KestravaApp m_app{kLoopbackProgram};
};

TEST_F(VersionNoticeE2eTest, TheWindowWorksWhileTheServerIsSlowAndThenShowsTheNotice) {
    ASSERT_TRUE(StartWithHeldAnswer("3.1"));

    // The answer is held back: the window answers the user all the same, and
    // no notice stands there yet.
    ASSERT_TRUE(m_app.ClickToCheckState(IDC_ENABLE_RADIO, BST_CHECKED));
    EXPECT_EQ(m_app.Text(IDC_ACTION_BUTTON), kEnableCaption);
    EXPECT_EQ(m_app.Text(IDC_NOTICE_LINK), "");

    m_gate.Open();
    const std::string notice = "New Version 3.1 is Available, Download Now";
    EXPECT_TRUE(WaitUntil([&] { return m_app.Text(IDC_NOTICE_LINK) == notice; }))
        << "notice link reads \"" << m_app.Text(IDC_NOTICE_LINK) << "\"";
    EXPECT_TRUE(m_server->ReleasedByEvent());
    // Once per run.
    EXPECT_EQ(m_server->Requests().size(), 1u);
}

TEST_F(VersionNoticeE2eTest, TheNoticeIsOpenedByTheDesktopShellNotByTheProgram) {
    const RecordingBrowser browser;
    ASSERT_TRUE(browser.Installed());
    ASSERT_TRUE(StartWithHeldAnswer("3.1"));
    m_gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return !m_app.Text(IDC_NOTICE_LINK).empty(); }));

    ASSERT_TRUE(ClickAt(CentreOf(m_app.Control(IDC_NOTICE_LINK))));
    const std::optional<OpenedAddress> opened = browser.WaitForOpening();
    ASSERT_TRUE(opened) << "the http handler was not started";
    EXPECT_EQ(::lstrcmpiA(opened->parent.c_str(), "explorer.exe"), 0) << "started by " << opened->parent;
    EXPECT_NE(opened->commandLine.find("/kestrava.php"), std::string::npos) << opened->commandLine;
}

TEST_F(VersionNoticeE2eTest, ClosingTheWindowBeforeTheServerAnswersEndsTheProgram) {
    ASSERT_TRUE(StartWithHeldAnswer("3.1"));

    // Escape closes the window; the check still waiting for its answer
    // neither keeps the program alive nor stops it from ending.
    ASSERT_TRUE(m_app.PressKey(VK_ESCAPE));
    ASSERT_TRUE(m_app.WaitForExit());
    // Ended, and ended normally: a worker that touched the destroyed window
    // would end it with an exception code instead.
    EXPECT_TRUE(m_app.EndedNormally());
}

}  // namespace
}  // namespace kestrava::e2e
