// CHyperLinkStatic on a static of the test dialog: its set-up, its colours
// through the reflected WM_CTLCOLORSTATIC, hover by mouse capture, clicks in
// both modes, and its tooltip. Mouse input is sent as messages, with the real
// cursor put at the same point first.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "common/trace.h"
#include "controls/hyperlink_static.h"
#include "controls_test_support.h"
#include "framework/dialog.h"

namespace {

using kestrava::test::PrintClient;
using kestrava::test::SendMouse;
using kestrava::test::TestDialog;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDefaultLinkColour = RGB(20, 20, 20);
constexpr COLORREF kHoverColour = RGB(255, 0, 0);

class HyperLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(dialog.Get(), nullptr);
        ASSERT_TRUE(link.SubclassWindow(dialog.Item(IDC_TEST_LINK)));
        const RECT client = link.GetClientRect();
        width = client.right;
        height = client.bottom;
    }
    void TearDown() override {
        if (::GetCapture() == link.GetSafeHwnd()) {
            ::ReleaseCapture();
        }
    }

    TestDialog dialog;
    CHyperLinkStatic link;
    int width = 0;
    int height = 0;
};

TEST_F(HyperLink, ColoursBeforeDuringAndAfterHover) {
    HWND hwnd = link.GetSafeHwnd();
    // The background stays the parent's: nothing but text is painted.
    const auto before = PrintClient(hwnd, kWhite);
    EXPECT_GT(before.Count(kDefaultLinkColour), 0);
    EXPECT_EQ(before.Count(kHoverColour), 0);
    EXPECT_GT(before.Count(kWhite), width * height / 2);

    SendMouse(hwnd, WM_MOUSEMOVE, 2, 2);
    ASSERT_TRUE(link.IsHovering());
    EXPECT_EQ(::GetCapture(), hwnd);
    const auto during = PrintClient(hwnd, kWhite);
    EXPECT_GT(during.Count(kHoverColour), 0);
    EXPECT_EQ(during.Count(kDefaultLinkColour), 0);

    SendMouse(hwnd, WM_MOUSEMOVE, width + 20, height + 20);
    EXPECT_FALSE(link.IsHovering());
    EXPECT_NE(::GetCapture(), hwnd);
    const auto after = PrintClient(hwnd, kWhite);
    EXPECT_GT(after.Count(kDefaultLinkColour), 0);
    EXPECT_EQ(after.Count(kHoverColour), 0);

    link.SetLinkColor(RGB(0, 0, 102));
    EXPECT_GT(PrintClient(hwnd, kWhite).Count(RGB(0, 0, 102)), 0);
}

TEST_F(HyperLink, SetUpUnderlinesTheTemplateFontAndAddsOneTool) {
    HWND hwnd = link.GetSafeHwnd();
    EXPECT_NE(::GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY, 0) << "the template has no SS_NOTIFY";
    ASSERT_NE(link.GetUnderlineFont(), nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageA(hwnd, WM_GETFONT, 0, 0)), link.GetUnderlineFont());
    LOGFONTA underlined{};
    LOGFONTA dialogFont{};
    ASSERT_NE(::GetObjectA(link.GetUnderlineFont(), sizeof underlined, &underlined), 0);
    ASSERT_NE(::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(dialog.Get(), WM_GETFONT, 0, 0)), sizeof dialogFont,
                           &dialogFont),
              0);
    EXPECT_TRUE(underlined.lfUnderline);
    EXPECT_EQ(underlined.lfHeight, dialogFont.lfHeight);
    EXPECT_STREQ(underlined.lfFaceName, dialogFont.lfFaceName);

    const kestrava::ToolTipCtrl& tip = link.GetToolTip();
    ASSERT_TRUE(tip);
    EXPECT_FALSE(::IsWindowVisible(tip.Get()));
    EXPECT_NE(::GetWindowLongA(tip.Get(), GWL_STYLE) & TTS_ALWAYSTIP, 0);
    ASSERT_EQ(::SendMessageA(tip.Get(), TTM_GETTOOLCOUNT, 0, 0), 1);
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    ASSERT_TRUE(::SendMessageA(tip.Get(), TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(tool.hwnd, hwnd);
    EXPECT_EQ(tool.uId, CHyperLinkStatic::kToolId);
    EXPECT_EQ(tool.rect.right, width);
    EXPECT_EQ(tool.rect.bottom, height);

    // The hand cursor, wherever the system asks.
    ::SetCursor(nullptr);
    EXPECT_TRUE(::SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_HAND));
}

