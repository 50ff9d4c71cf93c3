#include "framework/desktop_shell.h"

#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <string>

#include "common/proc_address.h"
#include "framework/system_library.h"

namespace kestrava {
namespace {

struct ComFunctions {
    decltype(&::CoInitializeEx) coInitializeEx = nullptr;
    decltype(&::CoUninitialize) coUninitialize = nullptr;
    decltype(&::CoCreateInstance) coCreateInstance = nullptr;
    decltype(&::SysAllocString) sysAllocString = nullptr;
    decltype(&::SysFreeString) sysFreeString = nullptr;

    bool Complete() const {
        return coInitializeEx != nullptr && coUninitialize != nullptr && coCreateInstance != nullptr &&
               sysAllocString != nullptr && sysFreeString != nullptr;
    }
};

// Filled once under InitOnce (no guarded static) and never unloaded.
INIT_ONCE g_comOnce = INIT_ONCE_STATIC_INIT;
ComFunctions g_com;

BOOL CALLBACK LoadComFunctions(PINIT_ONCE, PVOID, PVOID*) {
    if (const HMODULE ole32 = LoadSystemLibrary(L"ole32.dll")) {
        BindProcAddress(ole32, "CoInitializeEx", g_com.coInitializeEx);
        BindProcAddress(ole32, "CoUninitialize", g_com.coUninitialize);
        BindProcAddress(ole32, "CoCreateInstance", g_com.coCreateInstance);
    }
    if (const HMODULE oleaut32 = LoadSystemLibrary(L"oleaut32.dll")) {
        BindProcAddress(oleaut32, "SysAllocString", g_com.sysAllocString);
        BindProcAddress(oleaut32, "SysFreeString", g_com.sysFreeString);
    }
    return TRUE;
}

// Owns one interface pointer.
template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (m_pointer != nullptr) {
            m_pointer->Release();
        }
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    Interface* operator->() const { return m_pointer; }
    Interface* Get() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    Interface** Out() { return &m_pointer; }
    void** OutVoid() { return reinterpret_cast<void**>(&m_pointer); }

private:
    Interface* m_pointer = nullptr;
};

// A BSTR freed with the loaded SysFreeString.
class OwnedBstr {
public:
    explicit OwnedBstr(const wchar_t* text) : m_text(g_com.sysAllocString(text)) {}
    ~OwnedBstr() { g_com.sysFreeString(m_text); }
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    BSTR Get() const { return m_text; }

private:
    BSTR m_text;
};

VARIANT EmptyVariant() {
    VARIANT value;
    ::ZeroMemory(&value, sizeof value);
    value.vt = VT_EMPTY;
    return value;
}

std::wstring Widen(const char* text) {
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

// The desktop's IShellDispatch2: the desktop window among the shell's
// windows, its top-level browser, the active view's background object, and
// that object's Application.
bool FindDesktopDispatch(ComRef<IShellDispatch2>& shell, DWORD& desktopProcessId) {
    ComRef<IShellWindows> windows;
    if (FAILED(g_com.coCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                      windows.OutVoid()))) {
        return false;
    }
    VARIANT location = EmptyVariant();
    VARIANT root = EmptyVariant();
    long desktopWindow = 0;
    ComRef<IDispatch> desktop;
    if (windows->FindWindowSW(&location, &root, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, desktop.Out()) !=
            S_OK ||
        !desktop) {
        return false;
    }
    ::GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<LONG_PTR>(desktopWindow)), &desktopProcessId);
    ComRef<IServiceProvider> services;
    if (FAILED(desktop->QueryInterface(IID_IServiceProvider, services.OutVoid()))) {
        return false;
    }
    ComRef<IShellBrowser> browser;
    if (FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.OutVoid()))) {
        return false;
    }
    ComRef<IShellView> view;
    if (FAILED(browser->QueryActiveShellView(view.Out())) || !view) {
        return false;
    }
    ComRef<IDispatch> background;
    if (FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid()))) {
        return false;
    }
    ComRef<IShellFolderViewDual> folderView;
    if (FAILED(background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid()))) {
        return false;
    }
    ComRef<IDispatch> application;
    if (FAILED(folderView->get_Application(application.Out())) || !application) {
        return false;
    }
    return SUCCEEDED(application->QueryInterface(IID_IShellDispatch2, shell.OutVoid()));
}

bool OpenWithComReady(const char* address, int show) {
    ComRef<IShellDispatch2> shell;
    DWORD desktopProcessId = 0;
    if (!FindDesktopDispatch(shell, desktopProcessId)) {
        return false;
    }
    const std::wstring wideAddress = Widen(address);
    const OwnedBstr file(wideAddress.c_str());
    const OwnedBstr verb(L"open");
    if (file.Get() == nullptr || verb.Get() == nullptr) {
        return false;
    }
    VARIANT arguments = EmptyVariant();
    VARIANT folder = EmptyVariant();
    VARIANT operation = EmptyVariant();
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
    ::InitOnceExecuteOnce(&g_comOnce, LoadComFunctions, nullptr, nullptr);
    if (!g_com.Complete() || address == nullptr) {
        return false;
    }
    const HRESULT initialised = g_com.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // RPC_E_CHANGED_MODE: the thread already has an apartment of the other
    // kind; the objects work from it all the same.
    if (FAILED(initialised) && initialised != RPC_E_CHANGED_MODE) {
        return false;
    }
    const bool opened = OpenWithComReady(address, show);
    if (SUCCEEDED(initialised)) {
        g_com.coUninitialize();
    }
    return opened;
}

}  // namespace kestrava
