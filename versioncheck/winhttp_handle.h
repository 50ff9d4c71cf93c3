// Owns one WinHTTP handle (root, connection or request) and closes it once.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <utility>

namespace kestrava {

class WinHttpHandle {
public:
    WinHttpHandle() = default;
    explicit WinHttpHandle(HINTERNET handle) : m_hHandle(handle) {}
    ~WinHttpHandle() { Close(); }

    WinHttpHandle(const WinHttpHandle&) = delete;
    WinHttpHandle& operator=(const WinHttpHandle&) = delete;
    WinHttpHandle(WinHttpHandle&& other) noexcept : m_hHandle(std::exchange(other.m_hHandle, nullptr)) {}
    WinHttpHandle& operator=(WinHttpHandle&& other) noexcept {
        if (this != &other) {
            Close();
            m_hHandle = std::exchange(other.m_hHandle, nullptr);
        }
        return *this;
    }

    HINTERNET get() const { return m_hHandle; }
    explicit operator bool() const { return m_hHandle != nullptr; }

private:
    void Close() {
        if (m_hHandle != nullptr) {
            WinHttpCloseHandle(m_hHandle);
            m_hHandle = nullptr;
        }
    }

    HINTERNET m_hHandle = nullptr;
};

}  // namespace kestrava
