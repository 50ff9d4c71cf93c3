// High contrast on the main dialog: with a high-contrast colour scheme set
// (SetSysColors) and high contrast reported on, the window shows the system
// colours only: the background strip and the button faces in the face
// colour, the links in the hot-light colour; none of the pattern's colours.
// Turned off again, the pattern is back. Pixels are read from the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/morvane_dlg.h"
#include "framework/high_contrast.h"
#include "res/resource.h"
#include "tests/app/main_dialog_runner.h"

namespace {

using kestrava::test::RunMainDialog;

// A high-contrast scheme, put back afterwards.
class SystemColoursGuard {
public:
    SystemColoursGuard() {
        for (std::size_t i = 0; i < kCount; ++i) {
            m_previous[i] = ::GetSysColor(kElements[i]);
        }
    }
    ~SystemColoursGuard() { ::SetSysColors(static_cast<int>(kCount), kElements, m_previous); }
    SystemColoursGuard(const SystemColoursGuard&) = delete;
    SystemColoursGuard& operator=(const SystemColoursGuard&) = delete;

    bool SetHighContrastScheme() const {
        const COLORREF scheme[kCount] = {RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 255, 0),
                                         RGB(255, 255, 255), RGB(128, 128, 128), RGB(192, 192, 192),
                                         RGB(255, 255, 255), RGB(0, 255, 0),     RGB(0, 0, 0)};
        return ::SetSysColors(static_cast<int>(kCount), kElements, scheme) != FALSE;
    }

private:
    static constexpr std::size_t kCount = 9;
    static constexpr int kElements[kCount] = {COLOR_BTNFACE,  COLOR_BTNTEXT,   COLOR_HOTLIGHT,
                                              COLOR_3DHILIGHT, COLOR_3DSHADOW, COLOR_3DLIGHT,
                                              COLOR_WINDOWTEXT, COLOR_GRAYTEXT, COLOR_3DDKSHADOW};
    COLORREF m_previous[kCount] = {};
};

// Reads the dialog's client area from the screen after a full repaint.
class ClientPixels {
public:
    explicit ClientPixels(HWND dialog) : m_dialog(dialog) {
        ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ::GdiFlush();
        m_dc = ::GetDC(dialog);
    }
    ~ClientPixels() { ::ReleaseDC(m_dialog, m_dc); }
    ClientPixels(const ClientPixels&) = delete;
    ClientPixels& operator=(const ClientPixels&) = delete;

    COLORREF At(int x, int y) const { return ::GetPixel(m_dc, x, y); }
    COLORREF AtControl(HWND control, int x, int y) const {
        POINT point{x, y};
        ::MapWindowPoints(control, m_dialog, &point, 1);
        return At(point.x, point.y);
    }
    // The colours of a strip of background at the left edge, below the
    // banner, where no visible control stands.
    std::set<COLORREF> StripColours(int top, int bottom) const {
        std::set<COLORREF> colours;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < 5; ++x) {
                colours.insert(At(x, y));
            }
        }
        return colours;
    }
    int CountInControl(HWND control, COLORREF colour) const {
        RECT client{};
        ::GetClientRect(control, &client);
        int count = 0;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                count += AtControl(control, x, y) == colour ? 1 : 0;
            }
        }
        return count;
    }

private:
    HWND m_dialog;
    HDC m_dc = nullptr;
};

void Announce(HWND dialog, int highContrast) {
    kestrava::SetHighContrastForTesting(highContrast);
    ::SendMessageA(dialog, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    ::UpdateWindow(dialog);
}

TEST(MainDialogHighContrast, ShowsSystemColoursOnlyAndFollowsTheSettingLive) {
    const SystemColoursGuard colours;
    RunMainDialog([&](HWND dialog) {
        ASSERT_TRUE(colours.SetHighContrastScheme());
        RECT banner{};
        ::GetWindowRect(::GetDlgItem(dialog, IDC_BANNER), &banner);
        RECT client{};
        ::GetClientRect(dialog, &client);
        const int top = banner.bottom - banner.top + 2;
        const int bottom = client.bottom - 2;
        const HWND status = ::GetDlgItem(dialog, IDC_STATUS_BUTTON);
        const HWND action = ::GetDlgItem(dialog, IDC_ACTION_BUTTON);
        const COLORREF face = ::GetSysColor(COLOR_BTNFACE);

        // Off: the pattern, in colours of its own beside the face colour.
        Announce(dialog, 0);
        std::set<COLORREF> pattern;
        {
            const ClientPixels pixels(dialog);
            pattern = pixels.StripColours(top, bottom);
            pattern.erase(face);
            EXPECT_GT(pattern.size(), 2u) << "the shaded pattern";
            EXPECT_NE(pixels.AtControl(status, 3, 3), face) << "a shaded face";
        }

        // On: face colour only; the links in the hot-light colour.
        Announce(dialog, 1);
        {
            const ClientPixels pixels(dialog);
            const std::set<COLORREF> strip = pixels.StripColours(top, bottom);
            EXPECT_EQ(strip, std::set<COLORREF>{face});
            for (const HWND button : {status, action}) {
                EXPECT_EQ(pixels.AtControl(button, 3, 3), face);
                EXPECT_EQ(pixels.AtControl(button, 5, 8), face);
            }
            EXPECT_GT(pixels.CountInControl(::GetDlgItem(dialog, IDC_HELP_LINK), ::GetSysColor(COLOR_HOTLIGHT)), 5);
            EXPECT_GT(pixels.CountInControl(::GetDlgItem(dialog, IDC_HELP_LINK), face), 5)
                << "the link stands on the face colour";
            for (const COLORREF colour : pattern) {
                EXPECT_EQ(pixels.CountInControl(status, colour), 0) << std::hex << colour;
            }
        }

        // Off again, live: the pattern is back.
        Announce(dialog, 0);
        {
            const ClientPixels pixels(dialog);
            std::set<COLORREF> strip = pixels.StripColours(top, bottom);
            strip.erase(face);
            EXPECT_GT(strip.size(), 2u);
            EXPECT_NE(pixels.AtControl(status, 3, 3), face);
        }
        kestrava::SetHighContrastForTesting(-1);
    });
}

}  // namespace
