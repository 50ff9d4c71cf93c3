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

}  // namespace kestrava
