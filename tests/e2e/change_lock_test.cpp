// One change at a time, seen from outside: while another process holds the
// change lock, kestravac and the window change nothing and say so; once
// the holder dies holding it, the next change goes ahead at once.
#include "tests/e2e/e2e_fixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "res/resource.h"
#include "tests/cli/kestravac_runner.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/lock_holder_process.h"
#include "tests/e2e/status_display.h"
#include "tests/e2e/user_input.h"

namespace kestrava::e2e {
namespace {

using test::KestravacRun;
using test::RunKestravac;

constexpr char kBusyText[] =
    "Another change to Automatic Updates is in progress. Nothing was changed; try again when it has finished.";
constexpr char kInterruptedText[] =
    "A previous change to Automatic Updates was interrupted before it finished; this change was made over what it "
    "left.";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// How long a change that has met the lock is watched for its end: a change
// that does not wait ends at once, which the tests' controls show the watch
// seeing.
constexpr std::chrono::seconds kWatch{5};

// kestravac run on a thread of its own, so that the test can watch it.
class KestravacInBackground {
public:
    explicit KestravacInBackground(std::function<KestravacRun()> run)
        : m_thread([this, run = std::move(run)] {
              m_run = run();
              m_finished = true;
          }) {}
    ~KestravacInBackground() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    KestravacInBackground(const KestravacInBackground&) = delete;
    KestravacInBackground& operator=(const KestravacInBackground&) = delete;

    bool Finished() const { return m_finished; }
    // Waits for the end.
    const KestravacRun& Run() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_run;
    }

private:
    KestravacRun m_run;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

class ChangeLockE2e : public KestravaE2eTest {
protected:
    // The machine as a fresh one holds it.
    static ::testing::AssertionResult Unchanged() {
        if (test::ReadPolicyValues() != test::PolicyValues{}) {
            return ::testing::AssertionFailure() << "the policy changed";
        }
        if (test::GetServiceStartType() != std::optional<DWORD>(SERVICE_DEMAND_START)) {
            return ::testing::AssertionFailure() << "the service start type changed";
        }
        return ::testing::AssertionSuccess();
    }

    LockHolderProcess m_holder;
};

TEST_F(ChangeLockE2e, KestravacGivesUpAfterItsWaitAndChangesNothing) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    ASSERT_TRUE(m_holder.Start());

    for (const char* wait : {"0", "1"}) {
        SCOPED_TRACE(::testing::Message() << "--wait " << wait);
        const auto started = std::chrono::steady_clock::now();
        const KestravacRun run = RunKestravac({"--wait", wait, "disable"});
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        RecordProperty(std::string("kestravac_wait_") + wait + "_seconds", std::to_string(seconds));
        EXPECT_EQ(run.exitCode, 5) << run;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Contains(run.Err(), "Another change to Automatic Updates is in progress")) << run;
        EXPECT_TRUE(Unchanged());
    }
    // Reading does not wait for the lock.
    const KestravacRun status = RunKestravac({"status"});
    EXPECT_EQ(status.exitCode, 0) << status;
    EXPECT_EQ(RunKestravac({"check", "--expect", "enabled"}).exitCode, 0);
}

TEST_F(ChangeLockE2e, AChangeWaitingForAHolderThatDiesGoesAheadAndSaysSo) {
    ASSERT_TRUE(Prepare(kFreshMachine));
    ASSERT_TRUE(m_holder.Start());
    // Whether kestravac has opened the lock by the time the holder dies or
    // opens it a moment later, the mutex is still there, abandoned, as it
    // is for a change that waits: the outcome cannot hang on the timing.
    ASSERT_TRUE(m_holder.KeepTheLockAlive());
    const std::optional<unsigned long> idle = m_holder.LockHandleCount();
    ASSERT_TRUE(idle) << "the lock's handles cannot be counted";
    const auto opened = [&] { return m_holder.LockHandleCount().value_or(0) > *idle; };

    // The control: a change that does not wait is seen, by the same watch,
    // to end once it has met the lock.
    {
        KestravacInBackground noWait([] { return RunKestravac({"--wait", "0", "disable"}); });
        ASSERT_TRUE(WaitUntil([&] { return opened() || noWait.Finished(); }));
        EXPECT_TRUE(WaitUntil([&] { return noWait.Finished(); }, kWatch)) << "the watch sees no end";
        EXPECT_EQ(noWait.Run().exitCode, 5) << noWait.Run();
    }

    // A change that waits has opened the lock, and goes on waiting while the
    // holder lives, changing nothing. One that gives up at once may end
    // before its open of the lock is seen: the wait ends on either.
    KestravacInBackground waiting([] { return RunKestravac({"--wait", "60", "disable"}); });
    ASSERT_TRUE(WaitUntil([&] { return opened() || waiting.Finished(); }))
        << "kestravac neither opened the change lock nor ended";
    ASSERT_FALSE(WaitUntil([&] { return waiting.Finished(); }, kWatch))
        << "kestravac did not wait for the lock: " << waiting.Run();
    ASSERT_TRUE(opened()) << "kestravac never opened the change lock";
    EXPECT_TRUE(Unchanged());
    m_holder.Kill();
    const KestravacRun& waited = waiting.Run();

    EXPECT_EQ(waited.exitCode, 0) << waited;
    EXPECT_TRUE(Contains(waited.Err(), std::string("warning: ") + kInterruptedText)) << waited;
    EXPECT_TRUE(Contains(waited.Out(), "Service start type: manual (3) -> disabled (4)\n")) << waited;
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);

    // And the lock is free again: no wait needed.
    const KestravacRun next = RunKestravac({"--wait", "0", "enable"});
    EXPECT_EQ(next.exitCode, 0) << next;
    EXPECT_EQ(next.err, "");
}

TEST_F(ChangeLockE2e, TheWindowSaysAnotherChangeIsInProgressAndLeavesEverythingAsItWas) {
    ASSERT_TRUE(PrepareAndStart(kFreshMachine));
    KestravaApp& app = App();
    ASSERT_TRUE(MovePointerTo(RestingPointOf(app.Dialog())));
    const DialogState stateBefore = app.ReadState();
    const auto statusBefore = CaptureStatusDisplay(app);
    ASSERT_TRUE(statusBefore.has_value());
    const std::string tipBefore = TipShownOver(app, app.Control(IDC_STATUS_BUTTON));
    ASSERT_EQ(tipBefore, "Current AutoUpdate Status: ENABLED");
    ASSERT_TRUE(StatusBackAtRest(app, *statusBefore));
    ASSERT_TRUE(m_holder.Start());

    app.ClickActionButton();
    MessageBoxContent message;
    ASSERT_TRUE(app.AnswerMessageBox(message));
    EXPECT_EQ(message.caption, "Kestrava");
    EXPECT_EQ(message.text, kBusyText);
    EXPECT_EQ(message.icon, MessageBoxIcon::Warning);
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(app.ReadState(), stateBefore);
    EXPECT_TRUE(StatusShownAsBefore(app, *statusBefore));
    EXPECT_EQ(TipShownOver(app, app.Control(IDC_STATUS_BUTTON)), tipBefore);

    // With the holder gone the same click goes through.
    m_holder.Kill();
    app.ClickActionButton();
    ASSERT_TRUE(app.AnswerMessageBox(message));
    EXPECT_EQ(message.icon, MessageBoxIcon::Information) << message.text;
    EXPECT_EQ(test::GetServiceStartType(), SERVICE_DISABLED);
}

}  // namespace
}  // namespace kestrava::e2e
