// Owning wrapper for a service control manager or service handle
// (CloseServiceHandle at scope end). Declare the manager before the service
// so that the service handle is closed first.
#pragma once

#include <windows.h>

#include "update/unique_handle.h"

namespace kestrava {

struct ServiceHandleTraits {
    using Handle = SC_HANDLE;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { CloseServiceHandle(handle); }
};

using ServiceHandle = UniqueHandle<ServiceHandleTraits>;

}  // namespace kestrava
