// The name of the account behind a SID, as Event Viewer shows it.
#pragma once

#include <windows.h>

#include <cstddef>

namespace kestrava {

// Writes "DOMAIN\user" for sid into name (cch wide characters, cut to fit
// and always terminated), or the SID's string form ("S-1-5-21-...") where
// the account cannot be looked up. Returns false, with name empty, for a
// null SID or when neither can be had.
bool GetAccountName(PSID sid, wchar_t* name, std::size_t cch);

}  // namespace kestrava
