// The control tests' fixture: the test dialog on the screen, its parent
// object recording what reaches it, mouse input sent as messages with the
// real cursor put at the same place, and pictures of a control read back
// through WM_PRINTCLIENT.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "controls/hyperlink_static.h"
#include "controls_test_ids.h"
#include "dib_section.h"
#include "framework/window.h"
#include "shade/palette_bitmap.h"

namespace kestrava::test {

inline void PumpMessages() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

// Pumps for a while, so that timers and posted messages get their turn.
inline void PumpFor(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    do {
        PumpMessages();
        ::Sleep(10);
    } while (::GetTickCount() - start < milliseconds);
    PumpMessages();
}

// Pumps until `done` holds, or for at most `limitMs`; says whether it held.
// For what a posted message or a timer brings about: the wait ends as soon
// as it is there, and the limit only bounds a failure.
template <typename Condition>
bool PumpUntil(Condition done, DWORD limitMs = 5000) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        PumpMessages();
        if (done()) {
            return true;
        }
        if (::GetTickCount() - start >= limitMs) {
            return false;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The dialog's object: reflection to the controls' objects, and a record of
// the notifications that reach the dialog itself.
class RecordingParent : public Window {
public:
    struct Command {
        UINT id;
        UINT code;
        int checkAtNotification;  // BM_GETCHECK of the control when it was told
    };
    std::vector<Command> commands;
    std::vector<WPARAM> linkClicks;
    // The dialog's answer to WM_QUERYUISTATE (Wine keeps no UI state).
    LRESULT uiState = 0;

    int Clicks(UINT id) const {
        int count = 0;
        for (const Command& command : commands) {
            count += (command.id == id && command.code == BN_CLICKED) ? 1 : 0;
        }
        return count;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LINK_CLICKED) {
            linkClicks.push_back(wParam);
            return 0;
        }
        if (message == WM_QUERYUISTATE) {
            return uiState;
        }
        return Window::WindowProc(message, wParam, lParam);
    }
    bool OnCommand(UINT id, UINT code, HWND control) override {
        const int check = control != nullptr ? static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0)) : -1;
        commands.push_back({id, code, check});
        return false;
    }
};

// The test template's dialog, shown at a fixed place on the screen.
class TestDialog {
public:
    TestDialog() {
        m_hwnd = ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONTROLS_TEST), nullptr,
                                      &TestDialog::Proc, 0);
        parent.SubclassWindow(m_hwnd);
        ::SetWindowPos(m_hwnd, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        ::SetForegroundWindow(m_hwnd);
        ::SetFocus(Item(IDC_TEST_AFTER_GROUP));
        PumpMessages();
    }
    ~TestDialog() {
        if (::IsWindow(m_hwnd)) {
            ::DestroyWindow(m_hwnd);
        }
        PumpMessages();
    }
    TestDialog(const TestDialog&) = delete;
    TestDialog& operator=(const TestDialog&) = delete;

    HWND Get() const { return m_hwnd; }
    HWND Item(int id) const { return ::GetDlgItem(m_hwnd, id); }

    RecordingParent parent;

private:
    static INT_PTR CALLBACK Proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
    HWND m_hwnd = nullptr;
};

inline LPARAM PointParam(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y)));
}

// Mouse input is sent as messages to the control, with the real cursor put
// at the same screen point first (hover tracking and the press checks ask the
// system where the pointer is). Moving the cursor makes the system queue a
// mouse move of its own, as a real move would; a cursor already in place is
// left alone, so that a click adds no move.
inline void PlaceCursor(HWND control, int x, int y) {
    POINT screen{x, y};
    ::ClientToScreen(control, &screen);
    POINT now{};
    if (!::GetCursorPos(&now) || now.x != screen.x || now.y != screen.y) {
        ::SetCursorPos(screen.x, screen.y);
    }
}

inline void SendMouse(HWND control, UINT message, int x, int y, WPARAM keys = 0) {
    PlaceCursor(control, x, y);
    ::SendMessageA(control, message, keys, PointParam(x, y));
    PumpMessages();
}

// A control's pixels as WM_PRINTCLIENT paints them into a 32-bit DIB that
// was first filled with `background`.
class Picture {
public:
    Picture(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height)) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    COLORREF At(int x, int y) const {
        const std::uint32_t p = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(COLORREF colour) const {
        int count = 0;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                count += At(x, y) == colour ? 1 : 0;
            }
        }
        return count;
    }
    bool SameArea(const Picture& other, const RECT& area) const {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (At(x, y) != other.At(x, y)) return false;
            }
        }
        return true;
    }
    std::vector<std::uint32_t>& Pixels() { return m_pixels; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};

inline Picture PrintClient(HWND control, COLORREF background = RGB(255, 0, 255)) {
    RECT client{};
    ::GetClientRect(control, &client);
    Picture picture(client.right, client.bottom);
    DibSection dib(client.right, client.bottom);
    MemoryDC dc(nullptr);
    {
        SelectObjectGuard selection(dc.Get(), dib.Get());
        kestrava::GdiObject<HBRUSH> brush(::CreateSolidBrush(background));
        ::FillRect(dc.Get(), &client, brush.Get());
        ::SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
        ::GdiFlush();
    }
    std::copy(dib.Bits(), dib.Bits() + picture.Pixels().size(), picture.Pixels().begin());
    return picture;
}

// The colour a palette bitmap gives the picture point (x, y), y from the top.
inline COLORREF BitmapColour(const CPaletteBitmap& bitmap, int x, int y) {
    const int row = bitmap.GetHeight() - 1 - y;
    const std::uint8_t index = bitmap.GetBits()[size_t(row) * size_t(bitmap.GetRowBytes()) + size_t(x)];
    const std::uint8_t* entry = bitmap.GetBlock() + bitmap.GetHeader().biSize + 4u * index;
    return RGB(entry[2], entry[1], entry[0]);
}

}  // namespace kestrava::test
