// The main dialog in this process: what a person cannot read from outside,
// the addresses, colours, tips and fonts its links and its action button
// were given, looked at while the dialog runs, then the dialog closed as
// Escape closes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/morvane_dlg.h"
#include "controls/hyperlink_static.h"
#include "controls/shade_button.h"
#include "framework/dpi.h"
#include "kestrava_settings.h"
#include "res/resource.h"
#include "tests/app/main_dialog_runner.h"

namespace {

using kestrava::test::RunMainDialog;

struct LinkSetUp {
    std::string url;
    COLORREF color = 0;
    std::string tip;
    bool notifiesParent = false;
    LOGFONTA font{};
    HFONT fontHandle = nullptr;
};

LinkSetUp ReadLink(HWND dialog, int id) {
    LinkSetUp setUp;
    const HWND window = ::GetDlgItem(dialog, id);
    auto* link = dynamic_cast<CHyperLinkStatic*>(kestrava::Window::FromHandle(window));
    if (link == nullptr) {
        ADD_FAILURE() << "control " << id << " is no link";
        return setUp;
    }
    setUp.url = link->GetLinkUrl();
    setUp.color = link->GetLinkColor();
    setUp.tip = link->GetToolTip().GetText(window, CHyperLinkStatic::kToolId);
    setUp.notifiesParent = link->NotifiesParent();
    setUp.fontHandle = reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0));
    ::GetObjectA(setUp.fontHandle, sizeof setUp.font, &setUp.font);
    return setUp;
}

::testing::AssertionResult IsDialogFont(const LOGFONTA& font, int height96, int weight) {
    const int height = kestrava::ScaleToSystemDpi(height96);
    if (font.lfHeight == height && font.lfWeight == weight && !font.lfUnderline && !font.lfItalic &&
        std::string(font.lfFaceName) == "MS Shell Dlg") {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "font \"" << font.lfFaceName << "\" height " << font.lfHeight
                                         << " weight " << font.lfWeight << " underline "
                                         << static_cast<int>(font.lfUnderline) << "; wanted height " << height
                                         << " weight " << weight << ", not underlined";
}

TEST(MorvaneDlg, LinksOpenTheirPagesWithTheirOwnFontsColoursAndTips) {
    LinkSetUp help, about, notice;
    LOGFONTA caption{};
    const INT_PTR result = RunMainDialog([&](HWND dialog) {
        help = ReadLink(dialog, IDC_HELP_LINK);
        about = ReadLink(dialog, IDC_ABOUT_LINK);
        notice = ReadLink(dialog, IDC_NOTICE_LINK);
        auto* action =
            dynamic_cast<CShadeButton*>(kestrava::Window::FromHandle(::GetDlgItem(dialog, IDC_ACTION_BUTTON)));
        ASSERT_NE(action, nullptr);
        ::GetObjectA(action->GetTextFont(), sizeof caption, &caption);
    });
    EXPECT_EQ(result, IDCANCEL);

    // The shell opens a host-form name only when it starts with "www": the
    // links hand it the page's http:// address.
    EXPECT_EQ(help.url, "http://" KESTRAVA_PRODUCT_PAGE);
    EXPECT_FALSE(help.notifiesParent);
    EXPECT_EQ(help.color, RGB(20, 20, 20));
    EXPECT_EQ(help.tip, "Get more help on using 'Kestrava'");

    EXPECT_TRUE(about.notifiesParent) << "\"About\" opens the About box, not an address";
    EXPECT_EQ(about.color, RGB(20, 20, 20));

    EXPECT_EQ(notice.url, KESTRAVA_HELP_PAGE_URL);
    EXPECT_EQ(notice.url.rfind("http://", 0), 0u);
    EXPECT_FALSE(notice.notifiesParent);
    EXPECT_EQ(notice.color, RGB(255, 255, 255));
    EXPECT_EQ(notice.tip, "Download New version of Kestrava");

    // The dialog's own fonts, given after the links made their underlined
    // ones: semibold for "Help" and "About" (one font), bold for the notice.
    EXPECT_TRUE(IsDialogFont(help.font, 12, FW_SEMIBOLD));
    EXPECT_EQ(help.fontHandle, about.fontHandle);
    EXPECT_TRUE(IsDialogFont(notice.font, 12, FW_BOLD));
    EXPECT_NE(help.fontHandle, notice.fontHandle);
    EXPECT_EQ(caption.lfHeight, kestrava::ScaleToSystemDpi(12));
    EXPECT_EQ(caption.lfWeight, FW_SEMIBOLD);
}

}  // namespace
