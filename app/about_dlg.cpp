#include "app/about_dlg.h"

#include "app/product_pages.h"
#include "shade/shade_patterns.h"

CAboutDlg::CAboutDlg()
    : kestrava::ShadedDialog(IDD, SHADE_DIAGONAL,
                             {IDC_ABOUT_HEADING, IDC_ABOUT_AUTHOR, IDC_ABOUT_WEBLINK, IDC_ABOUT_EMAIL,
                              IDC_ABOUT_RIGHTS}) {}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange() {
    BindControl(IDC_ABOUT_HEADING, m_Heading);
    BindControl(IDC_ABOUT_WEBLINK, m_WebLink);
}

BOOL CAboutDlg::OnInitDialog() {
    kestrava::ShadedDialog::OnInitDialog();

    // The link keeps the template font, underlined by the link itself.
    m_WebLink.SetLinkUrl(kestrava::kProductPageUrl);
    m_WebLink.SetLinkColor(RGB(0, 0, 102));
    m_WebLink.EnableToolTip();
    m_WebLink.SetToolTipText("Click here to get the latest version of Kestrava");
    // The box has no buttons: Enter closes it, also while the link has the
    // focus (its only tab stop); Space opens the link.
    m_WebLink.LeaveEnterToDialog();

    m_HeadingFont.Reset(kestrava::CreateDialogFont({"MS Shell Dlg", 16, FW_BOLD}));
    m_Heading.SetFont(m_HeadingFont.Get(), TRUE);
    return TRUE;
}

