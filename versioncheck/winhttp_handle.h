// Owns one WinHTTP handle (root, connection or request) and closes it once,
// through the WinHTTP bound from the system folder.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include "common/unique_handle.h"
#include "common/system_functions.h"

namespace kestrava {

struct WinHttpHandleTraits {
    using Handle = HINTERNET;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept {
        // A handle exists only where WinHttpOpen was found, and the whole set
        // is checked before that; the check here keeps the owner safe alone.
        if (const auto close = WinHttp().WinHttpCloseHandle) {
            close(handle);
        }
    }
};

using WinHttpHandle = UniqueHandle<WinHttpHandleTraits>;

}  // namespace kestrava
