// An owned kernel object handle (process, thread, event, file), closed with
// CloseHandle. The null handle counts as none: a handle from CreateFile,
// whose failure value is INVALID_HANDLE_VALUE, is checked before it is owned.
#pragma once

#include <windows.h>

#include "common/unique_handle.h"

namespace kestrava {

using KernelHandle = UniqueHandle<NullHandleTraits<HANDLE, &::CloseHandle>>;

}  // namespace kestrava
