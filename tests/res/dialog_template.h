// Reads an extended dialog template (DLGTEMPLATEEX and its items) into
// plain values, so tests can compare it with the layout the program needs.
#pragma once

#include "resource_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrava::test {

struct DialogItem {
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::int32_t id = 0;
    std::wstring windowClass;  // predefined classes by name: "Button", "Static"...
    std::wstring text;         // an ordinal (a picture's resource id) as "#141"
};

struct DialogTemplate {
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu;
    std::wstring windowClass;
    std::wstring caption;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring typeface;
    std::vector<DialogItem> items;
};

// Throws std::runtime_error (or std::out_of_range) when the bytes are not a
// complete extended template.
DialogTemplate ParseDialogTemplateEx(const ResourceBytes& bytes);

}  // namespace kestrava::test
