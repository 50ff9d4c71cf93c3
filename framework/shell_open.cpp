/*
 * Opens addresses by trying the routes in a fixed order: the desktop shell, then, depending on
 * elevation, a message box or a direct ShellExecuteA call. The returned value tells the caller
 * which route was taken.
 */
#include "framework/shell_open.h"

#include <shellapi.h>

#include <string>

#include "common/system_functions.h"
#include "common/win32_handles.h"
#include "framework/desktop_shell.h"

namespace kestrava {
namespace {

// Plain process-wide switch without a lock; it affects only OpenAddressAsUser.
bool g_desktopShellHidden = false;

void ShowAddressForCopying(HWND owner, const char* address) {
    std::string text =
        "Kestrava runs with administrator rights and does not start a web browser with them, "
        "and no desktop shell is there to start one as you. Copy the address (Ctrl+C copies "
        "this message) and open it in your browser:\r\n\r\n";
    // The address goes last, after a blank line, so it stands apart in the copied text.
    text += address;
    ::MessageBoxA(owner, text.c_str(), "Kestrava", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

bool ShellOpen(const char* target, int show) {
    const auto shellExecute = Shell32().ShellExecuteA;
    if (shellExecute == nullptr) {
        return false;
    }
    const HINSTANCE result = shellExecute(nullptr, "open", target, nullptr, nullptr, show);
    // The HINSTANCE is really a status number: 33 means success, while 2 (file not found) or 32
    // means failure.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool IsProcessElevated() {
    const TokenHandle token = OpenOwnProcessToken();
    if (!token) {
        return false;
    }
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
    // The test switch is checked first, so while it is set the desktop shell is not contacted at
    // all.
    if (!g_desktopShellHidden && OpenThroughDesktopShell(address, show)) {
        return AddressOpening::ByDesktopShell;
    }
    // Must come before ShellOpen, which would start the browser with this process's own token.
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
