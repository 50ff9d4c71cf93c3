// Owning wrapper for a service control manager or service handle
// (CloseServiceHandle at scope end). Declare the manager before the service
// so that the service handle is closed first.
#pragma once

#include <windows.h>

#include "common/unique_handle.h"

namespace kestrava {

using ServiceHandle = UniqueHandle<NullHandleTraits<SC_HANDLE, &CloseServiceHandle>>;

}  // namespace kestrava
