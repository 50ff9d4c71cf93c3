#include "app/about_dlg.h"

#include "app/shade_background_paint.h"
#include "kestrava_settings.h"
#include "shade/shade_patterns.h"

CAboutDlg::CAboutDlg() : kestrava::Dialog(IDD) {}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange() {
    BindControl(IDC_ABOUT_HEADING, m_Heading);
    BindControl(IDC_ABOUT_WEBLINK, m_WebLink);
}

BOOL CAboutDlg::OnInitDialog() {
    kestrava::Dialog::OnInitDialog();

    // The link keeps the template font, underlined by the link itself.
    m_WebLink.SetLinkUrl(KESTRAVA_PRODUCT_PAGE);
    m_WebLink.SetLinkColor(RGB(0, 0, 102));
    m_WebLink.EnableToolTip();
    m_WebLink.SetToolTipText("Click here to get the latest version of Kestrava");

    m_HeadingFont.Reset(kestrava::CreateDialogFont(16, FW_BOLD, false, false, ANSI_CHARSET, ANTIALIASED_QUALITY,
                                                   "MS Shell Dlg"));
    m_Heading.SetFont(m_HeadingFont.Get(), TRUE);
    return TRUE;
}

void CAboutDlg::OnPaint() {
    const kestrava::PaintDC paint(m_hWnd);
    const RECT client = GetClientRect();
    m_Background.Paint(paint.Get(), SHADE_DIAGONAL, client.right - client.left, client.bottom - client.top);
}

HBRUSH CAboutDlg::OnCtlColor(HDC dc, HWND control, UINT ctlColorMessage) {
    // The link answers for its own colours through reflection first.
    const HBRUSH brush = kestrava::Window::OnCtlColor(dc, control, ctlColorMessage);
    switch (::GetDlgCtrlID(control)) {
    case IDC_ABOUT_HEADING:
    case IDC_ABOUT_AUTHOR:
    case IDC_ABOUT_WEBLINK:
    case IDC_ABOUT_EMAIL:
    case IDC_ABOUT_RIGHTS:
        ::SetBkMode(dc, TRANSPARENT);
        return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    default:
        return brush;
    }
}
