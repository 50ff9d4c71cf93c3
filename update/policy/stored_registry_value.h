// Reading a registry value exactly as stored (type and bytes) and putting
// it back, for changes that must be undone when they fail part-way and for
// reports that show what is really there.
#pragma once

#include <windows.h>

#include "update/policy/stored_value.h"

namespace kestrava {

// ERROR_SUCCESS with value.bPresent false when the value does not exist.
// The wide call returns string data unconverted, so it goes back exactly.
LSTATUS ReadStoredValue(HKEY key, const char* valueName, StoredValue& value);

// Writes the value back as it was, or deletes it when it was absent.
LSTATUS RestoreStoredValue(HKEY key, const char* valueName, const StoredValue& value);

}  // namespace kestrava
