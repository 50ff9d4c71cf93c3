// A picture of one shade button as the screen shows it in its normal, hover,
// pressed, focused and disabled looks, side by side, saved next to the test
// program (shade_button_looks.bmp) for a person to look at. The test itself
// checks that the five looks are drawn and that each differs from the normal
// one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "controls/shade_button.h"
#include "controls_test_support.h"
#include "resource.h"

namespace {

using kestrava::test::PlaceCursor;
using kestrava::test::PumpFor;
using kestrava::test::TestDialog;

constexpr int kWidth = 164;
constexpr int kHeight = 42;
constexpr int kGap = 8;
constexpr int kLooks = 5;

// One look as the screen shows it: 0x00RRGGBB, rows from the top.
std::vector<std::uint32_t> GrabFromScreen(HWND window) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(100);
    RECT rect{};
    ::GetWindowRect(window, &rect);
    kestrava::test::DibSection dib(kWidth, kHeight);
    kestrava::WindowDC screen(nullptr);
    kestrava::MemoryDC memory(screen.Get());
    {
        kestrava::SelectObjectGuard selection(memory.Get(), dib.Get());
        ::BitBlt(memory.Get(), 0, 0, kWidth, kHeight, screen.Get(), rect.left, rect.top, SRCCOPY);
        ::GdiFlush();
    }
    return std::vector<std::uint32_t>(dib.Bits(), dib.Bits() + kWidth * kHeight);
}

bool SaveBmp(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = -height;  // top-down
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD imageBytes = static_cast<DWORD>(pixels.size() * 4);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + imageBytes;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    bool ok = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
              std::fwrite(pixels.data(), imageBytes, 1, out) == 1;
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

size_t Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

TEST(ShadeButtonScreenshot, FiveLooksSideBySide) {
    TestDialog dialog;
    CShadeButton button;
    ASSERT_TRUE(button.SubclassWindow(dialog.Item(IDC_TEST_PUSH)));
    HWND hwnd = button.GetSafeHwnd();
    ::SetWindowPos(hwnd, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    button.SetWindowText("Enable AutoUpdate");
    button.SetTextFont("MS Shell Dlg", 12, 600);
    button.BuildShadeBitmaps();
    button.SetTextColors(RGB(0, 0, 0), RGB(255, 0, 0));
    button.SetIcon(IDI_ACTION, BS_LEFT, 0, IDI_ACTION_HOVER, 2);
    PlaceCursor(dialog.Get(), 400, 300);
    PumpFor(100);

    std::vector<std::vector<std::uint32_t>> looks;
    looks.push_back(GrabFromScreen(hwnd));  // normal
    kestrava::test::SendMouse(hwnd, WM_MOUSEMOVE, kWidth / 2, kHeight / 2);
    ASSERT_TRUE(button.IsHovering());
    looks.push_back(GrabFromScreen(hwnd));  // hover
    kestrava::test::SendMouse(hwnd, WM_LBUTTONDOWN, kWidth / 2, kHeight / 2, MK_LBUTTON);
    looks.push_back(GrabFromScreen(hwnd));  // pressed (the press takes the focus too)
    kestrava::test::SendMouse(hwnd, WM_LBUTTONUP, kWidth / 2, kHeight / 2);
    PlaceCursor(dialog.Get(), 400, 300);
    // The leave notification, however long the system takes to post it.
    for (int i = 0; i < 200 && button.IsHovering(); ++i) {
        PumpFor(10);
    }
    ASSERT_FALSE(button.IsHovering());
    ::SetFocus(hwnd);
    looks.push_back(GrabFromScreen(hwnd));  // focused
    ::SetFocus(dialog.Item(IDC_TEST_AFTER_GROUP));
    button.EnableWindow(FALSE);
    looks.push_back(GrabFromScreen(hwnd));  // disabled

    const char* names[kLooks] = {"normal", "hover", "pressed", "focused", "disabled"};
    for (int i = 1; i < kLooks; ++i) {
        EXPECT_GT(Differences(looks[i], looks[0]), 20u) << names[i] << " differs from normal";
    }

    const int sheetWidth = kLooks * kWidth + (kLooks + 1) * kGap;
    const int sheetHeight = kHeight + 2 * kGap;
    // The fourth byte is made opaque: viewers that read it as alpha would
    // otherwise show a 32-bit picture as transparent.
    std::vector<std::uint32_t> sheet(size_t(sheetWidth) * sheetHeight, 0xFFFFFFFF);
    for (int i = 0; i < kLooks; ++i) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                sheet[size_t(y + kGap) * sheetWidth + size_t(kGap + i * (kWidth + kGap) + x)] =
                    looks[size_t(i)][size_t(y) * kWidth + size_t(x)] | 0xFF000000u;
            }
        }
    }
    const std::string path = std::string(KESTRAVA_TEST_ARTEFACT_DIR) + "/shade_button_looks.bmp";
    EXPECT_TRUE(SaveBmp(path, sheetWidth, sheetHeight, sheet)) << path;
}

}  // namespace
