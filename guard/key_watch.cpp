#include "guard/key_watch.h"

#include <cstring>

namespace kestrava {

KeyWatch::KeyWatch(const char* path, REGSAM view, bool bWatchParents)
    : m_Path(path), m_View(view), m_bWatchParents(bWatchParents),
      m_Event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

bool KeyWatch::Arm() {
    m_Key.Reset();  // closing the key ends the notification asked on it
    if (!m_Event) {
        return false;
    }
    ::ResetEvent(m_Event.Get());
    char path[256];
    const std::size_t length = std::strlen(m_Path);
    if (length >= sizeof path) {
        return false;
    }
    std::memcpy(path, m_Path, length + 1);
    bool bExact = true;
    for (;;) {
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_NOTIFY | m_View, m_Key.Receive()) == ERROR_SUCCESS) {
            break;
        }
        char* lastSeparator = std::strrchr(path, '\\');
        if (!m_bWatchParents || lastSeparator == nullptr) {
            return false;
        }
        *lastSeparator = '\0';
        bExact = false;
    }
    // The key itself: its values and the creation or deletion of subkeys.
    // A parent: its whole subtree, where the key will appear.
    const LSTATUS status = ::RegNotifyChangeKeyValue(
        m_Key.Get(), bExact ? FALSE : TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, m_Event.Get(), TRUE);
    if (status != ERROR_SUCCESS) {
        m_Key.Reset();
        return false;
    }
    return true;
}

}  // namespace kestrava
