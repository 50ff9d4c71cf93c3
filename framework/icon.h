// An owned icon handle, destroyed with DestroyIcon.
#pragma once

#include <windows.h>

#include <utility>

namespace kestrava {

class Icon {
public:
    Icon() = default;
    explicit Icon(HICON icon) : m_icon(icon) {}
    ~Icon() { reset(); }
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;
    Icon(Icon&& other) noexcept : m_icon(std::exchange(other.m_icon, nullptr)) {}
    Icon& operator=(Icon&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.m_icon, nullptr));
        }
        return *this;
    }

    HICON get() const { return m_icon; }
    explicit operator bool() const { return m_icon != nullptr; }
    void reset(HICON icon = nullptr) {
        if (m_icon != nullptr) {
            ::DestroyIcon(m_icon);
        }
        m_icon = icon;
    }

private:
    HICON m_icon = nullptr;
};

}  // namespace kestrava
