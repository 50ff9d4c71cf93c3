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

const WinHttpApi& GetWinHttpApi() {
    // Loaded once, thread-safely, and deliberately never freed.
    static const WinHttpApi api = BindWinHttpApi(LoadSystemLibrary(L"winhttp.dll"));
    return api;
}

}  // namespace kestrava
