// Finding, reading and dismissing the message boxes of another process, as
// a person would meet them: a "#32770" window owned by the program's dialog,
// its caption, the body text (the static with id 0xFFFF), the icon it shows
// and its buttons.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kestrava::e2e {

enum class MessageBoxIcon { None, Information, Warning, Error, Unrecognised };

std::ostream& operator<<(std::ostream& out, MessageBoxIcon icon);

struct MessageBoxContent {
    std::string caption;
    std::string text;
    MessageBoxIcon icon = MessageBoxIcon::Unrecognised;
    std::vector<std::string> buttons;  // captions, in tab order
};

// The visible message box of the process that `owner` owns, or null.
HWND FindMessageBox(DWORD processId, HWND owner);

// Reads everything a person sees on the box. The icon is recognised by its
// pixels on the screen, compared with the system's own information, warning
// and error icons, since an icon handle means nothing in another process.
MessageBoxContent ReadMessageBox(HWND box);

// Clicks the box's only button and waits until the box is gone.
::testing::AssertionResult DismissMessageBox(HWND box);

}  // namespace kestrava::e2e
