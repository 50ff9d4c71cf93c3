#include "framework/shell_open.h"

#include <shellapi.h>

#include "common/proc_address.h"
#include "framework/system_library.h"

namespace kestrava {
namespace {

// Filled once under InitOnce rather than by a guarded local static, whose
// guard would link the exception runtime into the lean release.
INIT_ONCE g_shellOnce = INIT_ONCE_STATIC_INIT;
decltype(&::ShellExecuteA) g_shellExecute = nullptr;

BOOL CALLBACK LoadShellExecute(PINIT_ONCE, PVOID, PVOID*) {
    if (const HMODULE shell32 = LoadSystemLibrary(L"shell32.dll")) {
        BindProcAddress(shell32, "ShellExecuteA", g_shellExecute);
    }
    return TRUE;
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

}  // namespace kestrava
