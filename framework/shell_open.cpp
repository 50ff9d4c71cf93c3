#include "framework/shell_open.h"

#include <shellapi.h>

#include <string>

#include "common/proc_address.h"
#include "framework/desktop_shell.h"
#include "framework/kernel_handle.h"
#include "framework/system_library.h"

namespace kestrava {
namespace {

// Filled once under InitOnce rather than by a guarded local static, whose
// guard would link the exception runtime into the lean release.
INIT_ONCE g_shellOnce = INIT_ONCE_STATIC_INIT;
decltype(&::ShellExecuteA) g_shellExecute = nullptr;

bool g_desktopShellHidden = false;

BOOL CALLBACK LoadShellExecute(PINIT_ONCE, PVOID, PVOID*) {
    if (const HMODULE shell32 = LoadSystemLibrary(L"shell32.dll")) {
        BindProcAddress(shell32, "ShellExecuteA", g_shellExecute);
    }
    return TRUE;
}

void ShowAddressForCopying(HWND owner, const char* address) {
    std::string text =
        "Kestrava runs with administrator rights and does not start a web browser with them, "
        "and no desktop shell is there to start one as you. Copy the address (Ctrl+C copies "
        "this message) and open it in your browser:\r\n\r\n";
    text += address;
    ::MessageBoxA(owner, text.c_str(), "Kestrava", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

bool ShellOpen(const char* target, int show) {
    // Loaded once, thread-safely, and deliberately never freed.
    ::InitOnceExecuteOnce(&g_shellOnce, LoadShellExecute, nullptr, nullptr);
    if (g_shellExecute == nullptr) {
        return false;
    }
    const HINSTANCE result = g_shellExecute(nullptr, "open", target, nullptr, nullptr, show);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool IsProcessElevated() {
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
        return false;
    }
    const KernelHandle token(rawToken);
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (!::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size)) {
        return false;
    }
    return elevation.TokenIsElevated != 0;
}

AddressOpening OpenAddressAsUser(HWND owner, const char* address, int show) {
    if (address == nullptr || *address == '\0') {
        return AddressOpening::Failed;
    }
    if (!g_desktopShellHidden && OpenThroughDesktopShell(address, show)) {
        return AddressOpening::ByDesktopShell;
    }
    if (IsProcessElevated()) {
        ShowAddressForCopying(owner, address);
        return AddressOpening::ShownForCopying;
    }
    return ShellOpen(address, show) ? AddressOpening::ByThisProcess : AddressOpening::Failed;
}

void HideDesktopShellForTesting(bool hidden) {
    g_desktopShellHidden = hidden;
}

}  // namespace kestrava
