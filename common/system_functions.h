// Every system function the programs take from a DLL at run time instead of
// importing it, one table per DLL. The programs run elevated and import
// only the system's Known DLLs, so that no DLL of a known name placed beside
// them is ever loaded; the rest come from here. Each list below is the one
// source of its table: adding a function is one line. Each DLL is bound
// once, on first use, thread-safely, from the system folder (kernel32,
// always loaded, is only looked up), and kept for the life of the process.
// A function the system lacks stays null: every caller checks the pointers
// it uses.
//
// To take a new function: add it to its DLL's list (a new DLL gets a list,
// a table and an accessor like the others, in this file pair), then call
//   if (const auto open = WinHttp().WinHttpOpen) { open(...); }
#pragma once

#include <windows.h>
#include <oleacc.h>
#include <oleauto.h>
#include <shellapi.h>
#include <winhttp.h>

namespace kestrava {

// kernel32: functions that not every supported Windows has.
#define KESTRAVA_KERNEL32_FUNCTIONS(F)                                                                        \
    F(SetDefaultDllDirectories)                                                                               \
    F(IsWow64Process)                                                                                         \
    F(Wow64DisableWow64FsRedirection)                                                                         \
    F(Wow64RevertWow64FsRedirection)                                                                          \
    F(CreateBoundaryDescriptorW)                                                                              \
    F(AddSIDToBoundaryDescriptor)                                                                             \
    F(CreatePrivateNamespaceW)                                                                                \
    F(OpenPrivateNamespaceW)                                                                                  \
    F(ClosePrivateNamespace)                                                                                  \
    F(DeleteBoundaryDescriptor)

#define KESTRAVA_SHELL32_FUNCTIONS(F) F(ShellExecuteA)

#define KESTRAVA_OLE32_FUNCTIONS(F) F(CoInitializeEx) F(CoUninitialize) F(CoCreateInstance)

#define KESTRAVA_OLEAUT32_FUNCTIONS(F) F(SysAllocString) F(SysFreeString)

#define KESTRAVA_OLEACC_FUNCTIONS(F) F(CreateStdAccessibleObject) F(LresultFromObject)

#define KESTRAVA_WINHTTP_FUNCTIONS(F)                                                                         \
    F(WinHttpOpen)                                                                                            \
    F(WinHttpConnect)                                                                                         \
    F(WinHttpOpenRequest)                                                                                     \
    F(WinHttpSendRequest)                                                                                     \
    F(WinHttpReceiveResponse)                                                                                 \
    F(WinHttpQueryDataAvailable)                                                                              \
    F(WinHttpReadData)                                                                                        \
    F(WinHttpCloseHandle)

// One typed pointer per listed function, named as the DLL exports it.
#define KESTRAVA_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
#define KESTRAVA_FUNCTION_FOUND(name) &&name != nullptr

// A table: the pointers; AllFound() says whether the DLL had every one;
// BindFrom() looks them up in a module already loaded (null binds none).
#define KESTRAVA_FUNCTION_TABLE(Table, LIST)                             \
    struct Table {                                                       \
        LIST(KESTRAVA_FUNCTION_POINTER)                                  \
        bool AllFound() const { return true LIST(KESTRAVA_FUNCTION_FOUND); } \
        static Table BindFrom(HMODULE module);                           \
    };

KESTRAVA_FUNCTION_TABLE(Kernel32Functions, KESTRAVA_KERNEL32_FUNCTIONS)
KESTRAVA_FUNCTION_TABLE(Shell32Functions, KESTRAVA_SHELL32_FUNCTIONS)
KESTRAVA_FUNCTION_TABLE(Ole32Functions, KESTRAVA_OLE32_FUNCTIONS)
KESTRAVA_FUNCTION_TABLE(OleAut32Functions, KESTRAVA_OLEAUT32_FUNCTIONS)
KESTRAVA_FUNCTION_TABLE(OleAccFunctions, KESTRAVA_OLEACC_FUNCTIONS)
KESTRAVA_FUNCTION_TABLE(WinHttpFunctions, KESTRAVA_WINHTTP_FUNCTIONS)

// The process's tables, each bound on first use.
const Kernel32Functions& Kernel32();
const Shell32Functions& Shell32();
const Ole32Functions& Ole32();
const OleAut32Functions& OleAut32();
const OleAccFunctions& OleAcc();
const WinHttpFunctions& WinHttp();

}  // namespace kestrava
