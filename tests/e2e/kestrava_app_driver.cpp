/*
 * Drives the program under test from another process through its windows, as a user would. Start
 * launches it and Adopt takes over one already running; either sets the process and dialog that
 * the other methods rely on, so one of them must succeed first. Actions are mostly posted, then
 * their effect is polled for, and Settle finally checks that the dialog still answers. Reading
 * methods send bounded messages and fall back to a fixed value when no answer comes. The
 * destructor ends the process if it is still running.
 */
#include "tests/e2e/kestrava_app_driver.h"

#include <vector>

#include "kestrava_settings.h"
#include "res/resource.h"
#include "tests/e2e/bounded_wait.h"
#include "tests/e2e/remote_window.h"
#include "tests/support/exit_code.h"
#include "tests/support/process_start.h"
#include "tests/support/programs_under_test.h"

namespace kestrava::e2e {

namespace {

// The system's window class for dialogs. Message boxes have it too, so the searches below also
// compare the caption.
constexpr char kDialogClass[] = "#32770";

// Returns null while the dialog is hidden or not yet created, which lets Start call it repeatedly
// until it appears.
HWND FindMainDialog(DWORD processId, const char* caption) {
    for (HWND window : TopLevelWindowsOf(processId)) {
        if (::IsWindowVisible(window) && ClassNameOf(window) == kDialogClass && WindowText(window) == caption) {
            return window;
        }
    }
    return nullptr;
}

// Returning TRUE keeps the enumeration going; FALSE would end it after the first window.
BOOL CALLBACK CollectTopLevel(HWND window, LPARAM lParam) {
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
    return TRUE;
}

// A visible main dialog of any process but this one.
HWND FindAnyMainDialog(const char* caption) {
    std::vector<HWND> windows;
    ::EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        // This process is left out before any text is read. If several programs show such a
        // dialog, the first one enumerated is taken.
        if (processId != ::GetCurrentProcessId() && ::IsWindowVisible(window) &&
            ClassNameOf(window) == kDialogClass && WindowText(window) == caption) {
            return window;
        }
    }
    return nullptr;
}

// The focus may sit in an inner window of a control, such as the edit field of a combo box, and
// that counts as the control having it.
bool IsSameOrChild(HWND window, HWND control) {
    return window != nullptr && (window == control || ::IsChild(control, window));
}

}  // namespace

ProgramUnderTest DefaultProgram() {
    // The final true marks the program as shipped, so ProgramPath asks the test support for its
    // place and does not look beside the test program.
    return {L"Kestrava.exe", KESTRAVA_DIALOG_CAPTION, true};
}

// A new field must be added here and in the output below, or two differing states would compare
// equal or print alike.
bool DialogState::operator==(const DialogState& other) const {
    return enableChecked == other.enableChecked && disableChecked == other.disableChecked &&
           actionCaption == other.actionCaption && noRestartChecked == other.noRestartChecked &&
           noRestartEnabled == other.noRestartEnabled && optionSelection == other.optionSelection &&
           optionsEnabled == other.optionsEnabled;
}

std::ostream& operator<<(std::ostream& out, const DialogState& state) {
    return out << "{Enable " << (state.enableChecked ? "checked" : "unchecked") << ", Disable "
               << (state.disableChecked ? "checked" : "unchecked") << ", action button \"" << state.actionCaption
               << "\", no-restart box " << (state.noRestartChecked ? "checked" : "unchecked") << " and "
               << (state.noRestartEnabled ? "enabled" : "greyed") << ", option " << state.optionSelection << " "
               << (state.optionsEnabled ? "enabled" : "greyed") << "}";
}

KestravaApp::~KestravaApp() {
    Kill();
}

std::wstring BesideThisProgram(const wchar_t* relative) {
    return test::ThisProgramsFolder() + relative;
}

