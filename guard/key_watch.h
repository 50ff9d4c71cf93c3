// A change notification on one registry key (RegNotifyChangeKeyValue, no
// polling). The key may not exist yet: the policy key appears only once a
// policy is set. Then the nearest existing parent is watched with its
// subtree, and the next Arm() after its notification opens the key itself.
#pragma once

#include <windows.h>

#include "common/win32_handles.h"
#include "update/policy/registry_key.h"

namespace kestrava {

class KeyWatch {
public:
    // path under HKEY_LOCAL_MACHINE; view: 0 or KEY_WOW64_64KEY. With
    // bWatchParents false, a missing key is not watched at all.
    KeyWatch(const char* path, REGSAM view, bool bWatchParents);
    KeyWatch(const KeyWatch&) = delete;
    KeyWatch& operator=(const KeyWatch&) = delete;

    // (Re)opens the key and asks for the next change of its values or
    // subkeys; the event is reset first. False when nothing could be watched.
    bool Arm();
    // Stops watching (the key handle closed) until the next Arm().
    void Disarm() { m_Key.Reset(); }
    // Signalled on the next change after Arm().
    HANDLE Event() const { return m_Event.Get(); }

private:
    const char* m_Path;
    REGSAM m_View;
    bool m_bWatchParents;
    RegistryKey m_Key;
    KernelHandle m_Event;
};

}  // namespace kestrava
