// The About box in this process: what a person cannot read from outside, the
// heading's font and the web link's address, colours and tip, looked at
// while the box runs modally, then the box closed the way Escape closes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/about_dlg.h"
#include "controls/hyperlink_static.h"
#include "kestrava_settings.h"
#include "res/resource.h"

namespace {

// Runs `look` on the box once it is up, then closes it; returns DoModal's
// result.
INT_PTR RunAboutBox(const std::function<void(HWND)>& look) {
    static const std::function<void(HWND)>* s_look = nullptr;
    s_look = &look;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        const HWND box = ::FindWindowA("#32770", "About Kestrava");
        if (box == nullptr || ::GetWindowThreadProcessId(box, nullptr) != ::GetCurrentThreadId()) {
            return;
        }
        ::KillTimer(nullptr, id);
        (*s_look)(box);
        ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    });
    CAboutDlg about;
    const INT_PTR result = about.DoModal();
    ::KillTimer(nullptr, timer);
    return result;
}

TEST(AboutDlg, HeadingIsBold16PixelsAndLinkGoesToTheProductPage) {
    LOGFONTA heading{};
    TEXTMETRICA realised{};
    std::string url;
    COLORREF linkColor = 0;
    COLORREF hoverColor = 0;
    std::string tip;
    bool notifiesParent = true;
    const INT_PTR result = RunAboutBox([&](HWND box) {
        const auto font = reinterpret_cast<HFONT>(::SendMessageA(::GetDlgItem(box, IDC_ABOUT_HEADING), WM_GETFONT, 0, 0));
        ::GetObjectA(font, sizeof(heading), &heading);
        // What the system made of it for the screen.
        const HDC dc = ::GetDC(box);
        const HGDIOBJ previous = ::SelectObject(dc, font);
        ::GetTextMetricsA(dc, &realised);
        ::SelectObject(dc, previous);
        ::ReleaseDC(box, dc);
        const HWND linkWindow = ::GetDlgItem(box, IDC_ABOUT_WEBLINK);
        auto* link = dynamic_cast<CHyperLinkStatic*>(kestrava::Window::FromHandle(linkWindow));
        ASSERT_NE(link, nullptr) << "the web address line is no link";
        url = link->GetLinkUrl();
        linkColor = link->GetLinkColor();
        hoverColor = link->GetHoverColor();
        tip = link->GetToolTip().GetText(linkWindow, CHyperLinkStatic::kToolId);
        notifiesParent = link->NotifiesParent();
    });
    EXPECT_EQ(result, IDCANCEL);

    EXPECT_EQ(heading.lfHeight, 16);
    EXPECT_EQ(heading.lfWeight, FW_BOLD);
    EXPECT_STREQ(heading.lfFaceName, "MS Shell Dlg");
    EXPECT_EQ(realised.tmHeight, 16);
    EXPECT_EQ(realised.tmWeight, FW_BOLD);

    // The product page, not the text shown, as an address the shell opens.
    EXPECT_EQ(url, "http://" KESTRAVA_PRODUCT_PAGE);
    EXPECT_FALSE(notifiesParent);
    EXPECT_EQ(linkColor, RGB(0, 0, 102));
    EXPECT_EQ(hoverColor, RGB(255, 0, 0));
    EXPECT_EQ(tip, "Click here to get the latest version of Kestrava");
}

}  // namespace
