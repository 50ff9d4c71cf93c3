// The window and the command line on one machine: each reads the status the
// other has just written, and both write the same values for the same
// choice.
#include "tests/e2e/e2e_fixture.h"

#include "res/resource.h"
#include "tests/cli/kestravac_runner.h"

namespace kestrava::e2e {
namespace {

using test::KestravacRun;
using test::RunKestravac;

// Escape on a control that surely has the focus (after a message box it
// may not have come back yet).
::testing::AssertionResult Close(KestravaApp& window) {
    if (auto focused = window.Focus(IDC_ACTION_BUTTON); !focused) {
        return focused;
    }
    if (auto pressed = window.PressKey(VK_ESCAPE); !pressed) {
        return pressed;
    }
    if (auto ended = window.WaitForExit(); !ended) {
        return ended;
    }
    return window.EndedNormally();
}

// The window offers the opposite of the status it reads at start-up.
::testing::AssertionResult WindowReadsStatus(bool on) {
    KestravaApp window;
    if (auto started = window.Start(); !started) {
        return started;
    }
    const DialogState state = window.ReadState();
    if (!(state == Offering(!on))) {
        return ::testing::AssertionFailure() << "the window shows " << state << ", expected the status "
                                             << (on ? "ENABLED" : "DISABLED");
    }
    return Close(window);
}

::testing::AssertionResult CommandLineReadsStatus(bool on) {
    const KestravacRun check = RunKestravac({"check", "--expect", on ? "enabled" : "disabled"});
    if (check.exitCode != 0) {
        return ::testing::AssertionFailure() << "kestravac check: " << check;
    }
    return ::testing::AssertionSuccess();
}

class WindowAndCommandLine : public KestravaE2eTest {};

TEST_F(WindowAndCommandLine, ReadTheSameStatusAfterEachOthersWrites) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    ASSERT_TRUE(CommandLineReadsStatus(true));

    // The window disables (its check box ticked, as it starts)...
    KestravaApp& app = App();
    ASSERT_TRUE(app.ClickToCheckState(IDC_DISABLE_RADIO, BST_CHECKED));
    app.ClickActionButton();
    MessageBoxContent message;
    ASSERT_TRUE(app.AnswerMessageBox(message));
    const test::PolicyValues windowDisabled = test::ReadPolicyValues();
    ASSERT_TRUE(CommandLineReadsStatus(false));
    ASSERT_TRUE(Close(app));

    // ...the command line enables, the window reads it...
    KestravacRun run = RunKestravac({"enable"});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(WindowReadsStatus(true));

    // ...and disables with the very values the window wrote...
    run = RunKestravac({"disable"});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(test::ReadPolicyValues(), windowDisabled);
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);
    EXPECT_TRUE(WindowReadsStatus(false));

    // ...and goes back to Windows' defaults, which read as on.
    run = RunKestravac({"defaults"});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(WindowReadsStatus(true));
}

}  // namespace
}  // namespace kestrava::e2e