// Needs a full path, as the folder is whatever stands before the last backslash. processId is
// written only on success.
KernelHandle StartInItsFolder(const std::wstring& program, DWORD& processId) {
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
    // Quoted, so that a path with spaces stays one argument.
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION created{};
    if (!test::StartProcess(program, commandLine, FALSE, 0, folder.c_str(), startup, created)) {
        return KernelHandle();
    }
    const KernelHandle thread(created.hThread);
    processId = created.dwProcessId;
    return KernelHandle(created.hProcess);
}

std::wstring KestravaApp::ProgramPath() const {
    return m_program.shipped ? test::ProgramUnderTestPath(m_program.fileName) : BesideThisProgram(m_program.fileName);
}

::testing::AssertionResult KestravaApp::Start() {
    // Three steps: create the process, let it reach its first idle moment, then poll for the
    // dialog. The idle wait's result is ignored because the poll decides.
    const std::wstring program = ProgramPath();
    m_process = StartInItsFolder(program, m_processId);
    if (!m_process) {
        return ::testing::AssertionFailure() << "could not start " << ToUtf8(program) << ": error "
                                             << ::GetLastError();
    }

    ::WaitForInputIdle(m_process.Get(), static_cast<DWORD>(kUiWait.count()));
    // The search stores its result in m_dialog on each round. The second condition ends the wait
    // early when the program has quit, so that a crash at startup does not use up the full time.
    WaitUntil([&] { return (m_dialog = FindMainDialog(m_processId, m_program.caption)) != nullptr || !IsRunning(); });
    if (m_dialog == nullptr) {
        auto failure = ::testing::AssertionFailure()
                       << "no visible \"" << m_program.caption << "\" dialog appeared";
        DWORD exitCode = 0;
        // A program that still runs has no exit code to report, so the message then says only that
        // the dialog is missing.
        if (!IsRunning() && ::GetExitCodeProcess(m_process.Get(), &exitCode)) {
            failure << "; the program ended with exit code " << test::DescribeExitCode(exitCode);
        }
        return failure;
    }
    return Settle();
}

std::string KestravaApp::Text(int id) const {
    return WindowText(Control(id));
}

// Gives -1 when the control does not answer in time. That equals none of the BST_ values, so
// ReadState takes it as not checked.
int KestravaApp::CheckState(int id) const {
    return static_cast<int>(SendBounded(Control(id), BM_GETCHECK).value_or(-1));
}

bool KestravaApp::IsEnabled(int id) const {
    return ::IsWindowEnabled(Control(id)) != FALSE;
}

// CB_ERR stands both for no selection and for no answer.
int KestravaApp::ComboSelection(int id) const {
    return static_cast<int>(SendBounded(Control(id), CB_GETCURSEL).value_or(CB_ERR));
}

std::vector<std::string> KestravaApp::ComboItems(int id) const {
    std::vector<std::string> items;
    const HWND combo = Control(id);
    // An error count of -1 is below the first index, so the loop does not run and the list stays
    // empty.
    const auto count = SendBounded(combo, CB_GETCOUNT).value_or(0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto length = SendBounded(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i)).value_or(CB_ERR);
        if (length == CB_ERR) {
            // An empty entry holds the place, so that positions in the list still match the combo
            // box's indexes.
            items.emplace_back();
            continue;
        }
        // Across processes the item text comes back as Unicode only.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        // The buffer has one character more than the length, as the terminating null is written
        // too: 5 characters need 6. The result is the number copied without that null, and an
        // error leaves an empty text.
        const auto copied = SendBounded(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                        reinterpret_cast<LPARAM>(text.data()))
                                .value_or(0);
        text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        items.push_back(ToUtf8(text));
    }
    return items;
}

