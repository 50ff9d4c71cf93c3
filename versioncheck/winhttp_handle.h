// Owns one WinHTTP handle (root, connection or request) and closes it once.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include "common/unique_handle.h"

namespace kestrava {

using WinHttpHandle = UniqueHandle<NullHandleTraits<HINTERNET, &WinHttpCloseHandle>>;

}  // namespace kestrava
