// The bounded controls read back as a person checks them: with Wine's own
// reg.exe, a client independent of the programs, and the local date by the
// system's own calendar.
#pragma once

#include <string>

namespace kestrava::test {

// What reg.exe says of one value beside the Automatic Updates key:
// "REG_DWORD 0x16d", "REG_SZ 2026-12-18", or "absent".
std::string RegQuery(const char* name);

// The local date N days from today, by the system's own calendar
// (SYSTEMTIME through FILETIME), independent of the programs'.
std::string LocalDateFromToday(int nDays);

}  // namespace kestrava::test
