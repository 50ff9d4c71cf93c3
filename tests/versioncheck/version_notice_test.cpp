// The hand-over of the notice from the worker to the dialog: a hidden test
// window stands in for the dialog (notice link 1012 as a child static), and
// the worker fetches from a loopback server that answers only when told to.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "loopback_http_server.h"
#include "loopback_version_server.h"
#include "common/win32_handles.h"
#include "res/resource.h"
#include "versioncheck/version_checker.h"
#include "versioncheck/version_notice.h"

namespace kestrava {
namespace {

using test::HttpReply;
using test::LoopbackHttpServer;
using test::LoopbackVersionServer;

// Hang guard only: a healthy run never waits this long.
constexpr ULONGLONG kHangGuardMs = 60000;

// A manual-reset event that starts unset: once set it stays set, so IsSet, which polls with a zero
// wait, can look without consuming the signal that PumpUntil waits for.
class Event {
public:
    Event() : m_hEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    HANDLE get() const { return m_hEvent.Get(); }
    void Set() const { SetEvent(m_hEvent.Get()); }
    bool IsSet() const { return WaitForSingleObject(m_hEvent.Get(), 0) == WAIT_OBJECT_0; }

private:
    KernelHandle m_hEvent;
};

// What the stand-in dialog does with the channel, as the main dialog will.
struct DialogState {
    std::shared_ptr<VersionNoticeChannel> channel;
    int noticeMessages = 0;
    DWORD handlerThread = 0;
};

// The state pointer comes in through lpCreateParams at WM_NCCREATE and sits in GWLP_USERDATA from
// then on. Messages that arrive earlier find a null state and go straight to DefWindowProcW. The
// DialogState must exist before the window and outlive it.
LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (state != nullptr) {
        if (message == WM_VERSION_NOTICE) {
            ++state->noticeMessages;
            state->handlerThread = GetCurrentThreadId();
            const std::string notice = state->channel->TakeNotice();
            if (!notice.empty()) {
                SetDlgItemTextA(window, IDC_NOTICE_LINK, notice.c_str());
            }
            return 0;
        }
        if (message == WM_DESTROY && state->channel != nullptr) {
            // Dropping this reference alone would not silence the worker, which holds one of its
            // own, so the channel is revoked first.
            state->channel->Revoke();
            state->channel.reset();  // the dialog object goes away with its window
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct WindowDestroyer {
    void operator()(HWND window) const {
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
    }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

UniqueWindow CreateStandInDialog(DialogState& state) {
    // The function-local static registers the class once per process; a second RegisterClassW with
    // the same name would fail, and every test case creates its own window.
    static const ATOM windowClass = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DialogProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KestravaNoticeTestDialog";
        return RegisterClassW(&wc);
    }();
    if (windowClass == 0) {
        return nullptr;
    }
    UniqueWindow dialog(CreateWindowExW(0, L"KestravaNoticeTestDialog", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), &state));
    if (dialog != nullptr) {
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 6, 53, 189, 10, dialog.get(),
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_NOTICE_LINK)), GetModuleHandleW(nullptr),
                        nullptr);
    }
    return dialog;
}

std::string LinkText(HWND dialog) {
    char text[1024] = "";
    GetDlgItemTextA(dialog, IDC_NOTICE_LINK, text, sizeof text);
    return text;
}

void PumpPending() {
    MSG msg;
    // The null window filter takes messages for every window of this thread. Notices are posted,
    // so DialogProc sees them only when this loop dispatches them.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Runs the message loop until the event is set.
::testing::AssertionResult PumpUntil(const Event& event) {
    const ULONGLONG deadline = GetTickCount64() + kHangGuardMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        // Leaving here once the deadline is reached keeps deadline - now above zero, so the
        // unsigned subtraction cannot wrap and the wait is at most 60000 ms.
        if (now >= deadline) {
            return ::testing::AssertionFailure() << "gave up waiting (hang guard)";
        }
        const HANDLE handle = event.get();
        const DWORD woken =
            MsgWaitForMultipleObjects(1, &handle, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            // The wait can report the event while messages are still queued, so a notice posted
            // just before the worker finished is dispatched here, before the caller counts.
            PumpPending();
            return ::testing::AssertionSuccess();
        }
        PumpPending();
    }
}

