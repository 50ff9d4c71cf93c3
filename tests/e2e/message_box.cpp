#include "tests/e2e/message_box.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/screenshot.h"

namespace kestrava::e2e {

namespace {

constexpr int kBodyTextId = 0xFFFF;
constexpr char kDialogClass[] = "#32770";

std::vector<HWND> ChildrenOfClass(HWND parent, const char* className) {
    std::vector<HWND> found;
    for (HWND child : ChildrenOf(parent)) {
        if (ClassNameOf(child) == className) {
            found.push_back(child);
        }
    }
    return found;
}

HWND IconStaticOf(HWND box) {
    for (HWND child : ChildrenOfClass(box, "Static")) {
        const auto style = static_cast<DWORD>(::GetWindowLongPtrW(child, GWL_STYLE));
        if ((style & SS_TYPEMASK) == SS_ICON && ::IsWindowVisible(child)) {
            return child;
        }
    }
    return nullptr;
}

// Tests run side by side on one display: another program's window may lie
// over the box. Whether one covers the icon's area; if so, the box is raised
// (not activated) for the next look.
bool RaiseIfCovered(HWND box, const RECT& area) {
    const POINT corners[] = {{area.left, area.top}, {area.right - 1, area.top},
                             {area.left, area.bottom - 1}, {area.right - 1, area.bottom - 1}};
    for (const POINT& corner : corners) {
        // The static itself, or the box where the static lets the hit through.
        if (::GetAncestor(::WindowFromPoint(corner), GA_ROOT) != box) {
            ::SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            return true;
        }
    }
    return false;
}

// The candidate whose picture is clearly nearest to what the screen shows,
// or nothing while the icon is not (yet) on top or recognisable.
std::optional<MessageBoxIcon> RecogniseIcon(HWND box, HWND iconStatic) {
    const RECT area = ScreenRectOf(iconStatic);
    if (RaiseIfCovered(box, area)) {
        return std::nullopt;
    }
    const auto shown = CaptureScreen(area);
    if (!shown) {
        return std::nullopt;
    }
    // Icon corners are transparent, so the corner shows the box's background.
    const std::uint32_t background = shown->At(0, 0);
    struct Candidate {
        MessageBoxIcon kind;
        LPCSTR resource;
    };
    const std::array<Candidate, 3> candidates{{
        {MessageBoxIcon::Information, IDI_INFORMATION},
        {MessageBoxIcon::Warning, IDI_WARNING},
        {MessageBoxIcon::Error, IDI_ERROR},
    }};
    std::array<std::uint64_t, 3> distances{};
    for (size_t i = 0; i < candidates.size(); ++i) {
        const auto drawn = RenderIcon(::LoadIconA(nullptr, candidates[i].resource), shown->Width(), shown->Height(),
                                      background);
        distances[i] = drawn ? shown->DistanceTo(*drawn) : UINT64_MAX;
    }
    const auto best = static_cast<size_t>(std::min_element(distances.begin(), distances.end()) - distances.begin());
    for (size_t i = 0; i < distances.size(); ++i) {
        if (i != best && distances[best] * 2 >= distances[i]) {
            return std::nullopt;
        }
    }
    return candidates[best].kind;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::None:
        return out << "no icon";
    case MessageBoxIcon::Information:
        return out << "information icon";
    case MessageBoxIcon::Warning:
        return out << "warning icon";
    case MessageBoxIcon::Error:
        return out << "error icon";
    case MessageBoxIcon::Unrecognised:
        break;
    }
    return out << "unrecognised icon";
}

HWND FindMessageBox(DWORD processId, HWND owner) {
    for (HWND window : TopLevelWindowsOf(processId)) {
        if (::GetWindow(window, GW_OWNER) == owner && ::IsWindowVisible(window) &&
            ClassNameOf(window) == kDialogClass) {
            return window;
        }
    }
    return nullptr;
}

MessageBoxContent ReadMessageBox(HWND box) {
    MessageBoxContent content;
    content.caption = WindowText(box);
    content.text = WindowText(::GetDlgItem(box, kBodyTextId));
    for (HWND button : ChildrenOfClass(box, "Button")) {
        if (::IsWindowVisible(button)) {
            content.buttons.push_back(WindowText(button));
        }
    }
    const HWND iconStatic = IconStaticOf(box);
    if (iconStatic == nullptr) {
        content.icon = MessageBoxIcon::None;
        return content;
    }
    // The box may still be painting when it is first seen.
    std::optional<MessageBoxIcon> icon;
    WaitUntil([&] { return (icon = RecogniseIcon(box, iconStatic)).has_value(); });
    content.icon = icon.value_or(MessageBoxIcon::Unrecognised);
    return content;
}

::testing::AssertionResult DismissMessageBox(HWND box) {
    std::vector<HWND> buttons;
    for (HWND button : ChildrenOfClass(box, "Button")) {
        if (::IsWindowVisible(button)) {
            buttons.push_back(button);
        }
    }
    if (buttons.size() != 1) {
        return ::testing::AssertionFailure() << "the message box has " << buttons.size() << " buttons, not one";
    }
    ::PostMessageW(buttons.front(), BM_CLICK, 0, 0);
    if (!WaitUntil([&] { return !::IsWindow(box); })) {
        return ::testing::AssertionFailure() << "the message box is still there after its button was clicked";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kestrava::e2e
