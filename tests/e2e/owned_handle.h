// Owner of a kernel object handle (process, thread), closed exactly once.
#pragma once

#include <windows.h>

#include <utility>

namespace kestrava::e2e {

class OwnedHandle {
public:
    OwnedHandle() = default;
    // Takes ownership. Only null counts as empty, so INVALID_HANDLE_VALUE would be held and closed
    // like a handle.
    explicit OwnedHandle(HANDLE handle) : m_handle(handle) {}
    ~OwnedHandle() { reset(); }

    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            // The exchange empties other before the old handle here is closed, so the moved handle
            // never has two owners.
            reset(std::exchange(other.m_handle, nullptr));
        }
        return *this;
    }

    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Must not be given the handle already held: it would be closed and then kept.
    void reset(HANDLE handle = nullptr) {
        if (m_handle != nullptr) {
            ::CloseHandle(m_handle);
        }
        m_handle = handle;
    }

private:
    HANDLE m_handle = nullptr;
};

}  // namespace kestrava::e2e
