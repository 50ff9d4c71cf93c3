// ToolTipCtrl: a tooltip window owned by a control, destroyed with the object.
//
// Tools are identified as the platform does: a tool with a rectangle is the
// pair (window, id); a tool without one is the window itself (TTF_IDISHWND).
// The tooltip does not watch the tool's messages (no TTF_SUBCLASS): its owner
// relays the mouse messages it wants shown.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace kestrava {

class ToolTipCtrl {
public:
    ToolTipCtrl() = default;
    ~ToolTipCtrl();
    ToolTipCtrl(const ToolTipCtrl&) = delete;
    ToolTipCtrl& operator=(const ToolTipCtrl&) = delete;

    HWND Get() const { return m_hWnd; }
    explicit operator bool() const { return m_hWnd != nullptr; }

    // Creates the tooltip window owned by `owner`; false when it could not be
    // made (or already exists).
    bool Create(HWND owner, DWORD style = 0);

    // rect null: the tool is the whole window (id 0 names it below);
    // otherwise the tool (window, id) covers rect.
    bool AddTool(HWND window, const char* text, const RECT* rect, UINT_PTR id);
    void UpdateTipText(HWND window, const char* text, UINT_PTR id) const;
    // The tool's current text, or "" when there is no such tool.
    std::string GetText(HWND window, UINT_PTR id) const;

    void RelayEvent(const MSG& message) const;
    void Activate(bool active) const;
    void SetMaxTipWidth(int width) const;
    void Update() const;
    void Pop() const;

private:
    TOOLINFOA ToolInfo(HWND window, UINT_PTR id) const;

    HWND m_hWnd = nullptr;
};

}  // namespace kestrava
