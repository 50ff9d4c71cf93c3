// Text in the system's ANSI code page, as the programs keep it, widened for
// the calls that take only UTF-16 (COM, the shell).
#pragma once

#include <string>

namespace kestrava {

// The whole of text in UTF-16; empty for null or text that cannot be converted.
std::wstring WidenAnsi(const char* text);

}  // namespace kestrava
