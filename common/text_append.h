// Text put together piece by piece in place. A chain such as
// "a" + b + "c" builds and frees a temporary string at every step, and
// in the shipped build that code is repeated at each use.
#pragma once

#include <string>

namespace kestrava {

inline void AppendPart(std::string& text, const char* part) {
    text += part;
}

inline void AppendPart(std::string& text, const std::string& part) {
    text += part;
}

template <typename... Parts>
void AppendParts(std::string& text, const Parts&... parts) {
    (AppendPart(text, parts), ...);
}

}  // namespace kestrava
