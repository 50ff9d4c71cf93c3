#include "app/morvane_app.h"

#include "app/morvane_dlg.h"
#include "app/status_view.h"

CMorvaneApp theApp;

CMorvaneApp::CMorvaneApp() : Application(kestrava::kMessageCaption) {}

BOOL CMorvaneApp::InitInstance() {
    // The status first, on this thread, before anything opens the display:
    // read on a thread of its own while the window was being made, the
    // service manager's connection and the making slowed each other down by
    // more than the read costs here.
    CMorvaneDlg dlg(kestrava::ReadStatusForDisplay());
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // No message loop of our own: the process ends here. A version check
    // still running is not waited for.
    return FALSE;
}
