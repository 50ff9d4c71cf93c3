// A stand-in winhttp.dll that the tests plant beside a program. Whenever a
// process loads it, it leaves a marker file beside itself; its WinHTTP
// functions all fail, so a program that took it reaches no server either.
#include <windows.h>

#include <string>

#include "common/win32_handles.h"

namespace {

void LeaveMarker(HINSTANCE self) {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = ::GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) {
        return;
    }
    path.resize(length);
    path.erase(path.find_last_of(L'\\') + 1);
    path += L"winhttp-planted.loaded";
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        const kestrava::KernelHandle owned(file);
    }
}

void* Refuse() {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        LeaveMarker(self);
    }
    return TRUE;
}

// The functions the program uses, with WinHTTP's parameter lists (HINTERNET
// as void*); only the x86_64 test build plants this DLL.
extern "C" {
__declspec(dllexport) BOOL WINAPI WinHttpCheckPlatform() {
    return FALSE;
}
__declspec(dllexport) void* WINAPI WinHttpOpen(const wchar_t*, DWORD, const wchar_t*, const wchar_t*, DWORD) {
    return Refuse();
}
__declspec(dllexport) void* WINAPI WinHttpConnect(void*, const wchar_t*, WORD, DWORD) {
    return Refuse();
}
__declspec(dllexport) void* WINAPI WinHttpOpenRequest(void*, const wchar_t*, const wchar_t*, const wchar_t*,
                                                      const wchar_t*, const wchar_t**, DWORD) {
    return Refuse();
}
__declspec(dllexport) BOOL WINAPI WinHttpSendRequest(void*, const wchar_t*, DWORD, void*, DWORD, DWORD, DWORD_PTR) {
    return Refuse() != nullptr;
}
__declspec(dllexport) BOOL WINAPI WinHttpReceiveResponse(void*, void*) {
    return Refuse() != nullptr;
}
__declspec(dllexport) BOOL WINAPI WinHttpQueryDataAvailable(void*, DWORD*) {
    return Refuse() != nullptr;
}
__declspec(dllexport) BOOL WINAPI WinHttpReadData(void*, void*, DWORD, DWORD*) {
    return Refuse() != nullptr;
}
__declspec(dllexport) BOOL WINAPI WinHttpCloseHandle(void*) {
    return Refuse() != nullptr;
}
}
