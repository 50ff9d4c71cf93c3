#include "versioncheck/winhttp_api.h"

#include "common/proc_address.h"
#include "framework/system_library.h"

namespace kestrava {

bool WinHttpApi::IsComplete() const {
    return Open && Connect && OpenRequest && SendRequest && ReceiveResponse && QueryDataAvailable && ReadData &&
           CloseHandle;
}

WinHttpApi BindWinHttpApi(HMODULE module) {
    WinHttpApi api;
    if (module == nullptr) {
        return api;
    }
    BindProcAddress(module, "WinHttpOpen", api.Open);
    BindProcAddress(module, "WinHttpConnect", api.Connect);
    BindProcAddress(module, "WinHttpOpenRequest", api.OpenRequest);
    BindProcAddress(module, "WinHttpSendRequest", api.SendRequest);
    BindProcAddress(module, "WinHttpReceiveResponse", api.ReceiveResponse);
    BindProcAddress(module, "WinHttpQueryDataAvailable", api.QueryDataAvailable);
    BindProcAddress(module, "WinHttpReadData", api.ReadData);
    BindProcAddress(module, "WinHttpCloseHandle", api.CloseHandle);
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
