// Loads winhttp.dll by its bare name, as a system DLL loading a helper of its
// own would, after the start-up restriction the programs make. Beside a
// planted winhttp.dll it must still get the system's: the exit code says
// which it got (0: the system's, 1: the plant, 2: none).
#include <windows.h>

#include "common/system_library.h"

int main() {
    kestrava::RestrictDllSearchToSystemFolder();
    const HMODULE module = ::LoadLibraryW(L"winhttp.dll");
    if (module == nullptr) {
        return 2;
    }
    using CheckPlatform = BOOL(WINAPI*)();
    const auto check = reinterpret_cast<CheckPlatform>(
        reinterpret_cast<void*>(::GetProcAddress(module, "WinHttpCheckPlatform")));
    return check != nullptr && check() ? 0 : 1;
}
