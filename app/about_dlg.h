// The About box: name and version, emblem, author, contact and rights lines
// and a link to the product page, on the same grainy shaded background as the
// main window. Opened modally from the main dialog's system menu and from its
// "About" link; each opening builds a fresh box.
#pragma once

#include "app/shaded_dialog.h"
#include "controls/hyperlink_static.h"
#include "framework/gdi.h"
#include "framework/standard_controls.h"
#include "res/resource.h"

class CAboutDlg : public kestrava::ShadedDialog {
public:
    enum { IDD = IDD_ABOUTBOX };

    CAboutDlg();
    ~CAboutDlg() override;

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;

private:
    kestrava::Static m_Heading;
    CHyperLinkStatic m_WebLink;

    // Shown by the heading for as long as the box is open; the window is
    // gone before the object, so the font outlives its use.
    kestrava::Font m_HeadingFont;
};
