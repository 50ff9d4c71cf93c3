// The main dialog's look: system menu items, icons, link fonts, the generated
// background, transparent labels, the banner that follows the window's
// width, and the minimised-window icon.
#include "app/morvane_dlg.h"

#include <utility>

#include "app/about_dlg.h"
#include "app/settings_dlg.h"
#include "app/banner_picture.h"
#include "app/product_pages.h"
#include "common/trace.h"
#include "framework/application.h"
#include "framework/dpi.h"
#include "framework/fit_to_text.h"

namespace {

constexpr UINT kBannerFitFlags = SWP_NOZORDER | SWP_NOMOVE | SWP_SHOWWINDOW;

// From 150 % up the banner drawn at twice the size is the sharper source.
constexpr int kLargeBannerDpi = 144;
// The right end of the content (the rule above the buttons, in template 102:
// x 10, width 322), in dialog units; beyond it lies the frame's shaded band.
constexpr LONG kContentRightDlu = 332;

constexpr kestrava::DialogFontSpec kLinkFont{"MS Shell Dlg", 12, FW_SEMIBOLD};
constexpr kestrava::DialogFontSpec kNoticeFont{"MS Shell Dlg", 12, FW_BOLD};

}  // namespace

// --- Initialisation steps ---------------------------------------------------

void CMorvaneDlg::AddSystemMenuItems() {
    const HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
    if (systemMenu == nullptr) {
        return;
    }
    // After a separator: "Update settings...", then "About Kestrava..." last.
    bool bSeparated = false;
    for (const auto& [stringId, command] : {std::pair<UINT, UINT>{IDS_SETTINGS, ID_SYSMENU_SETTINGS},
                                            std::pair<UINT, UINT>{IDS_ABOUTBOX, ID_SYSMENU_ABOUT}}) {
        char text[256] = {};
        if (::LoadStringA(kestrava::Application::ResourceInstance(), stringId, text, sizeof(text)) <= 0) {
            continue;
        }
        if (!bSeparated) {
            ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
            bSeparated = true;
        }
        ::AppendMenuA(systemMenu, MF_STRING, command, text);
    }
}

void CMorvaneDlg::SetWindowIcons() {
    // One handle for both sizes; the system scales it for the small one.
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hAppIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hAppIcon));
}

void CMorvaneDlg::SetUpLinks() {
    // Given after the links were bound, so these fonts replace the
    // underlined font the links make for themselves.
    m_LinkFont.Reset(kestrava::CreateDialogFont(kLinkFont));
    m_HelpLink.SetFont(m_LinkFont.Get(), TRUE);
    m_AboutLink.SetFont(m_LinkFont.Get(), TRUE);
    m_SettingsLink.SetFont(m_LinkFont.Get(), TRUE);

    // "About" opens the About box and "Settings" the "Update settings"
    // dialog, through OnLinkClicked.
    m_AboutLink.SetNotifyParent();
    m_SettingsLink.SetNotifyParent();
    m_SettingsLink.EnableToolTip();
    m_SettingsLink.SetToolTipText("Pause updates, defer them, keep drivers out or stay on a release");

    m_HelpLink.SetLinkUrl(kestrava::kProductPageUrl);
    m_HelpLink.EnableToolTip();
    m_HelpLink.SetToolTipText("Get more help on using 'Kestrava'");

    m_NoticeFont.Reset(kestrava::CreateDialogFont(kNoticeFont));
    m_NoticeLink.SetFont(m_NoticeFont.Get(), TRUE);

    // The notice stays empty until the version check finds a new version.
    m_NoticeLink.SetLinkUrl(kestrava::kHelpPageUrl);
    m_NoticeLink.EnableToolTip();
    m_NoticeLink.SetLinkColor(RGB(255, 255, 255));
    m_NoticeLink.SetToolTipText("Download New version of Kestrava");
}

void CMorvaneDlg::SetUpShadeButtons() {
    using kestrava::kShadeButtonHoverTextColor;
    using kestrava::kShadeButtonTextColor;

    m_ActionButton.SetTextFont("MS Shell Dlg", 12, FW_SEMIBOLD, FALSE, FALSE);
    m_ActionButton.SetToolTipText("Enable Automatic Updates on your System", "");
    m_ActionButton.BuildShadeBitmaps();
    m_ActionButton.SetTextColors(kShadeButtonTextColor, kShadeButtonHoverTextColor);
    // No disabled icon: a disabled action button greys its normal icon.
    m_ActionButton.SetIcon(IDI_ACTION, BS_LEFT, 0, IDI_ACTION_HOVER, 2);

    // Until the status is known; showing the status sets the tip and, only
    // then, the icons (loading them here as well would load two twice).
    m_StatusButton.SetToolTipText("Current AutoUpdate Status", "");
    m_StatusButton.BuildShadeBitmaps();
    m_StatusButton.SetTextColors(kShadeButtonTextColor, kShadeButtonHoverTextColor);

    m_HelpButton.SetToolTipText("Get more help on Disabling Automatic Updates on your system", "");
    m_HelpButton.BuildShadeBitmaps();
    m_HelpButton.SetTextColors(kShadeButtonTextColor, kShadeButtonHoverTextColor);
    m_HelpButton.SetIcon(IDI_HELP, BS_CENTER, IDI_HELP, IDI_HELP_HOVER, 4);

    // The close button (1024) stays a plain shade button: no looks, icon or tip.

    // Not a shade button, but set up with them: at some scales the check
    // box's long text is wider than its template place, at others narrower.
    // Its plain face stays inside the content, which ends with the rule
    // above the buttons; right of that lies the frame's shaded band.
    // The rule has no id of its own: its right end is taken from the
    // template's place for it (x 10, width 322 dialog units).
    RECT rule = {0, 0, kContentRightDlu, 0};
    ::MapDialogRect(m_hWnd, &rule);
    kestrava::FitCheckBoxToText(m_NoRestartCheck.GetSafeHwnd(), rule.right);
}

