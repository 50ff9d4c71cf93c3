// The About box of the program, opened and closed the ways a person does it:
// from the system menu (Alt+Space, then the item's mnemonic), from the
// "About" link (a mouse click), and closed with Escape, Enter or the close
// box in its caption (a mouse click).
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/e2e/kestrava_app_driver.h"

namespace kestrava::e2e {

inline constexpr char kAboutCaption[] = "About Kestrava";

// What identifies the box to a person.
struct AboutBoxView {
    std::string caption;
    std::string heading;
    std::string webAddress;
    SIZE clientSize{};
    bool ownedByMainDialog = false;

    bool operator==(const AboutBoxView& other) const;
};
std::ostream& operator<<(std::ostream& out, const AboutBoxView& view);
AboutBoxView ReadAboutBox(HWND box, HWND mainDialog);

// The visible About box of the program, or null.
HWND FindAboutBox(const KestravaApp& app);

// The client size the dialog manager gives the About box template of the
// program file, in this process and this prefix's dialog font: the template
// read from the file, a hidden dialog built from it here. Nothing when the
// file has no such template or the dialog cannot be built.
std::optional<SIZE> AboutBoxTemplateClientSize(const std::wstring& programPath);

::testing::AssertionResult OpenAboutBoxFromSystemMenu(KestravaApp& app, HWND& box);
::testing::AssertionResult OpenAboutBoxFromLink(KestravaApp& app, HWND& box);

enum class AboutBoxClose { EscapeKey, EnterKey, CloseBox };
std::ostream& operator<<(std::ostream& out, AboutBoxClose way);

// Closes the box and waits until it is gone and the main dialog takes input
// again.
::testing::AssertionResult CloseAboutBox(KestravaApp& app, HWND box, AboutBoxClose way);

}  // namespace kestrava::e2e
