#include "app/morvane_dlg.h"

#include "common/trace.h"
#include "framework/application.h"
#include "framework/shell_open.h"
#include "kestrava_settings.h"
#include "update/apply_sequence.h"
#include "update/auto_update_switch.h"
#include "update/auto_update_policy.h"
#include "update/policy_store.h"
#include "update/status_rules.h"
#include "versioncheck/version_checker.h"
#include "versioncheck/version_notice.h"

namespace {

// The one-shot timer that starts the version check.
constexpr UINT_PTR kVersionCheckTimer = 1;

constexpr const char* kUpdateBehaviours[] = {
    "Let me choose when to Download and Install Updates",
    "Automatically Download but let me choose when to Install Updates",
    "Automatically Download and Install Updates",
};

}  // namespace

CMorvaneDlg::CMorvaneDlg()
    : kestrava::Dialog(IDD),
      m_hAppIcon(::LoadIconA(kestrava::Application::ResourceInstance(), MAKEINTRESOURCEA(IDR_MAINFRAME))),
      m_bInitialized(FALSE),
      m_bResizing(FALSE),
      m_nBannerWidth(0),
      m_nBannerHeight(0) {}

CMorvaneDlg::~CMorvaneDlg() {
    // Normally done when the window goes; never leave the channel open to a
    // window that no longer exists.
    if (m_VersionNotice) {
        m_VersionNotice->Revoke();
    }
}

void CMorvaneDlg::DoDataExchange() {
    BindControl(IDC_HELP_LINK, m_HelpLink);
    BindControl(IDC_ABOUT_LINK, m_AboutLink);
    BindControl(IDC_ACTION_BUTTON, m_ActionButton);
    BindControl(IDC_NOTICE_LINK, m_NoticeLink);
    BindControl(IDC_CLOSE_BUTTON, m_CloseButton);
    BindControl(IDC_ENABLE_RADIO, m_EnableRadio);
    BindControl(IDC_DISABLE_RADIO, m_DisableRadio);
    BindControl(IDC_NO_RESTART_CHECK, m_NoRestartCheck);
    BindControl(IDC_HELP_BUTTON, m_HelpButton);
    BindControl(IDC_OPTIONS_COMBO, m_OptionsCombo);
    BindControl(IDC_STATUS_BUTTON, m_StatusButton);
    BindControl(IDC_BANNER, m_Banner);
}

BOOL CMorvaneDlg::OnInitDialog() {
    kestrava::Dialog::OnInitDialog();

    AddAboutMenuItem();
    SetWindowIcons();
    SetUpLinks();
    SetUpShadeButtons();

    m_OptionsCombo.ResetContent();
    for (const char* behaviour : kUpdateBehaviours) {
        m_OptionsCombo.AddString(behaviour);
    }
    m_OptionsCombo.SetCurSel(1);

    m_EnableRadio.SetCheck(BST_CHECKED);
    m_DisableRadio.SetCheck(BST_UNCHECKED);
    m_NoRestartCheck.SetCheck(BST_CHECKED);

    CheckAutoUpdateStatus();

    FitBannerToWidth();
    ScheduleVersionCheck();
    return TRUE;
}

bool CMorvaneDlg::OnCommand(UINT id, UINT code, HWND control) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_ACTION_BUTTON:
            // Mapped here, so neither the button nor Enter ever closes the dialog.
            OnActionButton();
            return true;
        case IDC_CLOSE_BUTTON:
            OnCancel();
            return true;
        case IDC_ENABLE_RADIO:
            OnEnableSelected();
            return true;
        case IDC_DISABLE_RADIO:
            OnDisableSelected();
            return true;
        case IDC_HELP_BUTTON:
            LaunchInternetExplorer();
            return true;
        default:
            break;
        }
    }
    return kestrava::Dialog::OnCommand(id, code, control);
}

LRESULT CMorvaneDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kestrava::WM_VERSION_NOTICE) {
        OnVersionNotice();
        return 0;
    }
    if (message == WM_TIMER && wParam == kVersionCheckTimer) {
        ::KillTimer(m_hWnd, kVersionCheckTimer);
        StartVersionCheck();
        return 0;
    }
    if (message == WM_LINK_CLICKED) {
        return OnLinkClicked(wParam, lParam);
    }
    return kestrava::Dialog::WindowProc(message, wParam, lParam);
}

void CMorvaneDlg::OnDestroy() {
    // From here on the version check can no longer reach this window.
    if (m_VersionNotice) {
        m_VersionNotice->Revoke();
    }
    kestrava::Dialog::OnDestroy();
}

// --- Status -----------------------------------------------------------------

void CMorvaneDlg::CheckAutoUpdateStatus() {
    // The policy first, the service only when the policy does not already
    // say off; a read that fails counts as on.
    const BOOL bAutoUpdateOn = kestrava::ReadAutoUpdateStatus();
    ShowAutoUpdateStatus(bAutoUpdateOn);
    OfferOppositeOf(bAutoUpdateOn);
}