void CMorvaneDlg::FitBannerToWidth() {
    if (kestrava::SystemDpi() >= kLargeBannerDpi) {
        UseLargeBanner();
    }
    // The picture control has sized itself to its bitmap: that is the ratio
    // to keep.
    const RECT banner = m_Banner.GetClientRect();
    m_nBannerWidth = static_cast<std::uint32_t>(banner.right - banner.left);
    m_nBannerHeight = static_cast<std::uint32_t>(banner.bottom - banner.top);
    KTRACE("%s ******* image width & height %d-%d", "CMorvaneDlg::OnInitDialog", static_cast<int>(m_nBannerWidth),
           static_cast<int>(m_nBannerHeight));

    m_bInitialized = TRUE;

    const RECT client = GetClientRect();
    const int width = client.right - client.left;
    KTRACE("%s *******First Time *****  Dialog width  %d", "CMorvaneDlg::OnInitDialog", width);
    ResizeControls(width, client.bottom - client.top);
}

// --- Banner -------------------------------------------------------------------

void CMorvaneDlg::UseLargeBanner() {
    m_LargeBanner.Reset(static_cast<HBITMAP>(::LoadImageA(kestrava::Application::ResourceInstance(),
                                                          MAKEINTRESOURCEA(IDB_BANNER_LARGE), IMAGE_BITMAP, 0, 0,
                                                          LR_CREATEDIBSECTION)));
    if (!m_LargeBanner) {
        return;
    }
    // The picture control sizes itself to the new picture, as it did to the
    // template's: that size gives the ratio to keep.
    m_hTemplateBanner = reinterpret_cast<HBITMAP>(
        m_Banner.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_LargeBanner.Get())));
}

void CMorvaneDlg::ShowBannerPicture(int width, int height) {
    BITMAP large{};
    ::GetObjectA(m_LargeBanner.Get(), sizeof large, &large);
    HBITMAP shown = m_LargeBanner.Get();
    kestrava::Bitmap fitted;
    // Within a pixel of its own width the picture is shown as drawn.
    if (width < large.bmWidth - 1 || width > large.bmWidth + 1) {
        fitted.Reset(kestrava::ResizedBannerPicture(m_LargeBanner.Get(), width, height));
        if (fitted) {
            shown = fitted.Get();
        }
    }
    m_Banner.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
    // The control no longer shows the previous fitted picture.
    m_FittedBanner = std::move(fitted);
}

void CMorvaneDlg::ResizeControls(int cx, int /*cy*/) {
    // A banner without a picture has no ratio to keep.
    if (m_nBannerWidth == 0) {
        return;
    }
    const auto width = static_cast<std::uint32_t>(cx);
    const std::uint32_t height = (m_nBannerHeight * width) / m_nBannerWidth;
    KTRACE("%s *******  New image width & height %d-%d, Showing BIG window ", "CMorvaneDlg::ResizeControls",
           static_cast<int>(width), static_cast<int>(height));
    if (m_LargeBanner) {
        ShowBannerPicture(static_cast<int>(width), static_cast<int>(height));
    }
    ::SetWindowPos(m_Banner.GetSafeHwnd(), nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                   kBannerFitFlags);
}

void CMorvaneDlg::OnSize(UINT nType, int cx, int cy) {
    Default();
    KTRACE("%s *******type=%d  DIALOG width & height %d-%d", "CMorvaneDlg::OnSize", static_cast<int>(nType), cx, cy);
    if (!m_bInitialized) {
        KTRACE("%s ******* Dialog is NOT YET INITIALIZED, So RETURNING now ********** ", "CMorvaneDlg::OnSize");
        return;
    }
    if (nType != SIZE_RESTORED && nType != SIZE_MAXIMIZED) {
        return;
    }
    KTRACE("%s ******* Dialog is either maximized or restored", "CMorvaneDlg::OnSize");
    m_bResizing = TRUE;
    ResizeControls(cx, cy);
    m_bResizing = FALSE;
    // Everything is painted by OnPaint; erasing first would only flicker.
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
}

// --- Painting -----------------------------------------------------------------

void CMorvaneDlg::OnPaint() {
    const kestrava::PaintDC paint(m_hWnd);
    if (m_bResizing) {
        return;
    }
    const RECT client = GetClientRect();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;

    if (::IsIconic(m_hWnd)) {
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.Get()), 0);
        const int x = (width - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (height - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(paint.Get(), x, y, m_hAppIcon);
        return;
    }
    PaintBackground(paint.Get(), width, height);
}

BOOL CMorvaneDlg::OnEraseBkgnd(HDC /*dc*/) {
    // OnPaint covers the whole client area.
    return TRUE;
}

HCURSOR CMorvaneDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hAppIcon);
}

// --- About box and "Update settings" ------------------------------------------------------------------

void CMorvaneDlg::OnSysCommand(UINT nID, LPARAM /*lParam*/) {
    if ((nID & 0xFFF0) == ID_SYSMENU_ABOUT) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    if ((nID & 0xFFF0) == ID_SYSMENU_SETTINGS) {
        OpenSettings();
        return;
    }
    Default();
}

LRESULT CMorvaneDlg::OnLinkClicked(WPARAM wParam, LPARAM /*lParam*/) {
    if (wParam == IDC_ABOUT_LINK) {
        CAboutDlg about;
        about.DoModal();
    } else if (wParam == IDC_SETTINGS_LINK) {
        OpenSettings();
    }
    return 0;
}

void CMorvaneDlg::OpenSettings() {
    CSettingsDlg settings;
    settings.DoModal();
}
