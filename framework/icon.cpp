#include "framework/icon.h"

#include "framework/dpi.h"

namespace kestrava {

int DesignSizeOfIcon(HINSTANCE module, WORD id) {
    const HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_GROUP_ICON));
    if (found == nullptr) {
        return 0;
    }
    // RT_GROUP_ICON: a 6-byte header (reserved, type, count), then 14-byte
    // entries whose first byte is the width (0 meaning 256).
    constexpr DWORD kHeader = 6;
    constexpr DWORD kEntry = 14;
    const HGLOBAL loaded = ::LoadResource(module, found);
    const auto* bytes = static_cast<const BYTE*>(loaded != nullptr ? ::LockResource(loaded) : nullptr);
    if (bytes == nullptr || ::SizeofResource(module, found) < kHeader + kEntry) {
        return 0;
    }
    const WORD count = static_cast<WORD>(bytes[4] | (bytes[5] << 8));
    if (count == 0) {
        return 0;
    }
    return bytes[kHeader] == 0 ? 256 : bytes[kHeader];
}

HICON LoadIconForScreen(HINSTANCE module, WORD id) {
    const int designSize = DesignSizeOfIcon(module, id);
    const int size = designSize > 0 ? ScaleToSystemDpi(designSize) : 0;
    // A size of 0 without LR_DEFAULTSIZE: the size stored in the resource.
    return static_cast<HICON>(::LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace kestrava
