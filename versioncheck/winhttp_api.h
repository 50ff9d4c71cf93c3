// The WinHTTP functions the version check calls, bound at run time from the
// system folder's winhttp.dll: WinHTTP is not one of the system's Known DLLs,
// so importing it would let a winhttp.dll beside the program be loaded. Every
// caller checks the pointers it uses; without them the check finds nothing.
#pragma once

#include <windows.h>
#include <winhttp.h>

namespace kestrava {

struct WinHttpApi {
    decltype(&::WinHttpOpen) Open = nullptr;
    decltype(&::WinHttpConnect) Connect = nullptr;
    decltype(&::WinHttpOpenRequest) OpenRequest = nullptr;
    decltype(&::WinHttpSendRequest) SendRequest = nullptr;
    decltype(&::WinHttpReceiveResponse) ReceiveResponse = nullptr;
    decltype(&::WinHttpQueryDataAvailable) QueryDataAvailable = nullptr;
    decltype(&::WinHttpReadData) ReadData = nullptr;
    decltype(&::WinHttpCloseHandle) CloseHandle = nullptr;

    // True when every function above was found.
    bool IsComplete() const;
};

// Looks the functions up in an already loaded module; those it lacks stay null.
WinHttpApi BindWinHttpApi(HMODULE module);

// The process's WinHTTP, loaded from the system folder on first use and kept
// for the life of the process (a check may still run while it ends). All
// pointers are null when the DLL could not be loaded.
const WinHttpApi& GetWinHttpApi();

}  // namespace kestrava
