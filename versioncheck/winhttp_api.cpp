#include "versioncheck/winhttp_api.h"

#include "framework/system_library.h"

namespace kestrava {
namespace {

template <typename Function>
void Bind(HMODULE module, const char* name, Function& function) {
    // GetProcAddress hands out an untyped FARPROC; the detour through void*
    // keeps the compiler's function-cast warning quiet.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

bool WinHttpApi::IsComplete() const {
    return Open && Connect && OpenRequest && SendRequest && ReceiveResponse && QueryDataAvailable && ReadData &&
           CloseHandle;
}

WinHttpApi BindWinHttpApi(HMODULE module) {
    WinHttpApi api;
    if (module == nullptr) {
        return api;
    }
    Bind(module, "WinHttpOpen", api.Open);
    Bind(module, "WinHttpConnect", api.Connect);
    Bind(module, "WinHttpOpenRequest", api.OpenRequest);
    Bind(module, "WinHttpSendRequest", api.SendRequest);
    Bind(module, "WinHttpReceiveResponse", api.ReceiveResponse);
    Bind(module, "WinHttpQueryDataAvailable", api.QueryDataAvailable);
    Bind(module, "WinHttpReadData", api.ReadData);
    Bind(module, "WinHttpCloseHandle", api.CloseHandle);
    return api;
}

namespace {

// Filled once under InitOnce rather than by a guarded local static, whose
// guard would link the exception runtime into the lean release.
INIT_ONCE g_winHttpOnce = INIT_ONCE_STATIC_INIT;
WinHttpApi g_winHttpApi;

BOOL CALLBACK LoadWinHttpApi(PINIT_ONCE, PVOID, PVOID*) {
    g_winHttpApi = BindWinHttpApi(LoadSystemLibrary(L"winhttp.dll"));
    return TRUE;
}

}  // namespace

const WinHttpApi& GetWinHttpApi() {
    // Loaded once, thread-safely, and deliberately never freed.
    ::InitOnceExecuteOnce(&g_winHttpOnce, LoadWinHttpApi, nullptr, nullptr);
    return g_winHttpApi;
}

}  // namespace kestrava
