// Owning wrapper for a service control manager or service handle
// (CloseServiceHandle at scope end). Declare the manager before the service
// so that the service handle is closed first.
#pragma once

#include <windows.h>

#include "common/unique_handle.h"

namespace kestrava {

using ServiceHandle = UniqueHandle<NullHandleTraits<SC_HANDLE, &CloseServiceHandle>>;

// The connection to the service manager that a read asks over: the one its
// caller gives (several reads in a row share one, as each connection is a
// round trip of its own, and a slow one under Wine), or, given none, one
// made here and closed with this object. Get() is null when none could be
// made; the error is then GetLastError()'s.
class ServiceManagerConnection {
public:
    explicit ServiceManagerConnection(SC_HANDLE given)
        : m_given(given), m_made(given == nullptr ? ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT) : nullptr) {}

    SC_HANDLE Get() const { return m_given != nullptr ? m_given : m_made.Get(); }

private:
    SC_HANDLE m_given;
    ServiceHandle m_made;
};

}  // namespace kestrava
