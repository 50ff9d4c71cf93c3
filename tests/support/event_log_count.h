// How many records a log on this machine holds now, read the documented way:
// a test that expects what an empty log gives asks first, instead of
// assuming the log is empty (Wine's are; a Windows machine's are not).
#pragma once

#include <windows.h>

#include "common/win32_handles.h"

namespace kestrava::test {

// The number of records in the log (L"System", L"Application"); -1 when it
// cannot be opened or counted.
inline long long EventLogRecordCount(const wchar_t* logName) {
    const EventLogHandle log(::OpenEventLogW(nullptr, logName));
    DWORD count = 0;
    if (!log || !::GetNumberOfEventLogRecords(log.Get(), &count)) {
        return -1;
    }
    return count;
}

}  // namespace kestrava::test
