// A stand-in for a change in progress: takes the machine-wide change lock,
// sets the event named on its command line, and holds the lock until it is
// killed (which leaves the lock abandoned) or told otherwise.
//   change_lock_holder.exe <event name>
#include <windows.h>

#include "update/change/change_lock.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        return 2;
    }
    kestrava::ChangeLock lock(30000);
    if (!lock.Held()) {
        return 1;
    }
    const HANDLE held = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (held == nullptr || !::SetEvent(held)) {
        return 1;
    }
    ::CloseHandle(held);
    ::Sleep(INFINITE);
    return 0;
}
