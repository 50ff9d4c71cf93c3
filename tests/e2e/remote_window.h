// Reading windows of another process. Messages are sent with a time limit,
// so a hung program fails a test instead of hanging it; texts are read as
// Unicode (what the window system hands across processes) and returned as
// UTF-8.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrava::e2e {

// SendMessageTimeoutW with the driver's limit; nothing when the window did
// not answer in time or is gone.
std::optional<LRESULT> SendBounded(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

std::string WindowText(HWND hwnd);
std::string ClassNameOf(HWND hwnd);
std::string ToUtf8(const std::wstring& text);

// Top-level windows of a process, in z-order.
std::vector<HWND> TopLevelWindowsOf(DWORD processId);
// Direct children of a window, in z-order (the tab order of a dialog).
std::vector<HWND> ChildrenOf(HWND parent);

// The window that has the keyboard focus in the thread that owns `hwnd`.
HWND FocusOfThreadOwning(HWND hwnd);

// Posts a key press (down, then up) to a window, as the keyboard would.
bool PostKeyPress(HWND hwnd, UINT virtualKey);

// Bounding rectangle on the screen.
RECT ScreenRectOf(HWND hwnd);

}  // namespace kestrava::e2e
