// Binding objects to windows, message dispatch, default processing and
// reflection, checked on real windows.
#include <gtest/gtest.h>

#include <vector>

#include "framework/window.h"

namespace {

using kestrava::Window;

// A plain top-level window to parent the controls of a test.
class HostWindow {
public:
    HostWindow() {
        m_hwnd = ::CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
    }
    ~HostWindow() {
        if (::IsWindow(m_hwnd)) {
            ::DestroyWindow(m_hwnd);
        }
    }
    HWND get() const { return m_hwnd; }
    HWND AddStatic(int id, DWORD style = SS_NOTIFY) const {
        return ::CreateWindowExA(0, "STATIC", "text", WS_CHILD | WS_VISIBLE | style, 0, 0, 50, 20, m_hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleA(nullptr),
                                 nullptr);
    }

private:
    HWND m_hwnd = nullptr;
};

// Records the messages it sees and answers WM_GETTEXTLENGTH itself.
class RecordingWindow : public Window {
public:
    std::vector<UINT> seen;
    int preSubclassCalls = 0;
    bool destroyedAfterBinding = false;

protected:
    void PreSubclassWindow() override { ++preSubclassCalls; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back(message);
        if (message == WM_GETTEXTLENGTH) {
            return 42;
        }
        return Window::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { destroyedAfterBinding = (m_hWnd == nullptr); }
};

// A control that answers its own colour and click notifications.
class SelfColouringControl : public Window {
public:
    HBRUSH brush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    int clicks = 0;

protected:
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM /*lParam*/, LRESULT& result) override {
        if (message == WM_CTLCOLORSTATIC) {
            ::SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
            result = reinterpret_cast<LRESULT>(brush);
            return true;
        }
        if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED) {
            ++clicks;
            result = 0;
            return true;
        }
        return false;
    }
};

class ParentWindow : public Window {
public:
    std::vector<UINT> commands;

protected:
    bool OnCommand(UINT id, UINT /*code*/, HWND /*control*/) override {
        commands.push_back(id);
        return true;
    }
};

TEST(WindowBinding, RoutesMessagesToTheObjectAndFallsBackToTheOriginalProcedure) {
    HostWindow host;
    HWND label = host.AddStatic(100);
    RecordingWindow object;

    ASSERT_TRUE(object.SubclassWindow(label));
    EXPECT_EQ(object.preSubclassCalls, 1);
    EXPECT_EQ(Window::FromHandle(label), &object);

    // Handled by the object.
    EXPECT_EQ(::SendMessageA(label, WM_GETTEXTLENGTH, 0, 0), 42);
    // Not handled: the static's own procedure answers through Default().
    char text[16] = {};
    EXPECT_EQ(::SendMessageA(label, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_STREQ(text, "text");
    EXPECT_EQ(object.seen.back(), static_cast<UINT>(WM_GETTEXT));

    // A second object cannot take a window that is already bound.
    RecordingWindow second;
    EXPECT_FALSE(second.SubclassWindow(label));
}

TEST(WindowBinding, EndsWhenTheWindowIsDestroyed) {
    HostWindow host;
    HWND label = host.AddStatic(100);
    RecordingWindow object;
    ASSERT_TRUE(object.SubclassWindow(label));

    ::DestroyWindow(label);
    EXPECT_EQ(object.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(object.destroyedAfterBinding);
}

TEST(WindowBinding, EndsWhenTheObjectIsDestroyedFirst) {
    HostWindow host;
    HWND label = host.AddStatic(100);
    {
        RecordingWindow object;
        ASSERT_TRUE(object.SubclassWindow(label));
    }
    EXPECT_EQ(Window::FromHandle(label), nullptr);
    // The window keeps working on its own procedure.
    EXPECT_EQ(::SendMessageA(label, WM_GETTEXTLENGTH, 0, 0), 4);
}

TEST(MessageReflection, AControlAnswersItsOwnColourAndClickNotifications) {
    HostWindow host;
    ParentWindow parent;
    ASSERT_TRUE(parent.SubclassWindow(host.get()));
    HWND link = host.AddStatic(101);
    HWND plain = host.AddStatic(102);
    SelfColouringControl control;
    ASSERT_TRUE(control.SubclassWindow(link));

    HDC dc = ::GetDC(link);
    const LRESULT brush = ::SendMessageA(host.get(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                         reinterpret_cast<LPARAM>(link));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), control.brush);
    EXPECT_EQ(::GetTextColor(dc), RGB(255, 0, 0));
    ::ReleaseDC(link, dc);

    // The reflected click is consumed by the control; a click of a control
    // without an object of its own reaches the parent's command handler.
    ::SendMessageA(host.get(), WM_COMMAND, MAKEWPARAM(101, STN_CLICKED), reinterpret_cast<LPARAM>(link));
    ::SendMessageA(host.get(), WM_COMMAND, MAKEWPARAM(102, STN_CLICKED), reinterpret_cast<LPARAM>(plain));
    EXPECT_EQ(control.clicks, 1);
    EXPECT_EQ(parent.commands, std::vector<UINT>{102});
}

}  // namespace