// Each value is asked for separately, so this is no single snapshot. Call it when the dialog has
// settled, or the fields may come from different moments.
DialogState KestravaApp::ReadState() const {
    DialogState state;
    state.enableChecked = CheckState(IDC_ENABLE_RADIO) == BST_CHECKED;
    state.disableChecked = CheckState(IDC_DISABLE_RADIO) == BST_CHECKED;
    state.actionCaption = Text(IDC_ACTION_BUTTON);
    state.noRestartChecked = CheckState(IDC_NO_RESTART_CHECK) == BST_CHECKED;
    state.noRestartEnabled = IsEnabled(IDC_NO_RESTART_CHECK);
    state.optionSelection = ComboSelection(IDC_OPTIONS_COMBO);
    state.optionsEnabled = IsEnabled(IDC_OPTIONS_COMBO);
    return state;
}

::testing::AssertionResult KestravaApp::ClickToCheckState(int id, int expected) {
    ::PostMessageW(Control(id), BM_CLICK, 0, 0);
    // The click was only posted, so its effect comes later. The wait shows that effect only if the
    // expected state differs from the one before the click.
    if (!WaitUntil([&] { return CheckState(id) == expected; })) {
        return ::testing::AssertionFailure() << "control " << id << " has check state " << CheckState(id)
                                             << " after a click, expected " << expected;
    }
    return Settle();
}

// Posted, because the click can open a message box, and a sent message would not return until that
// box was closed. For the same reason nothing is waited for here; AnswerMessageBox takes over from
// there.
void KestravaApp::ClickActionButton() {
    ::PostMessageW(Control(IDC_ACTION_BUTTON), BM_CLICK, 0, 0);
}

::testing::AssertionResult KestravaApp::Focus(int id) {
    const HWND control = Control(id);
    ::PostMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    // WM_NEXTDLGCTL lets the dialog move the focus itself, which also keeps its default button
    // right. It was posted, so the change has to be waited for.
    if (!WaitUntil([&] { return IsSameOrChild(FocusOfThreadOwning(m_dialog), control); })) {
        return ::testing::AssertionFailure() << "control " << id << " did not get the focus";
    }
    return Settle();
}

