// An owned icon handle, destroyed with DestroyIcon.
#pragma once

#include <windows.h>

#include "common/unique_handle.h"

namespace kestrava {

using Icon = UniqueHandle<NullHandleTraits<HICON, &::DestroyIcon>>;

}  // namespace kestrava
