// The registry calls of the policy write and removal that tests need to
// make fail part-way: a refusal in the middle of a change, or of the undo
// after it, cannot be produced for real.
#pragma once

#include <windows.h>

#include "update/policy/stored_value.h"

namespace kestrava {

class RegistryWriter {
public:
    virtual ~RegistryWriter() = default;

    // Writes a REG_DWORD of 4 bytes; returns the registry's status code.
    virtual LSTATUS SetDword(HKEY key, const char* valueName, DWORD value) = 0;

    // Deletes a value; RegDeleteValueA unless a test refuses it.
    virtual LSTATUS DeleteValue(HKEY key, const char* valueName);

    // Puts a value back as it was (deletes it when it was absent), undoing
    // a change that failed part-way; RestoreStoredValue unless a test
    // refuses it.
    virtual LSTATUS RestoreValue(HKEY key, const char* valueName, const StoredValue& value);
};

// RegSetValueExA, as the program uses it.
class SystemRegistryWriter final : public RegistryWriter {
public:
    LSTATUS SetDword(HKEY key, const char* valueName, DWORD value) override;
};

}  // namespace kestrava
