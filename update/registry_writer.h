// The one registry call of the policy write that tests need to make fail:
// a refused write cannot be produced for real by an administrator.
#pragma once

#include <windows.h>

namespace kestrava {

class RegistryWriter {
public:
    virtual ~RegistryWriter() = default;

    // Writes a REG_DWORD of 4 bytes; returns the registry's status code.
    virtual LSTATUS SetDword(HKEY key, const char* valueName, DWORD value) = 0;
};

// RegSetValueExA, as the program uses it.
class SystemRegistryWriter final : public RegistryWriter {
public:
    LSTATUS SetDword(HKEY key, const char* valueName, DWORD value) override;
};

}  // namespace kestrava
