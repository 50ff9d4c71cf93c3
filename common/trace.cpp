/*
 * Formats one trace line and writes it to the debugger or stderr.
 */
#include "common/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kestrava {

void Trace(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer output is cut at 1021 characters, leaving room for the newline.
    std::vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    std::strcat(line, "\n");
#if defined(_WIN32)
    OutputDebugStringA(line);
#else
    std::fputs(line, stderr);
#endif
}

}  // namespace kestrava
