/*
 * Walks from the shell's list of windows to the desktop's automation object and calls ShellExecute
 * on that, so the start is made by the desktop's process and not this one. OpenThroughDesktopShell
 * checks its input and the loaded libraries and brackets the work with COM initialisation; inside
 * it, FindDesktopDispatch makes the walk and OpenWithComReady builds the arguments and makes the
 * call. A step that fails before ShellExecute ends the attempt with false.
 */
#include "framework/desktop_shell.h"

// shellapi.h (through common/system_functions.h) names ShellExecute as a
// macro; seen first, it renames IShellDispatch2's method and its call alike.
#include <shellapi.h>

#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <string>

#include "common/com_ptr.h"
#include "common/system_functions.h"
#include "common/wide_text.h"

namespace kestrava {
namespace {

VARIANT EmptyVariant() {
    VARIANT value;
    ::ZeroMemory(&value, sizeof value);
    value.vt = VT_EMPTY;
    return value;
}

// The desktop's IShellDispatch2: the desktop window among the shell's
// windows, its top-level browser, the active view's background object, and
// that object's Application.
bool FindDesktopDispatch(ComPtr<IShellDispatch2>& shell, DWORD& desktopProcessId) {
    ComPtr<IShellWindows> windows;
    if (FAILED(Ole32().CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                      windows.ReceiveVoid()))) {
        return false;
    }
    VARIANT location = EmptyVariant();
    VARIANT root = EmptyVariant();
    // The window comes back as a 32-bit long. Window handles have only 32 significant bits, so the
    // sign-extending cast below restores the handle in a 64-bit build too.
    long desktopWindow = 0;
    ComPtr<IDispatch> desktop;
    // S_FALSE, a success code, means that no such window was found, so the result is compared with
    // S_OK instead of tested with FAILED.
    if (windows->FindWindowSW(&location, &root, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, desktop.Receive()) !=
            S_OK ||
        !desktop) {
        return false;
    }
    ::GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<LONG_PTR>(desktopWindow)), &desktopProcessId);
    ComPtr<IServiceProvider> services;
    if (FAILED(desktop->QueryInterface(IID_IServiceProvider, services.ReceiveVoid()))) {
        return false;
    }
    ComPtr<IShellBrowser> browser;
    if (FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.ReceiveVoid()))) {
        return false;
    }
    ComPtr<IShellView> view;
    if (FAILED(browser->QueryActiveShellView(view.Receive())) || !view) {
        return false;
    }
    ComPtr<IDispatch> background;
    if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.ReceiveVoid()))) {
        return false;
    }
    ComPtr<IShellFolderViewDual> folderView;
    if (FAILED(background->QueryInterface(IID_IShellFolderViewDual, folderView.ReceiveVoid()))) {
        return false;
    }
    ComPtr<IDispatch> application;
    if (FAILED(folderView->get_Application(application.Receive())) || !application) {
        return false;
    }
    return SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, shell.ReceiveVoid()));
}

// Kept apart from its caller so that the interface pointers held here go out of scope before
// CoUninitialize runs; they must not be used or released after it.
bool OpenWithComReady(const char* address, int show) {
    ComPtr<IShellDispatch2> shell;
    DWORD desktopProcessId = 0;
    if (!FindDesktopDispatch(shell, desktopProcessId)) {
        return false;
    }
    const Bstr file = MakeBstr(WidenAnsi(address).c_str());
    const Bstr verb = MakeBstr(L"open");
    if (!file || !verb) {
        return false;
    }
    VARIANT arguments = EmptyVariant();
    VARIANT folder = EmptyVariant();
    VARIANT operation = EmptyVariant();
    // The variant only borrows the string: it is not cleared here, and `verb` keeps ownership and
    // has to outlive the call.
    operation.vt = VT_BSTR;
    operation.bstrVal = verb.Get();
    VARIANT showCommand = EmptyVariant();
    showCommand.vt = VT_I4;
    showCommand.lVal = show;
    // The browser the desktop starts may bring itself to the front.
    if (desktopProcessId != 0) {
        ::AllowSetForegroundWindow(desktopProcessId);
    }
    return SUCCEEDED(shell->ShellExecute(file.Get(), arguments, folder, operation, showCommand));
}

}  // namespace

bool OpenThroughDesktopShell(const char* address, int show) {
    const Ole32Functions& ole32 = Ole32();
    const OleAut32Functions& oleAut32 = OleAut32();
    if (!ole32.AllFound() || !oleAut32.AllFound() || address == nullptr) {
        return false;
    }
    const HRESULT initialised = ole32.CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // RPC_E_CHANGED_MODE: the thread already has an apartment of the other
    // kind; the objects work from it all the same.
    if (FAILED(initialised) && initialised != RPC_E_CHANGED_MODE) {
        return false;
    }
    const bool opened = OpenWithComReady(address, show);
    // Each successful CoInitializeEx needs its own CoUninitialize, also when it gave S_FALSE
    // because the thread was initialised already. RPC_E_CHANGED_MODE is a failure code that added
    // no reference, so it must not be balanced.
    if (SUCCEEDED(initialised)) {
        ole32.CoUninitialize();
    }
    return opened;
}

}  // namespace kestrava
