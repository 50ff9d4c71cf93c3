/*
 * Wraps a tooltip window and sends it the platform's TTM messages. Create comes first; AddTool
 * then registers tools, and the text methods find them again by the same window and id. ToolInfo
 * builds that identity for all three, so adding and looking up agree. Tips appear only as the
 * owner passes mouse messages to RelayEvent.
 */
#include "framework/tooltip.h"

namespace kestrava {

namespace {
// Tip texts are at most this long (the limit of a tip-text update).
constexpr int kMaxTipText = 1024;
}  // namespace

ToolTipCtrl::~ToolTipCtrl() {
    if (m_hWnd != nullptr) {
        ::DestroyWindow(m_hWnd);
    }
}

bool ToolTipCtrl::Create(HWND owner, DWORD style) {
    if (m_hWnd != nullptr) {
        return false;
    }
    m_hWnd = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    return m_hWnd != nullptr;
}

// The identity must match the one used at registration. Id 0 selects the whole-window form, so a
// tool with a rectangle needs a nonzero id.
TOOLINFOA ToolTipCtrl::ToolInfo(HWND window, UINT_PTR id) const {
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    if (id == 0) {
        info.uFlags = TTF_IDISHWND;
        // A child window is registered under its parent; a window without one stands in as its
        // own.
        info.hwnd = ::GetParent(window) != nullptr ? ::GetParent(window) : window;
        info.uId = reinterpret_cast<UINT_PTR>(window);
    } else {
        info.hwnd = window;
        info.uId = id;
    }
    return info;
}

bool ToolTipCtrl::AddTool(HWND window, const char* text, const RECT* rect, UINT_PTR id) {
    if (m_hWnd == nullptr) {
        return false;
    }
    // Without a rectangle the caller's id is dropped, so such a tool is later found with id 0
    // only.
    TOOLINFOA info = ToolInfo(window, rect != nullptr ? id : 0);
    if (rect != nullptr) {
        info.rect = *rect;
    }
    info.lpszText = const_cast<char*>(text);
    return ::SendMessageA(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
}

void ToolTipCtrl::UpdateTipText(HWND window, const char* text, UINT_PTR id) const {
    if (m_hWnd == nullptr) {
        return;
    }
    TOOLINFOA info = ToolInfo(window, id);
    info.lpszText = const_cast<char*>(text);
    ::SendMessageA(m_hWnd, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

std::string ToolTipCtrl::GetText(HWND window, UINT_PTR id) const {
    if (m_hWnd == nullptr) {
        return {};
    }
    // One byte more than the longest text, for the terminator: 1025 in all. It starts zeroed, so
    // an unknown tool yields an empty string.
    char text[kMaxTipText + 1] = {};
    TOOLINFOA info = ToolInfo(window, id);
    info.lpszText = text;
    ::SendMessageA(m_hWnd, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    return text;
}

void ToolTipCtrl::RelayEvent(const MSG& message) const {
    if (m_hWnd != nullptr) {
        ::SendMessageA(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
    }
}

// Like the three methods below, this sends without checking for a window; before Create the
// message goes nowhere.
void ToolTipCtrl::Activate(bool active) const {
    ::SendMessageA(m_hWnd, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

void ToolTipCtrl::SetMaxTipWidth(int width) const {
    ::SendMessageA(m_hWnd, TTM_SETMAXTIPWIDTH, 0, width);
}

void ToolTipCtrl::Update() const {
    ::SendMessageA(m_hWnd, TTM_UPDATE, 0, 0);
}

void ToolTipCtrl::Pop() const {
    ::SendMessageA(m_hWnd, TTM_POP, 0, 0);
}

}  // namespace kestrava
