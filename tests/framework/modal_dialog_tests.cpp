// The modal dialog: binding at WM_INITDIALOG, control binding, the dialog
// manager's Enter and Escape, pre-translation, and the owner's state.
#include <gtest/gtest.h>

#include <string>

#include "framework/dialog.h"
#include "framework/standard_controls.h"

namespace {

// The template with this id must hold both controls below, and kCheck must be a check box, since
// its state is set and read back.
constexpr UINT kTestDialog = 200;
constexpr int kLabel = 300;
constexpr int kCheck = 301;

// Runs a script of posted input once the dialog is up, then records what the
// dialog saw.
class ScriptedDialog : public kestrava::Dialog {
public:
    explicit ScriptedDialog(HWND ownerWindow, UINT key) : kestrava::Dialog(kTestDialog, ownerWindow), m_key(key) {}

    // True when the label has no window yet as OnInitDialog begins, before the base class has run.
    bool boundBeforeInit = false;
    // Read at WM_INITDIALOG and again at each key press seen; one reading with the owner enabled
    // makes it false for good.
    bool ownerDisabledWhileOpen = false;
    // Starts at a value that is no check state, so a dialog that never initialised can't pass for
    // a ticked or cleared box.
    int checkStateAtInit = -1;
    int preTranslatedKeys = 0;
    int okCalls = 0;
    HWND owner = nullptr;
    int destroyCalls = 0;
    bool boundAtDestroy = false;
    bool unboundAfterNcDestroy = false;

protected:
    void DoDataExchange() override {
        BindControl(kLabel, m_label);
        BindControl(kCheck, m_check);
    }
    BOOL OnInitDialog() override {
        boundBeforeInit = m_label.GetSafeHwnd() == nullptr;
        // The label must be looked at before this call and the check box used after it, because
        // the controls are expected to be bound in between.
        kestrava::Dialog::OnInitDialog();
        m_check.SetCheck(BST_CHECKED);
        checkStateAtInit = m_check.GetCheck();
        owner = ::GetWindow(m_hWnd, GW_OWNER);
        ownerDisabledWhileOpen = owner != nullptr && !::IsWindowEnabled(owner);
        // The key arrives through the queue, as typed input would.
        HWND target = ::GetDlgItem(m_hWnd, kCheck);
        ::PostMessageA(target, WM_KEYDOWN, m_key, 1);
        ::PostMessageA(target, WM_KEYUP, m_key, static_cast<LPARAM>(0xC0000001));
        return TRUE;
    }
    bool PreTranslateMessage(MSG& message) override {
        if (message.message == WM_KEYDOWN) {
            ++preTranslatedKeys;
            // Still open when the key is seen.
            ownerDisabledWhileOpen = ownerDisabledWhileOpen && owner != nullptr && !::IsWindowEnabled(owner);
        }
        // The key is only observed: false lets it go on to the dialog manager, which has to turn
        // it into a button.
        return false;
    }
    void OnOK() override {
        ++okCalls;
        kestrava::Dialog::OnOK();
    }
    void OnDestroy() override {
        ++destroyCalls;
        // Read before the base class cleans up, while the window should still exist and be bound.
        boundAtDestroy = m_hWnd != nullptr && ::IsWindow(m_hWnd);
        kestrava::Dialog::OnDestroy();
    }
    void PostNcDestroy() override { unboundAfterNcDestroy = m_hWnd == nullptr; }

private:
    UINT m_key;
    kestrava::Static m_label;
    kestrava::Button m_check;
};

// A real, visible top-level window to own the dialog. The predefined STATIC class saves
// registering one. Tests declare it before the dialog, so it is destroyed after it.
class OwnerWindow {
public:
    OwnerWindow() {
        m_hwnd = ::CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                   nullptr, ::GetModuleHandleA(nullptr), nullptr);
    }
    ~OwnerWindow() { ::DestroyWindow(m_hwnd); }
    HWND get() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

// One key, the value DoModal must return for it, and how often OnOK must run.
struct KeyCase {
    UINT key;
    INT_PTR expectedResult;
    int expectedOkCalls;
};

class ModalDialogKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ModalDialogKeys, TheDialogManagerTurnsTheKeyIntoItsButton) {
    const KeyCase& c = GetParam();
    OwnerWindow owner;
    ScriptedDialog dialog(owner.get(), c.key);

    // DoModal returns only once the dialog has ended, so the values recorded in it are final when
    // they are checked below.
    EXPECT_EQ(dialog.DoModal(), c.expectedResult);

    EXPECT_TRUE(dialog.boundBeforeInit);
    EXPECT_EQ(dialog.checkStateAtInit, BST_CHECKED);
    EXPECT_EQ(dialog.owner, owner.get());
    EXPECT_TRUE(dialog.ownerDisabledWhileOpen);
    // The counter takes in every WM_KEYDOWN, not just the posted one, so only a minimum is
    // required.
    EXPECT_GE(dialog.preTranslatedKeys, 1);
    // Enter must pass through OnOK once; Escape must end the dialog without touching it.
    EXPECT_EQ(dialog.okCalls, c.expectedOkCalls);
    // The dialog's own clean-up ran while its window still existed.
    EXPECT_EQ(dialog.destroyCalls, 1);
    EXPECT_TRUE(dialog.boundAtDestroy);
    EXPECT_TRUE(dialog.unboundAfterNcDestroy);
    // The owner is usable again and the dialog window is gone.
    EXPECT_TRUE(::IsWindowEnabled(owner.get()));
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EnterAndEscape, ModalDialogKeys,
                         ::testing::Values(KeyCase{VK_RETURN, IDOK, 1}, KeyCase{VK_ESCAPE, IDCANCEL, 0}),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                             // Names the cases Enter and Escape in the test list in place of 0 and
                             // 1. A further key would need its own name here, as anything but
                             // VK_RETURN becomes Escape.
                             return param.param.key == VK_RETURN ? std::string("Enter") : std::string("Escape");
                         });

// The result -1 differs from both IDOK and IDCANCEL, so a caller can tell a dialog that never
// opened from one that was closed. An owner left disabled here would stay unusable, with no dialog
// to close.
TEST(ModalDialog, AMissingTemplateFailsWithoutDisablingTheOwner) {
    OwnerWindow owner;
    kestrava::Dialog dialog(9999, owner.get());
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(::IsWindowEnabled(owner.get()));
}

}  // namespace
