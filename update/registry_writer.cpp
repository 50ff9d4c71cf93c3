/*
 * Passes policy value changes straight to the ANSI registry functions and returns their status
 * codes without interpreting them.
 */
#include "update/registry_writer.h"

namespace kestrava {

LSTATUS RegistryWriter::DeleteValue(HKEY key, const char* valueName) {
    return RegDeleteValueA(key, valueName);
}

LSTATUS SystemRegistryWriter::SetDword(HKEY key, const char* valueName, DWORD value) {
    return RegSetValueExA(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}

}  // namespace kestrava
