// A dialog built by the dialog manager from one of the program's templates,
// without showing it (WS_VISIBLE is taken off a copy of the template), so
// that tests need no exclusive use of the screen.
#pragma once

#include "resource_bytes.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace kestrava::test {

struct WindowDestroyer {
    void operator()(HWND window) const { DestroyWindow(window); }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

inline INT_PTR CALLBACK DefaultDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Null when the template is missing or the dialog manager refuses it.
inline UniqueWindow CreateHiddenDialog(const ResourceBytes& bytes) {
    if (!bytes || bytes.size < 16) {
        return nullptr;
    }
    std::vector<DWORD> copy((bytes.size + sizeof(DWORD) - 1) / sizeof(DWORD));
    std::memcpy(copy.data(), bytes.data, bytes.size);
    copy[3] &= ~static_cast<DWORD>(WS_VISIBLE);  // DLGTEMPLATEEX::style
    return UniqueWindow(CreateDialogIndirectParamA(GetModuleHandleW(nullptr),
                                                   reinterpret_cast<LPCDLGTEMPLATEA>(copy.data()), nullptr,
                                                   DefaultDialogProc, 0));
}

}  // namespace kestrava::test