TEST_F(HyperLink, RightAndBottomEdgesCountAsOutside) {
    struct EdgeCase {
        const char* name;
        int x;
        int y;
        bool stillHovering;
    };
    const EdgeCase cases[] = {
        {"top-left corner", 0, 0, true},
        {"last pixel inside", width - 1, height - 1, true},
        {"right edge", width, height / 2, false},
        {"bottom edge", width / 2, height, false},
        {"left of the link", -1, height / 2, false},
    };
    HWND hwnd = link.GetSafeHwnd();
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SendMouse(hwnd, WM_MOUSEMOVE, width / 2, height / 2);
        ASSERT_TRUE(link.IsHovering());
        SendMouse(hwnd, WM_MOUSEMOVE, c.x, c.y);
        EXPECT_EQ(link.IsHovering(), c.stillHovering);
        EXPECT_EQ(::GetCapture() == hwnd, c.stillHovering);
    }
}

// Processes started by this one (the shell's way of opening an address).
std::set<DWORD> ChildProcesses() {
    std::set<DWORD> children;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return children;
    }
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID == ::GetCurrentProcessId()) {
            children.insert(entry.th32ProcessID);
        }
    }
    ::CloseHandle(snapshot);
    return children;
}

// As a person clicks: the pointer onto the link, then the press and the
// release. The move is sent, not left to the real cursor's warp: a cursor
// already at that point (a run before this one left it there) moves
// nowhere, and Wine then sends no move at all.
void Click(HWND hwnd) {
    SendMouse(hwnd, WM_MOUSEMOVE, 3, 3);
    SendMouse(hwnd, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    SendMouse(hwnd, WM_LBUTTONUP, 3, 3);
}

TEST_F(HyperLink, NotifyModeSendsItsIdOncePerClickAndOpensNothing) {
    CHyperLinkStatic about;
    ASSERT_TRUE(about.SubclassWindow(dialog.Item(IDC_TEST_NOTIFY_LINK)));
    about.SetNotifyParent();
    about.SetLinkUrl("C:\\windows\\system32\\winver.exe");
    const std::set<DWORD> before = ChildProcesses();
    Click(about.GetSafeHwnd());
    Click(about.GetSafeHwnd());
    kestrava::test::PumpFor(500);
    ASSERT_EQ(dialog.parent.linkClicks.size(), 2u);
    EXPECT_EQ(dialog.parent.linkClicks[0], static_cast<WPARAM>(IDC_TEST_NOTIFY_LINK));
    EXPECT_EQ(dialog.parent.linkClicks[1], static_cast<WPARAM>(IDC_TEST_NOTIFY_LINK));
    // The click is the link's own: no STN_CLICKED command reaches the parent.
    EXPECT_TRUE(dialog.parent.commands.empty());
    EXPECT_EQ(ChildProcesses(), before);
}

// A batch file that leaves a mark when the shell runs it: proof that an
// address given in code is opened.
class MarkingScript {
public:
    MarkingScript() {
        char folder[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, folder);
        const std::string base = std::string(folder) + "kestrava_link_" + std::to_string(::GetCurrentProcessId());
        script = base + ".bat";
        mark = base + ".mark";
        std::remove(mark.c_str());
        std::ofstream(script) << "@echo opened> \"" << mark << "\"\r\n";
    }
    ~MarkingScript() {
        std::remove(script.c_str());
        std::remove(mark.c_str());
    }
    bool Marked() const { return ::GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::string script;
    std::string mark;
};

bool WaitFor(const MarkingScript& script, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    while (!script.Marked() && ::GetTickCount() - start < milliseconds) {
        kestrava::test::PumpFor(50);
    }
    return script.Marked();
}

// Collects the program's trace lines: OutputDebugStringA raises an
// exception that a vectored handler of the process sees first.
class TraceRecorder {
public:
    TraceRecorder() {
        s_lines.clear();
        m_handler = ::AddVectoredExceptionHandler(1, &TraceRecorder::Handler);
    }
    ~TraceRecorder() { ::RemoveVectoredExceptionHandler(m_handler); }
    int Count(const std::string& text) const {
        int count = 0;
        for (const std::string& line : s_lines) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

private:
    static LONG CALLBACK Handler(EXCEPTION_POINTERS* info) {
        const EXCEPTION_RECORD* record = info->ExceptionRecord;
        if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
            s_lines.emplace_back(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }
    static inline std::vector<std::string> s_lines;
    void* m_handler;
};

TEST_F(HyperLink, ClickOpensTheAddressGivenInCodeAndNothingWithoutOne) {
    if constexpr (!kestrava::kTraceEnabled) {
        GTEST_SKIP() << "traces are compiled out of this build";
    }
    HWND hwnd = link.GetSafeHwnd();
    // No address, then an empty one: nothing is handed to the shell, and the
    // trace says so.
    TraceRecorder trace;
    const std::set<DWORD> before = ChildProcesses();
    Click(hwnd);
    link.SetLinkUrl("");
    Click(hwnd);
    kestrava::test::PumpFor(1000);
    EXPECT_EQ(trace.Count("CHyperLinkStatic::OpenUrl - No address to open"), 2);
    EXPECT_EQ(ChildProcesses(), before);
    EXPECT_TRUE(dialog.parent.commands.empty());
    // The link still holds the capture, in the hover colour, until the
    // pointer next moves outside.
    EXPECT_EQ(::GetCapture(), hwnd);
    EXPECT_TRUE(link.IsHovering());
    SendMouse(hwnd, WM_MOUSEMOVE, width + 5, 2);
    EXPECT_FALSE(link.IsHovering());

    MarkingScript script;
    link.SetLinkUrl(script.script);
    Click(hwnd);
    EXPECT_TRUE(WaitFor(script, 20000)) << "the shell ran " << script.script;
    EXPECT_EQ(::GetCapture(), hwnd);
    EXPECT_EQ(trace.Count("No address to open"), 2) << "none for a click with an address";
}

// The modal loop offers the link its messages first; the link relays them to
// its tooltip, which then shows over the link. The pointer is moved for real
// (SetCursorPos), so the move message comes through the queue.
class LinkDialog : public kestrava::Dialog {
public:
    LinkDialog() : kestrava::Dialog(IDD_CONTROLS_TEST) {}
    bool tipShown = false;
    std::string tipText;

protected:
    void DoDataExchange() override { BindControl(IDC_TEST_LINK, m_link); }
    BOOL OnInitDialog() override {
        kestrava::Dialog::OnInitDialog();
        m_link.EnableToolTip();
        m_link.SetToolTipText("Get more help");
        ::SetTimer(m_hWnd, 1, 200, nullptr);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER && wParam == 1) {
            ::KillTimer(m_hWnd, 1);
            kestrava::test::PlaceCursor(m_link.GetSafeHwnd(), 4, 4);
            m_started = ::GetTickCount();
            ::SetTimer(m_hWnd, 2, 50, nullptr);
            return 0;
        }
        if (message == WM_TIMER && wParam == 2) {
            HWND tip = m_link.GetToolTip().Get();
            if (::IsWindowVisible(tip)) {
                tipShown = true;
                char text[64] = {};
                ::GetWindowTextA(tip, text, sizeof text);
                tipText = text;
            }
            if (tipShown || ::GetTickCount() - m_started > 5000) {
                ::KillTimer(m_hWnd, 2);
                EndDialog(IDOK);
            }
            return 0;
        }
        return kestrava::Dialog::WindowProc(message, wParam, lParam);
    }

private:
    CHyperLinkStatic m_link;
    DWORD m_started = 0;
};

TEST(HyperLinkModal, MessagesRelayedThroughTheModalLoopShowTheTip) {
    kestrava::test::PlaceCursor(::GetDesktopWindow(), 1000, 700);
    LinkDialog dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.tipShown);
    EXPECT_EQ(dialog.tipText, "Get more help");
}

TEST_F(HyperLink, TipTextSetBeforeEnablingIsDropped) {
    const kestrava::ToolTipCtrl& tip = link.GetToolTip();
    HWND hwnd = link.GetSafeHwnd();
    link.SetToolTipText("Too early");
    EXPECT_EQ(tip.GetText(hwnd, CHyperLinkStatic::kToolId), "");
    link.EnableToolTip();
    EXPECT_EQ(tip.GetText(hwnd, CHyperLinkStatic::kToolId), "") << "not brought back by enabling";
    link.SetToolTipText("Get more help");
    EXPECT_EQ(tip.GetText(hwnd, CHyperLinkStatic::kToolId), "Get more help");
}

}  // namespace
