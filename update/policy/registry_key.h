// Owning wrapper for an open registry key (RegCloseKey at scope end).
#pragma once

#include <windows.h>

#include "common/unique_handle.h"

namespace kestrava {

using RegistryKey = UniqueHandle<NullHandleTraits<HKEY, &RegCloseKey>>;

}  // namespace kestrava
