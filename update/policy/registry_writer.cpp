/*
 * Forwards value changes to the registry: deletions and numbers go straight to the ANSI calls,
 * while SetValue and RestoreValue share RestoreStoredValue.
 */
#include "update/policy/registry_writer.h"

#include "update/policy/stored_registry_value.h"

namespace kestrava {

LSTATUS RegistryWriter::DeleteValue(HKEY key, const char* valueName) {
    return RegDeleteValueA(key, valueName);
}

LSTATUS RegistryWriter::SetValue(HKEY key, const char* valueName, const StoredValue& value) {
    return RestoreStoredValue(key, valueName, value);
}

// Separate from SetValue despite the same body, so an override can refuse the undo alone.
LSTATUS RegistryWriter::RestoreValue(HKEY key, const char* valueName, const StoredValue& value) {
    return RestoreStoredValue(key, valueName, value);
}

LSTATUS SystemRegistryWriter::SetDword(HKEY key, const char* valueName, DWORD value) {
    return RegSetValueExA(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}

}  // namespace kestrava