// The worker's own reference to the channel. `released` is set when the
// worker drops it, which it does as the last thing before its thread ends.
// The probe keeps its own handle, so a worker outliving a failed test is safe.
std::shared_ptr<VersionNoticeChannel> WorkerReference(const std::shared_ptr<VersionNoticeChannel>& channel,
                                                      const Event& released) {
    struct Probe {
        std::shared_ptr<VersionNoticeChannel> channel;
        HANDLE released;
        ~Probe() {
            SetEvent(released);
            CloseHandle(released);
        }
    };
    HANDLE own = nullptr;
    DuplicateHandle(GetCurrentProcess(), released.get(), GetCurrentProcess(), &own, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    const std::shared_ptr<Probe> probe(new Probe{channel, own});
    // The aliasing constructor points at the channel but shares ownership of the probe: callers
    // use it like a normal channel pointer, and its last release destroys the probe and sets the
    // event.
    return std::shared_ptr<VersionNoticeChannel>(probe, channel.get());
}

std::string VersionDocument(const std::string& version) {
    return "<products><product><name>Kestrava</name><version>" + version + "</version></product></products>";
}

enum class BeforeTheAnswer { kNothing, kChannelRevoked, kDialogDestroyed };

struct NoticeCase {
    const char* name;
    const char* publishedVersion;
    BeforeTheAnswer beforeTheAnswer;
    const char* notice;  // nullptr: none may arrive
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.name;
}

// The last two rows publish 3.1 just like the first, so a missing notice there comes from the
// revoked channel or the closed window and not from the version. In the second row 3.0 equals the
// current version.
const NoticeCase kNoticeCases[] = {
    {"NewVersionReachesTheLink", "3.1", BeforeTheAnswer::kNothing, "New Version 3.1 is Available, Download Now"},
    {"SameVersionLeavesTheLinkEmpty", "3.0", BeforeTheAnswer::kNothing, nullptr},
    {"RevokedChannelPostsNothing", "3.1", BeforeTheAnswer::kChannelRevoked, nullptr},
    {"ClosedDialogIsLeftAlone", "3.1", BeforeTheAnswer::kDialogDestroyed, nullptr},
};

class VersionNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

// Each case holds the server's answer back, starts the check, changes the receiving side if the
// row says so, and only then releases the answer. Declaration order matters: the events outlive
// the server that waits on one of them, and state outlives dialog, whose WM_DESTROY handler still
// uses it.
TEST_P(VersionNoticeTest, WorkerHandsTheNoticeOnlyToAnOpenDialog) {
    const NoticeCase& c = GetParam();
    Event releaseAnswer;
    Event workerDone;
    HttpReply reply = test::PlainReply("200 OK", VersionDocument(c.publishedVersion));
    reply.holdUntil = releaseAnswer.get();
    LoopbackHttpServer server(reply);

    DialogState state;
    state.channel = std::make_shared<VersionNoticeChannel>();
    UniqueWindow dialog = CreateStandInDialog(state);
    ASSERT_NE(dialog, nullptr);
    state.channel->Open(dialog.get(), WM_VERSION_NOTICE);

    // Returns at once although the server has not answered yet.
    ASSERT_TRUE(StartVersionCheck(WorkerReference(state.channel, workerDone), LoopbackVersionServer(server.Port())));
    EXPECT_FALSE(workerDone.IsSet());

    switch (c.beforeTheAnswer) {
        case BeforeTheAnswer::kNothing:
            break;
        case BeforeTheAnswer::kChannelRevoked:
            state.channel->Revoke();
            break;
        case BeforeTheAnswer::kDialogDestroyed:
            // DestroyWindow runs the WM_DESTROY branch of DialogProc before it returns, so the
            // channel is already revoked and state.channel empty on the next line.
            dialog.reset();
            EXPECT_EQ(state.channel, nullptr);
            break;
    }
    releaseAnswer.Set();
    // The worker drops its reference last, so after this wait no further notice can be posted and
    // the counts below are final.
    ASSERT_TRUE(PumpUntil(workerDone));

    EXPECT_TRUE(server.ReleasedByEvent()) << "the server gave up: starting the check waited for it";
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(state.noticeMessages, c.notice != nullptr ? 1 : 0);
    if (c.notice != nullptr) {
        EXPECT_EQ(state.handlerThread, GetCurrentThreadId());
    }
    // A revoked channel leaves the window open, so its link is checked to be still empty; a
    // destroyed dialog has no link to read.
    if (dialog != nullptr) {
        EXPECT_EQ(LinkText(dialog.get()), c.notice != nullptr ? c.notice : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, VersionNoticeTest, ::testing::ValuesIn(kNoticeCases),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Removes one notice without dispatching it. DialogProc would otherwise handle it through
// state.channel, which is null in the test below.
bool TakeQueuedNotice(HWND window) {
    MSG msg;
    return PeekMessageW(&msg, window, WM_VERSION_NOTICE, WM_VERSION_NOTICE, PM_REMOVE) != FALSE;
}

TEST(VersionNoticeChannel, DeliversOnlyWhileOpen) {
    DialogState state;
    UniqueWindow window = CreateStandInDialog(state);
    ASSERT_NE(window, nullptr);
    VersionNoticeChannel channel;

    EXPECT_FALSE(channel.Deliver("before open"));
    EXPECT_EQ(channel.TakeNotice(), "");

    // The message number is left to its default argument, which has to be WM_VERSION_NOTICE for
    // TakeQueuedNotice to find the message.
    channel.Open(window.get());
    EXPECT_TRUE(channel.Deliver("first"));
    EXPECT_TRUE(TakeQueuedNotice(window.get()));
    EXPECT_EQ(channel.TakeNotice(), "first");
    EXPECT_EQ(channel.TakeNotice(), "") << "a notice is taken once";

    EXPECT_TRUE(channel.Deliver("pending at revoke"));
    channel.Revoke();
    EXPECT_EQ(channel.TakeNotice(), "") << "revoking drops a pending notice";
    EXPECT_FALSE(channel.Deliver("after revoke"));
    // Revoke drops the stored text but does not recall the message already in the queue, so a
    // dialog can receive a notice message and find nothing to take.
    EXPECT_TRUE(TakeQueuedNotice(window.get())) << "the message posted before the revoke";
    EXPECT_FALSE(TakeQueuedNotice(window.get())) << "nothing posted after the revoke";
    EXPECT_EQ(LinkText(window.get()), "");
}

}  // namespace
}  // namespace kestrava
