// Drives the real Kestrava.exe from outside, as a person would: starts it,
// finds its main dialog, reads its controls, clicks, presses keys, answers
// its message boxes. Every wait is bounded; a program still running when
// the driver goes is ended through its process handle.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/win32_handles.h"
#include "tests/e2e/message_box.h"

namespace kestrava::e2e {

// What the main dialog shows of the switch and its options.
struct DialogState {
    bool enableChecked = false;
    bool disableChecked = false;
    std::string actionCaption;
    bool noRestartChecked = false;
    bool noRestartEnabled = false;
    int optionSelection = -1;
    bool optionsEnabled = false;

    bool operator==(const DialogState& other) const;
};
std::ostream& operator<<(std::ostream& out, const DialogState& state);

// Which build of the program to start: its file and the caption of its main
// dialog. A shipped program is taken from the folder of the programs under
// test (tests/support/programs_under_test.h), a test build of it from beside
// this test program (fileName may then name a subfolder).
struct ProgramUnderTest {
    const wchar_t* fileName;
    const char* caption;
    bool shipped = false;
};
ProgramUnderTest DefaultProgram();

// The path of a file in this test program's folder (relative may name a
// subfolder).
std::wstring BesideThisProgram(const wchar_t* relative);

// Starts program with its own folder as the current folder, as Explorer
// would. The process handle, or an empty one with the reason in
// GetLastError; processId is set on success.
KernelHandle StartInItsFolder(const std::wstring& program, DWORD& processId);

class KestravaApp {
public:
    explicit KestravaApp(ProgramUnderTest program = DefaultProgram()) : m_program(program) {}
    ~KestravaApp();
    KestravaApp(const KestravaApp&) = delete;
    KestravaApp& operator=(const KestravaApp&) = delete;

    // The program's file.
    std::wstring ProgramPath() const;

    // Starts the program and waits until its main dialog is shown.
    ::testing::AssertionResult Start();
    // Takes over a copy of the program that something else started: waits
    // until a main dialog of it is shown by a process other than this one.
    ::testing::AssertionResult Adopt();

    HWND Dialog() const { return m_dialog; }
    HANDLE Process() const { return m_process.Get(); }
    DWORD ProcessId() const { return m_processId; }
    HWND Control(int id) const { return ::GetDlgItem(m_dialog, id); }

    std::string Text(int id) const;
    int CheckState(int id) const;  // BM_GETCHECK; -1 when it cannot be read
    bool IsEnabled(int id) const;
    int ComboSelection(int id) const;  // CB_GETCURSEL; -1 for none or unreadable
    std::vector<std::string> ComboItems(int id) const;
    DialogState ReadState() const;

    // Clicks a radio button or check box and waits until its check state
    // has become `expected` (the click's handler has then run).
    ::testing::AssertionResult ClickToCheckState(int id, int expected);
    // Clicks the action button; what follows is the caller's to wait for.
    void ClickActionButton();

    // Gives a control the keyboard focus through the dialog manager.
    ::testing::AssertionResult Focus(int id);
    // Presses a key on whatever control has the focus.
    ::testing::AssertionResult PressKey(UINT virtualKey);
    // Moves the selection of a combo box with the arrow keys.
    ::testing::AssertionResult SelectComboItem(int id, int index);

    // Waits for the message box of the dialog, reads it, clicks its button
    // and waits until the program has carried on from it.
    ::testing::AssertionResult AnswerMessageBox(MessageBoxContent& content);
    bool HasMessageBox() const;

    // Returns once the program has handled everything sent before.
    ::testing::AssertionResult Settle() const;

    ::testing::AssertionResult WaitForExit();
    bool IsRunning() const;
    // The program's exit code once it has ended (STILL_ACTIVE before).
    DWORD ExitCode() const;

private:
    void Kill();

    ProgramUnderTest m_program;
    KernelHandle m_process;
    DWORD m_processId = 0;
    HWND m_dialog = nullptr;
};

}  // namespace kestrava::e2e
