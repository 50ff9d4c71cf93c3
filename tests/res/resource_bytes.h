// Raw bytes of a resource of this test program, as the resource loader
// hands them out (what LoadImage, CreateDialog and the loader read too).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kestrava::test {

struct ResourceBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    explicit operator bool() const { return data != nullptr; }

    // Reads a little-endian value at offset; throws past the end so that a
    // truncated resource fails the test instead of reading beyond it.
    template <typename T>
    T At(std::size_t offset) const {
        if (offset + sizeof(T) > size) {
            throw std::out_of_range("resource read past its end at offset " + std::to_string(offset));
        }
        T value;
        std::memcpy(&value, data + offset, sizeof(T));
        return value;
    }
};

// Language 0 takes the loader's usual choice. Resources need no release:
// they stay mapped with the module.
inline ResourceBytes FindResourceBytes(LPCSTR type, int id, WORD language = 0) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = language == 0 ? FindResourceA(module, MAKEINTRESOURCEA(id), type)
                               : FindResourceExA(module, type, MAKEINTRESOURCEA(id), language);
    if (info == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, info);
    if (loaded == nullptr) {
        return {};
    }
    return {static_cast<const std::uint8_t*>(LockResource(loaded)), SizeofResource(module, info)};
}

}  // namespace kestrava::test
