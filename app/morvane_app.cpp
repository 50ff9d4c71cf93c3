#include "app/morvane_app.h"

#include "app/morvane_dlg.h"
#include "app/status_view.h"

CMorvaneApp theApp;

CMorvaneApp::CMorvaneApp() : Application(kestrava::kMessageCaption) {}

BOOL CMorvaneApp::InitInstance() {
    CMorvaneDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // No message loop of our own: the process ends here. A version check
    // still running is not waited for.
    return FALSE;
}