::testing::AssertionResult KestravaApp::PressKey(UINT virtualKey) {
    // A window just shown gets the focus when the window system activates
    // it, which on a busy machine can come a moment after it answers.
    HWND focus = nullptr;
    // The result can be ignored: focus holds the last value found and is still null if time ran
    // out.
    WaitUntil([&] { return (focus = FocusOfThreadOwning(m_dialog)) != nullptr; });
    if (focus == nullptr) {
        return ::testing::AssertionFailure() << "no focused control to press key " << virtualKey << " on";
    }
    // Only posts the key. Whoever needs its effect must wait for it, as SelectComboItem does.
    if (!PostKeyPress(focus, virtualKey)) {
        return ::testing::AssertionFailure() << "key " << virtualKey << " could not be posted to the focused window "
                                             << focus << " (class " << ClassNameOf(focus) << "): error "
                                             << ::GetLastError();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult KestravaApp::SelectComboItem(int id, int index) {
    // The arrow keys go to whatever has the focus, so the combo box must get it first.
    if (auto focused = Focus(id); !focused) {
        return focused;
    }
    // Moves one item per key, as a user would, so the program gets the selection notices that
    // setting the index by message would not cause. From 0 to 2 it presses down, sees 1, presses
    // down again and sees 2. If the item is already selected, only the focus moves.
    for (int current = ComboSelection(id); current != index;) {
        const UINT key = current < index ? VK_DOWN : VK_UP;
        if (auto pressed = PressKey(key); !pressed) {
            return pressed;
        }
        const int before = current;
        // The wait itself updates current, which is why the loop has no step of its own. Waiting
        // for each change keeps the next key from being chosen on an old selection.
        if (!WaitUntil([&] { return (current = ComboSelection(id)) != before; })) {
            return ::testing::AssertionFailure()
                   << "the selection of combo box " << id << " stays at " << current << " after an arrow key";
        }
    }
    return Settle();
}

// Looks once without waiting, so a box that is about to open is not seen.
bool KestravaApp::HasMessageBox() const {
    return FindMessageBox(m_processId, m_dialog) != nullptr;
}

::testing::AssertionResult KestravaApp::AnswerMessageBox(MessageBoxContent& content) {
    HWND box = nullptr;
    // Seen once it has its text: a box may be visible a moment before that
    // while the program's thread is busy.
    if (!WaitUntil([&] {
            box = FindMessageBox(m_processId, m_dialog);
            return box != nullptr && !WindowText(::GetDlgItem(box, 0xFFFF)).empty();
        })) {
        return ::testing::AssertionFailure() << "no message box with a text appeared";
    }
    // Read before the box is dismissed, since its window is gone afterwards. The content is
    // therefore filled in even when dismissing fails.
    content = ReadMessageBox(box);
    if (auto dismissed = DismissMessageBox(box); !dismissed) {
        return dismissed;
    }
    return Settle();
}

::testing::AssertionResult KestravaApp::Settle() const {
    // WM_NULL does nothing in itself; an answer shows that the dialog's thread is handling
    // messages again and is not stuck in earlier work.
    if (!SendBounded(m_dialog, WM_NULL)) {
        return ::testing::AssertionFailure() << "the dialog does not answer";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult KestravaApp::WaitForExit() {
    if (::WaitForSingleObject(m_process.Get(), static_cast<DWORD>(kUiWait.count())) != WAIT_OBJECT_0) {
        return ::testing::AssertionFailure() << "the program is still running";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult KestravaApp::EndedNormally() const {
    // Does not wait, so call WaitForExit first when the program is just closing.
    if (IsRunning()) {
        return ::testing::AssertionFailure() << "the program is still running";
    }
    // Without any process ExitCode gives STILL_ACTIVE, which is not 0, so this fails as well.
    if (const DWORD exitCode = ExitCode(); exitCode != 0) {
        return ::testing::AssertionFailure() << "the program ended with exit code " << test::DescribeExitCode(exitCode);
    }
    return ::testing::AssertionSuccess();
}

bool KestravaApp::IsRunning() const {
    // A process handle is signalled once the process has ended, so a zero wait that times out
    // means it still runs. Without a handle the answer is false.
    return m_process && ::WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT;
}

DWORD KestravaApp::ExitCode() const {
    // STILL_ACTIVE also stands for no process and for a failed query, so ask IsRunning to tell
    // whether the program has ended.
    DWORD exitCode = STILL_ACTIVE;
    if (!m_process || !::GetExitCodeProcess(m_process.Get(), &exitCode)) {
        return STILL_ACTIVE;
    }
    return exitCode;
}

::testing::AssertionResult KestravaApp::Adopt() {
    // For a program that something else started, so that its process ID is not known beforehand:
    // the dialog is found first, and the process through it.
    HWND dialog = nullptr;
    if (!WaitUntil([&] { return (dialog = FindAnyMainDialog(m_program.caption)) != nullptr; })) {
        return ::testing::AssertionFailure() << "no visible \"" << m_program.caption << "\" dialog appeared";
    }
    DWORD processId = 0;
    ::GetWindowThreadProcessId(dialog, &processId);
    // Terminating is for Kill, querying for the exit code and SYNCHRONIZE for the waits in
    // IsRunning and WaitForExit.
    m_process.Reset(::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, processId));
    if (!m_process) {
        return ::testing::AssertionFailure() << "could not open process " << processId << ": error "
                                             << ::GetLastError();
    }
    // Set only once the process could be opened, so a failed adoption leaves the former ID and
    // dialog in place.
    m_processId = processId;
    m_dialog = dialog;
    return Settle();
}

void KestravaApp::Kill() {
    // Does nothing for a program that has ended or was never started, so it may be called
    // repeatedly. TerminateProcess only begins the ending, hence the wait after it.
    if (IsRunning()) {
        ::TerminateProcess(m_process.Get(), 1);
        ::WaitForSingleObject(m_process.Get(), static_cast<DWORD>(kUiWait.count()));
    }
}

}  // namespace kestrava::e2e