void CMorvaneDlg::ShowAutoUpdateStatus(BOOL bAutoUpdateOn) {
    const kestrava::StatusView view = kestrava::GetStatusView(bAutoUpdateOn != FALSE);
    m_StatusButton.SetToolTipText(view.strToolTip, "");
    // The same icon for the disabled state: a disabled status button still
    // shows the status in full colour.
    m_StatusButton.SetIcon(view.nIcon, BS_CENTER, view.nIcon, view.nHoverIcon, 4);
    // At once, not at the next idle moment: a message box may follow.
    ::InvalidateRect(m_StatusButton.GetSafeHwnd(), nullptr, TRUE);
    ::RedrawWindow(m_StatusButton.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CMorvaneDlg::OfferOppositeOf(BOOL bAutoUpdateOn) {
    // The offered radio button is checked first, then the other unchecked.
    if (kestrava::OffersEnable(bAutoUpdateOn != FALSE)) {
        m_EnableRadio.SetCheck(BST_CHECKED);
        m_DisableRadio.SetCheck(BST_UNCHECKED);
        OnEnableSelected();
    } else {
        m_DisableRadio.SetCheck(BST_CHECKED);
        m_EnableRadio.SetCheck(BST_UNCHECKED);
        OnDisableSelected();
    }
}

static void ApplyActionView(const kestrava::ActionView& view, const kestrava::Window& check,
                            const kestrava::Window& combo, CShadeButton& actionButton) {
    check.EnableWindow(view.bOptionsEnabled ? TRUE : FALSE);
    combo.EnableWindow(view.bOptionsEnabled ? TRUE : FALSE);
    actionButton.SetWindowText(view.strCaption);
    actionButton.SetToolTipText(view.strToolTip, "");
}

void CMorvaneDlg::OnEnableSelected() {
    ApplyActionView(kestrava::GetActionView(true), m_NoRestartCheck, m_OptionsCombo, m_ActionButton);
}

void CMorvaneDlg::OnDisableSelected() {
    ApplyActionView(kestrava::GetActionView(false), m_NoRestartCheck, m_OptionsCombo, m_ActionButton);
}

// --- Apply ------------------------------------------------------------------

BOOL CMorvaneDlg::SetRegistryValue() {
    // All choices are read before the registry is touched.
    const bool enable = m_EnableRadio.GetCheck() != 0;
    const int optionIndex = m_OptionsCombo.GetCurSel();
    const bool doNotRestart = m_NoRestartCheck.GetCheck() != 0;
    const kestrava::AutoUpdatePolicy policy = kestrava::MakeAutoUpdatePolicy(enable, optionIndex, doNotRestart);
    KTRACE("%s - %s Autoupdate on Windows", "CMorvaneDlg::SetRegistryValue", enable ? "Enabling" : "Disabling");
    KTRACE("%s - dwAutoUpdate = %d , dwOptions = %d, dwDoNotRestart = %d", "CMorvaneDlg::SetRegistryValue",
           static_cast<int>(policy.dwAutoUpdate), static_cast<int>(policy.dwOptions),
           static_cast<int>(policy.dwDoNotRestart));
    return kestrava::WriteAutoUpdatePolicy(policy);
}

void CMorvaneDlg::OnActionButton() {
    // The choice is the one shown when the button was pressed; nothing can
    // change it before the sequence ends.
    const bool enable = m_EnableRadio.GetCheck() != 0;

    // The service is touched only once the policy is written.
    const bool policyWritten = SetRegistryValue() != FALSE;
    const bool serviceSwitched = policyWritten && kestrava::SwitchUpdateService(enable);

    const kestrava::ApplyOutcome outcome = kestrava::DecideApplyOutcome(enable, policyWritten, serviceSwitched);
    ::MessageBoxA(m_hWnd, outcome.strMessage, kestrava::kMessageCaption, MB_OK | outcome.nIcon);

    switch (outcome.followUp) {
    case kestrava::ApplyFollowUp::ShowAppliedStatus:
        ShowAutoUpdateStatus(enable ? TRUE : FALSE);
        OfferOppositeOf(enable ? TRUE : FALSE);
        break;
    case kestrava::ApplyFollowUp::RecheckStatus:
        CheckAutoUpdateStatus();
        break;
    case kestrava::ApplyFollowUp::LeaveUnchanged:
        break;
    }
}

void CMorvaneDlg::LaunchInternetExplorer() {
    KTRACE("LaunchInternetExplorer : Launching IE with %s", KESTRAVA_HELP_PAGE_URL);
    kestrava::ShellOpen(KESTRAVA_HELP_PAGE_URL, SW_SHOWMINIMIZED);
}

// --- Version check ----------------------------------------------------------

void CMorvaneDlg::ScheduleVersionCheck() {
    // A timer message is taken from the queue only when nothing is left to
    // paint, so the worker (and WinHTTP, which it loads) does not compete
    // with the first paint. Without a timer the check starts at once.
    if (::SetTimer(m_hWnd, kVersionCheckTimer, USER_TIMER_MINIMUM, nullptr) == 0) {
        StartVersionCheck();
    }
}

void CMorvaneDlg::StartVersionCheck() {
    // Once per run, whatever else may post a timer message.
    if (m_VersionNotice) {
        return;
    }
    m_VersionNotice = std::make_shared<kestrava::VersionNoticeChannel>();
    m_VersionNotice->Open(m_hWnd, kestrava::WM_VERSION_NOTICE);
    kestrava::StartVersionCheck(m_VersionNotice);
}

void CMorvaneDlg::OnVersionNotice() {
    if (m_VersionNotice) {
        kestrava::ShowVersionNotice(m_hWnd, *m_VersionNotice);
    }
}
