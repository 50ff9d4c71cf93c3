// Opening a document or address with the shell. SHELL32 is needed only when
// the user clicks a link or the help button, so it is not imported: it is
// loaded on that first click, from the system folder only, and kept for the
// life of the process.
#pragma once

#include <windows.h>

namespace kestrava {

// ShellExecuteA(nullptr, "open", target, nullptr, nullptr, show). Returns
// false when SHELL32 could not be loaded or the shell refused (its result
// 32 or below).
bool ShellOpen(const char* target, int show);

// How OpenAddressAsUser went.
enum class AddressOpening {
    ByDesktopShell,   // the desktop shell opened it, as the signed-in user
    ByThisProcess,    // no desktop shell; not elevated, so opened directly
    ShownForCopying,  // no desktop shell and elevated: shown in a message box
    Failed,           // not elevated, and the shell could not open it
};

// Opens a web address as the signed-in user: through the desktop shell
// (OpenThroughDesktopShell). Where no desktop shell answers, a process that
// is not elevated opens it itself (ShellOpen); an elevated one starts no
// browser with its own token but shows the address in a message box owned
// by `owner`, from which it can be copied (Ctrl+C).
AddressOpening OpenAddressAsUser(HWND owner, const char* address, int show);

// Whether this process runs with an elevated (full administrator) token.
bool IsProcessElevated();

// For tests: while set, the desktop shell is taken to be absent.
void HideDesktopShellForTesting(bool hidden);

}  // namespace kestrava
