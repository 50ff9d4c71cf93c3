// Owns one WinHTTP handle (root, connection or request) and closes it once,
// through the WinHTTP bound from the system folder.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include "common/system_functions.h"
#include "common/unique_handle.h"

namespace kestrava {

using WinHttpHandle =
    UniqueHandle<LateBoundCloseTraits<HINTERNET, &WinHttp, &WinHttpFunctions::WinHttpCloseHandle>>;

}  // namespace kestrava
