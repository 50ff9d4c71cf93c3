// The "Update settings" dialog of the program, driven as a person uses it:
// opened from the main dialog's "Settings" link (a mouse click) or its
// system menu (Alt+Space, then the item), its boxes ticked, numbers and a
// release typed, Apply pressed and its message box answered, closed with
// Escape.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/e2e/kestrava_app_driver.h"
#include "tests/e2e/message_box.h"

namespace kestrava::e2e {

inline constexpr char kSettingsCaption[] = "Update settings";

// What the dialog shows.
struct SettingsView {
    bool paused = false;
    std::string pauseDays;
    std::string until;
    bool deferFeature = false;
    std::string featureDays;
    bool deferQuality = false;
    std::string qualityDays;
    bool driversExcluded = false;
    bool pinned = false;
    std::string product;
    std::string release;
    std::string notes;

    bool operator==(const SettingsView& other) const;
};
std::ostream& operator<<(std::ostream& out, const SettingsView& view);

// What it shows on a machine where none of the controls is set, counted
// from the local date today (for the "until" label).
SettingsView NothingSetView();

// Writes controls as another program would (a pause with 10 days left, a
// quality deferral of 7 days, drivers kept out, a pin to Windows 10 22H2),
// none of which draws a note on this machine, and returns what the dialog
// shows for them.
::testing::AssertionResult HoldSomeControls(SettingsView& shown);

// The visible dialog of the program, or null.
HWND FindSettingsDialog(const KestravaApp& app);

class SettingsDialog {
public:
    explicit SettingsDialog(KestravaApp& app) : m_app(app) {}

    ::testing::AssertionResult OpenFromLink();
    ::testing::AssertionResult OpenFromSystemMenu();
    // Waits for the dialog opened some other way (a key on the link) until
    // it shows what the machine holds.
    ::testing::AssertionResult WaitUntilShown();

    HWND Window() const { return m_dialog; }
    HWND Control(int id) const { return ::GetDlgItem(m_dialog, id); }
    SettingsView Read() const;

    // Ticks or clears a box (the pause button too) with a click, and waits
    // until it shows that.
    ::testing::AssertionResult SetChecked(int id, bool checked);
    // Types text into an entry in place of what it held.
    ::testing::AssertionResult TypeInto(int id, const std::string& text);
    // Chooses a product of the drop-down list with the arrow keys.
    ::testing::AssertionResult ChooseProduct(const std::string& product);
    // Presses Apply, reads the message box that follows and answers it;
    // returns once the dialog shows what the machine holds again.
    ::testing::AssertionResult Apply(MessageBoxContent& content);
    // Reads and answers the message box that Apply (or Enter) brought up;
    // returns once the dialog takes input again.
    ::testing::AssertionResult AnswerMessageBox(MessageBoxContent& content);
    // Escape; waits until the dialog is gone and the main dialog takes input.
    ::testing::AssertionResult CloseWithEscape();

    ::testing::AssertionResult Settle() const;

private:

    KestravaApp& m_app;
    HWND m_dialog = nullptr;
};

}  // namespace kestrava::e2e
