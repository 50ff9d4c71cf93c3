// One owner for one system handle: closes it exactly once, can be moved but
// not copied. Traits supply the handle type, its "no handle" value and the
// close call:
//   struct Traits { using Handle = ...; static Handle Invalid(); static void Close(Handle); };
// Portable: the Windows handle kinds name their traits elsewhere, most of
// them through NullHandleTraits below.
#pragma once

namespace kestrava {

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle handle) noexcept : m_handle(handle) {}
    ~UniqueHandle() { Reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }

    Handle Get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != Traits::Invalid(); }

    // Gives up ownership without closing.
    Handle Release() noexcept {
        const Handle handle = m_handle;
        m_handle = Traits::Invalid();
        return handle;
    }

    // Closes the handle held (if any) and takes ownership of another.
    void Reset(Handle handle = Traits::Invalid()) noexcept {
        const Handle old = m_handle;
        m_handle = handle;
        if (old != Traits::Invalid()) {
            Traits::Close(old);
        }
    }

    // For out-parameters of create/open calls: closes what is held, then
    // lends the storage for the new handle.
    Handle* Receive() noexcept {
        Reset();
        return &m_handle;
    }

private:
    Handle m_handle = Traits::Invalid();
};

// Traits for the common kind of handle whose "no handle" value is null and
// that one call closes, e.g. NullHandleTraits<HKEY, &RegCloseKey>. The close
// call's result is of no use to an owner going away, so it is dropped.
template <typename HandleType, auto CloseFunction>
struct NullHandleTraits {
    using Handle = HandleType;
    static Handle Invalid() noexcept { return nullptr; }
    static void Close(Handle handle) noexcept { CloseFunction(handle); }
};

}  // namespace kestrava
