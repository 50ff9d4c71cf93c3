// Diagnostic traces, printf-style, with the operation's own name as the first
// argument: KTRACE("%s - Entered", "GetRegistryValue").
// Debug builds on Windows write each line with OutputDebugStringA; everywhere
// else the condition is a constant false and the call is compiled away (the
// arguments are still type-checked, and nothing counts as unused).
#pragma once

namespace kestrava {

#if defined(_WIN32) && !defined(NDEBUG)
inline constexpr bool kTraceEnabled = true;
#else
inline constexpr bool kTraceEnabled = false;
#endif

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kestrava

#define KTRACE(...)                                             \
    do {                                                        \
        if constexpr (::kestrava::kTraceEnabled) {              \
            ::kestrava::Trace(__VA_ARGS__);                     \
        }                                                       \
    } while (0)
