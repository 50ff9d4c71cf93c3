#include "common/system_functions.h"

#include "common/proc_address.h"
#include "common/system_library.h"

namespace kestrava {

#define KESTRAVA_BIND_FUNCTION(name) BindProcAddress(module, #name, table.name);
#define KESTRAVA_DEFINE_BIND_FROM(Table, LIST) \
    Table Table::BindFrom(HMODULE module) {    \
        Table table;                           \
        if (module != nullptr) {               \
            LIST(KESTRAVA_BIND_FUNCTION)       \
        }                                      \
        return table;                          \
    }

KESTRAVA_DEFINE_BIND_FROM(Kernel32Functions, KESTRAVA_KERNEL32_FUNCTIONS)
KESTRAVA_DEFINE_BIND_FROM(Shell32Functions, KESTRAVA_SHELL32_FUNCTIONS)
KESTRAVA_DEFINE_BIND_FROM(Ole32Functions, KESTRAVA_OLE32_FUNCTIONS)
KESTRAVA_DEFINE_BIND_FROM(OleAut32Functions, KESTRAVA_OLEAUT32_FUNCTIONS)
KESTRAVA_DEFINE_BIND_FROM(OleAccFunctions, KESTRAVA_OLEACC_FUNCTIONS)
KESTRAVA_DEFINE_BIND_FROM(WinHttpFunctions, KESTRAVA_WINHTTP_FUNCTIONS)

namespace {

// Filled once under InitOnce rather than by a guarded local static, whose
// guard would link the exception runtime into the lean release. The DLLs
// are deliberately never freed: a worker may still call into one while the
// process ends.
template <typename Table>
struct LateBound {
    INIT_ONCE once;
    const wchar_t* fileName;  // null: kernel32, looked up, not loaded
    Table table;
};

template <typename Table>
BOOL CALLBACK BindOnce(PINIT_ONCE, PVOID parameter, PVOID*) {
    auto& bound = *static_cast<LateBound<Table>*>(parameter);
    // kernel32 is always loaded; GetModuleHandle loads nothing.
    const HMODULE module =
        bound.fileName != nullptr ? LoadSystemLibrary(bound.fileName) : ::GetModuleHandleW(L"kernel32.dll");
    bound.table = Table::BindFrom(module);
    return TRUE;
}

template <typename Table>
const Table& Bound(LateBound<Table>& bound) {
    ::InitOnceExecuteOnce(&bound.once, BindOnce<Table>, &bound, nullptr);
    return bound.table;
}

LateBound<Kernel32Functions> g_kernel32 = {INIT_ONCE_STATIC_INIT, nullptr, {}};
LateBound<Shell32Functions> g_shell32 = {INIT_ONCE_STATIC_INIT, L"shell32.dll", {}};
LateBound<Ole32Functions> g_ole32 = {INIT_ONCE_STATIC_INIT, L"ole32.dll", {}};
LateBound<OleAut32Functions> g_oleAut32 = {INIT_ONCE_STATIC_INIT, L"oleaut32.dll", {}};
LateBound<OleAccFunctions> g_oleAcc = {INIT_ONCE_STATIC_INIT, L"oleacc.dll", {}};
LateBound<WinHttpFunctions> g_winHttp = {INIT_ONCE_STATIC_INIT, L"winhttp.dll", {}};

}  // namespace

const Kernel32Functions& Kernel32() { return Bound(g_kernel32); }
const Shell32Functions& Shell32() { return Bound(g_shell32); }
const Ole32Functions& Ole32() { return Bound(g_ole32); }
const OleAut32Functions& OleAut32() { return Bound(g_oleAut32); }
const OleAccFunctions& OleAcc() { return Bound(g_oleAcc); }
const WinHttpFunctions& WinHttp() { return Bound(g_winHttp); }

}  // namespace kestrava
