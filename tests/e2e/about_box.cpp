/*
 * Drives the About box of a running program from outside. The two opening functions act on the
 * main dialog, then share one wait that finds the box among the process's top-level windows and
 * checks that it answers. The handle found goes to ReadAboutBox for a comparable snapshot and to
 * CloseAboutBox, which ends by settling the program. Separately, a dialog built in this process
 * from the program file's template gives the client size to expect.
 */
#include "tests/e2e/about_box.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/remote_window.h"
#include "tests/e2e/system_menu.h"
#include "tests/e2e/user_input.h"

namespace kestrava::e2e {

namespace {

// The system's class for dialogs in general, so FindAboutBox has to match the caption as well.
constexpr char kDialogClass[] = "#32770";

// FALSE leaves each message to the dialog manager, so the dialog gets default handling only.
INT_PTR CALLBACK DefaultDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

::testing::AssertionResult WaitForAboutBox(const KestravaApp& app, HWND& box) {
    // Each poll stores its result in box, so the caller has the handle as soon as the wait
    // succeeds.
    if (!WaitUntil([&] { return (box = FindAboutBox(app)) != nullptr; })) {
        return ::testing::AssertionFailure() << "no \"" << kAboutCaption << "\" box appeared";
    }
    // Answers once its initialisation is over.
    if (!SendBounded(box, WM_NULL)) {
        return ::testing::AssertionFailure() << "the About box does not answer";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// SIZE has no comparison of its own, so cx and cy are compared one by one.
bool AboutBoxView::operator==(const AboutBoxView& other) const {
    return caption == other.caption && heading == other.heading && webAddress == other.webAddress &&
           clientSize.cx == other.clientSize.cx && clientSize.cy == other.clientSize.cy &&
           ownedByMainDialog == other.ownedByMainDialog;
}

// GoogleTest prints both views through this when a comparison of them fails.
std::ostream& operator<<(std::ostream& out, const AboutBoxView& view) {
    return out << "{\"" << view.caption << "\", heading \"" << view.heading << "\", web address \""
               << view.webAddress << "\", client " << view.clientSize.cx << " x " << view.clientSize.cy << ", "
               << (view.ownedByMainDialog ? "owned by the main dialog" : "not owned by the main dialog") << "}";
}

std::ostream& operator<<(std::ostream& out, AboutBoxClose way) {
    switch (way) {
    case AboutBoxClose::EscapeKey:
        return out << "Escape";
    case AboutBoxClose::EnterKey:
        return out << "Enter";
    case AboutBoxClose::CloseBox:
        return out << "close box";
    }
    // Reached only by a value that is none of the three enumerators.
    return out << "?";
}

AboutBoxView ReadAboutBox(HWND box, HWND mainDialog) {
    AboutBoxView view;
    view.caption = WindowText(box);
    view.heading = WindowText(::GetDlgItem(box, IDC_ABOUT_HEADING));
    view.webAddress = WindowText(::GetDlgItem(box, IDC_ABOUT_WEBLINK));
    RECT client{};
    ::GetClientRect(box, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    view.clientSize = SIZE{client.right, client.bottom};
    view.ownedByMainDialog = ::GetWindow(box, GW_OWNER) == mainDialog;
    return view;
}

std::optional<SIZE> AboutBoxTemplateClientSize(const std::wstring& programPath) {
    // Loaded as data, the program file only serves its resources; none of its code runs here.
    const HMODULE file =
        ::LoadLibraryExW(programPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (file == nullptr) {
        return std::nullopt;
    }
    std::optional<SIZE> size;
    const HRSRC info = ::FindResourceW(file, MAKEINTRESOURCEW(IDD_ABOUTBOX), MAKEINTRESOURCEW(5));  // RT_DIALOG
    const HGLOBAL loaded = info != nullptr ? ::LoadResource(file, info) : nullptr;
    const DWORD bytes = info != nullptr ? ::SizeofResource(file, info) : 0;
    // Sixteen bytes are four DWORDs, the least for which copy[3] exists.
    if (loaded != nullptr && bytes >= 16) {
        // A copy without WS_VISIBLE (DLGTEMPLATEEX::style, the fourth DWORD).
        std::vector<DWORD> copy((bytes + sizeof(DWORD) - 1) / sizeof(DWORD));
        // The buffer is rounded up to whole DWORDs, which also aligns the template as the dialog
        // manager requires: 30 bytes make (30 + 3) / 4 = 8 DWORDs.
        std::memcpy(copy.data(), ::LockResource(loaded), bytes);
        copy[3] &= ~static_cast<DWORD>(WS_VISIBLE);
        const HWND dialog = ::CreateDialogIndirectParamW(file, reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()), nullptr,
                                                         &DefaultDialogProc, 0);
        if (dialog != nullptr) {
            RECT client{};
            ::GetClientRect(dialog, &client);
            size = SIZE{client.right, client.bottom};
            ::DestroyWindow(dialog);
        }
    }
    ::FreeLibrary(file);
    return size;
}

HWND FindAboutBox(const KestravaApp& app) {
    for (HWND window : TopLevelWindowsOf(app.ProcessId())) {
        // A box that is created but not yet shown does not count as open.
        if (::IsWindowVisible(window) && ClassNameOf(window) == kDialogClass && WindowText(window) == kAboutCaption) {
            return window;
        }
    }
    return nullptr;
}

::testing::AssertionResult OpenAboutBoxFromSystemMenu(KestravaApp& app, HWND& box) {
    // "About Kestrava..." is the menu's last item.
    const ::testing::AssertionResult chosen =
        ChooseFromSystemMenu(app, 1, [&] { return FindAboutBox(app) != nullptr; });
    // The menu's own failure message is passed on, and box stays as the caller had it.
    if (!chosen) {
        return chosen;
    }
    return WaitForAboutBox(app, box);
}

::testing::AssertionResult OpenAboutBoxFromLink(KestravaApp& app, HWND& box) {
    if (!ClickAt(CentreOf(app.Control(IDC_ABOUT_LINK)))) {
        return ::testing::AssertionFailure() << "the About link could not be clicked";
    }
    return WaitForAboutBox(app, box);
}

::testing::AssertionResult CloseAboutBox(KestravaApp& app, HWND box, AboutBoxClose way) {
    bool sent = false;
    switch (way) {
    case AboutBoxClose::EscapeKey:
        // The key goes to the window with the focus, as typed input would, or to the box itself
        // when its thread has no focus window.
        sent = PostKeyPress(FocusOfThreadOwning(box) ? FocusOfThreadOwning(box) : box, VK_ESCAPE);
        break;
    case AboutBoxClose::EnterKey:
        sent = PostKeyPress(FocusOfThreadOwning(box) ? FocusOfThreadOwning(box) : box, VK_RETURN);
        break;
    case AboutBoxClose::CloseBox: {
        POINT closeBox{};
        if (!FindCloseBox(box, closeBox)) {
            return ::testing::AssertionFailure() << "the About box has no close box in its caption";
        }
        sent = ClickAt(closeBox);
        break;
    }
    }
    if (!sent) {
        return ::testing::AssertionFailure() << way << " could not be given to the About box";
    }
    // A box that is hidden but not yet destroyed counts as closed too.
    if (!WaitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); })) {
        return ::testing::AssertionFailure() << "the About box is still open after " << way;
    }
    // A disabled window takes no mouse or keyboard input, so a caller's next click on the dialog
    // would be lost if this returned earlier.
    if (!WaitUntil([&] { return ::IsWindowEnabled(app.Dialog()) != FALSE; })) {
        return ::testing::AssertionFailure() << "the main dialog stays disabled after the About box closed";
    }
    return app.Settle();
}

}  // namespace kestrava::e2e
