// The version check as a person meets it: a program whose maker publishes
// another version shows the download notice in its window, and the window
// is usable while the server has not answered yet.
#include <windows.h>

#include <gtest/gtest.h>

#include "res/resource.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/kestrava_app_driver.h"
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

class VersionNoticeE2eTest : public ::testing::Test {
protected:
    test::PolicyKeyGuard m_policyGuard;
    test::UpdateServiceGuard m_serviceGuard;
};

TEST_F(VersionNoticeE2eTest, TheWindowWorksWhileTheServerIsSlowAndThenShowsTheNotice) {
    ASSERT_TRUE(test::DeletePolicyKey());
    ASSERT_TRUE(test::SetServiceStartType(SERVICE_DEMAND_START));

    Gate gate;
    test::HttpReply reply = test::PlainReply("200 OK", VersionDocument("3.1"));
    reply.holdUntil = gate.get();
    test::LoopbackHttpServer server(std::move(reply), KESTRAVA_LOOPBACK_PORT);

    KestravaApp app(kLoopbackProgram);
    ASSERT_TRUE(app.Start());

    // The program has asked, the answer is held back: the window answers the
    // user all the same, and no notice stands there yet.
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; })) << "the program never asked the server";
    ASSERT_TRUE(app.ClickToCheckState(IDC_ENABLE_RADIO, BST_CHECKED));
    EXPECT_EQ(app.Text(IDC_ACTION_BUTTON), kEnableCaption);
    EXPECT_EQ(app.Text(IDC_NOTICE_LINK), "");

    gate.Open();
    const std::string notice = "New Version 3.1 is Available, Download Now";
    EXPECT_TRUE(WaitUntil([&] { return app.Text(IDC_NOTICE_LINK) == notice; }))
        << "notice link reads \"" << app.Text(IDC_NOTICE_LINK) << "\"";
    EXPECT_TRUE(server.ReleasedByEvent());
    // Once per run.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(VersionNoticeE2eTest, ClosingTheWindowBeforeTheServerAnswersEndsTheProgram) {
    ASSERT_TRUE(test::DeletePolicyKey());
    ASSERT_TRUE(test::SetServiceStartType(SERVICE_DEMAND_START));

    Gate gate;
    test::HttpReply reply = test::PlainReply("200 OK", VersionDocument("3.1"));
    reply.holdUntil = gate.get();
    test::LoopbackHttpServer server(std::move(reply), KESTRAVA_LOOPBACK_PORT);

    KestravaApp app(kLoopbackProgram);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; })) << "the program never asked the server";

    // Escape closes the window; the check still waiting for its answer
    // neither keeps the program alive nor stops it from ending.
    ASSERT_TRUE(app.PressKey(VK_ESCAPE));
    EXPECT_TRUE(app.WaitForExit());
}

}  // namespace
}  // namespace kestrava::e2e
