/*
 * Tells from the pointer size and the WOW64 test which registry view policy access uses.
 */
#include "update/policy/registry_view.h"

#include "common/system_functions.h"
#include "common/trace.h"

namespace kestrava {

BOOL Check64bitSystem() {
    // Looked up once; absent before Windows XP SP2.
    const auto isWow64Process = Kernel32().IsWow64Process;
    if (isWow64Process == nullptr) {
        return FALSE;
    }
    BOOL b64bitsystem = FALSE;
    isWow64Process(GetCurrentProcess(), &b64bitsystem);
    KTRACE("%s - **** Value of b64bitsystem = %d", "Check64bitSystem", b64bitsystem);
    return b64bitsystem;
}

unsigned PolicyRegistryView() {
    // The pointer size is needed too: in an ordinary 64-bit process the WOW64 test gives 0.
    return sizeof(void*) == 8 || Check64bitSystem() ? 64 : 32;
}

}  // namespace kestrava
