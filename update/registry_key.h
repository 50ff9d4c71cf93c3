// Owning wrapper for an open registry key (RegCloseKey at scope end).
#pragma once

#include <windows.h>

#include "update/unique_handle.h"

namespace kestrava {

struct RegistryKeyTraits {
    using Handle = HKEY;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle key) noexcept { RegCloseKey(key); }
};

using RegistryKey = UniqueHandle<RegistryKeyTraits>;

}  // namespace kestrava
