#include "app/morvane_dlg.h"

#include "app/product_pages.h"
#include "common/trace.h"
#include "framework/application.h"
#include "framework/dpi.h"
#include "framework/shell_open.h"
#include "kestrava_settings.h"
#include "app/status_cause.h"
#include "app/status_view.h"
#include "update/change/apply_change.h"
#include "shade/shade_patterns.h"
#include "update/policy/auto_update_policy.h"
#include "update/policy/stored_value.h"
#include "update/status/machine_facts.h"
#include "update/status/status_rules.h"
#include "versioncheck/version_checker.h"
#include "versioncheck/version_notice.h"

namespace {

// How long an apply waits while another change (kestravac, another window)
// finishes. Changes take well under a second; the window stays frozen
// meanwhile, so not long.
constexpr DWORD kApplyWaitMs = 5000;

// The one-shot timer that starts the background reads.
constexpr UINT_PTR kBackgroundReadsTimer = 1;

constexpr const char* kUpdateBehaviours[] = {
    "Let me choose when to Download and Install Updates",
    "Automatically Download but let me choose when to Install Updates",
    "Automatically Download and Install Updates",
};

}  // namespace

CMorvaneDlg::CMorvaneDlg()
    : kestrava::ShadedDialog(IDD, SHADE_BEVEL,
                             {IDC_DESCRIPTION, IDC_UPDATES_LABEL, IDC_OPTIONS_LABEL, IDC_HELP_TEXT}),
      m_hAppIcon(::LoadIconA(kestrava::Application::ResourceInstance(), MAKEINTRESOURCEA(IDR_MAINFRAME))),
      m_bInitialized(FALSE),
      m_bResizing(FALSE),
      m_nBannerWidth(0),
      m_nBannerHeight(0) {
    // Begun once the display is open (the buttons above took its DPI; asked
    // here so as not to depend on them): begun together, the read's first
    // connection to the service manager and the opening of the display slow
    // each other down, and the window comes later.
    kestrava::SystemDpi();
    m_StatusReadAhead.Begin();
}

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
    BindControl(IDC_SETTINGS_LINK, m_SettingsLink);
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
    kestrava::ShadedDialog::OnInitDialog();

    AddSystemMenuItems();
    SetWindowIcons();
    SetUpLinks();
    SetUpShadeButtons();

    m_OptionsCombo.ResetContent();
    for (const char* behaviour : kUpdateBehaviours) {
        m_OptionsCombo.AddString(behaviour);
    }
    m_OptionsCombo.SetCurSel(1);

    m_NoRestartCheck.SetCheck(BST_CHECKED);

    // The status read begun when this object was made; showing it checks
    // the radio button of the change it offers.
    ShowStatusReading(m_StatusReadAhead.Take());

    FitBannerToWidth();
    ScheduleBackgroundReads();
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
            OpenHelpPage();
            return true;
        default:
            break;
        }
    }
    return kestrava::ShadedDialog::OnCommand(id, code, control);
}

LRESULT CMorvaneDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kestrava::WM_VERSION_NOTICE) {
        OnVersionNotice();
        return 0;
    }
    if (message == WM_TIMER && wParam == kBackgroundReadsTimer) {
        ::KillTimer(m_hWnd, kBackgroundReadsTimer);
        StartBackgroundReads();
        return 0;
    }
    if (message == kestrava::WM_STATUS_CAUSE) {
        OnStatusCause();
        return 0;
    }
    if (message == WM_LINK_CLICKED) {
        return OnLinkClicked(wParam, lParam);
    }
    if (message == WM_HELP) {
        // F1 (the system turns it into WM_HELP) opens what the Help link opens.
        m_HelpLink.Activate();
        return TRUE;
    }
    return kestrava::ShadedDialog::WindowProc(message, wParam, lParam);
}

void CMorvaneDlg::OnDestroy() {
    // From here on the version check can no longer reach this window.
    if (m_VersionNotice) {
        m_VersionNotice->Revoke();
    }
    if (m_StatusCause) {
        m_StatusCause->Revoke();
    }
    // The banner control ends with the picture it loaded itself; the ones
    // given to it go with this object.
    if (m_hTemplateBanner != nullptr) {
        m_Banner.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hTemplateBanner));
    }
    kestrava::ShadedDialog::OnDestroy();
}

// --- Status -----------------------------------------------------------------

void CMorvaneDlg::CheckAutoUpdateStatus() {
    ShowStatusReading(kestrava::ReadStatusForDisplay());
}

void CMorvaneDlg::ShowStatusReading(const kestrava::StatusReading& reading) {
    m_strOtherSourcesTip = reading.strOtherSourcesTip;
    m_strGuardTip = reading.strGuardTip;
    m_strInEffectTip = reading.strInEffectTip;
    ShowAutoUpdateStatus(reading.bAutoUpdateOn);
    OfferOppositeOf(reading.bAutoUpdateOn);
}

void CMorvaneDlg::ShowAutoUpdateStatus(BOOL bAutoUpdateOn) {
    const kestrava::StatusView view = kestrava::GetStatusView(bAutoUpdateOn != FALSE);
    m_bStatusShownOn = bAutoUpdateOn;
    m_StatusButton.SetToolTipText(StatusTipText(), "");
    // The same icon for the disabled state: a disabled status button still
    // shows the status in full colour.
    m_StatusButton.SetIcon(view.nIcon, BS_CENTER, view.nIcon, view.nHoverIcon, 4);
    // At once, not at the next idle moment: a message box may follow.
    ::InvalidateRect(m_StatusButton.GetSafeHwnd(), nullptr, TRUE);
    ::RedrawWindow(m_StatusButton.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

std::string CMorvaneDlg::StatusTipText() const {
    std::string tip = kestrava::GetStatusView(m_bStatusShownOn != FALSE).strToolTip + m_strOtherSourcesTip + m_strGuardTip +
                      m_strInEffectTip;
    if (!m_strStatusCauseTip.empty()) {
        tip += "\r\n" + m_strStatusCauseTip;
    }
    return tip;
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

kestrava::AutoUpdatePolicy CMorvaneDlg::ReadChoices() const {
    const bool enable = m_EnableRadio.GetCheck() != 0;
    const int optionIndex = m_OptionsCombo.GetCurSel();
    const bool doNotRestart = m_NoRestartCheck.GetCheck() != 0;
    return kestrava::MakeAutoUpdatePolicy(enable, optionIndex, doNotRestart);
}

void CMorvaneDlg::OnActionButton() {
    // The choice is the one shown when the button was pressed; all choices
    // are read before anything is touched.
    const bool enable = m_EnableRadio.GetCheck() != 0;
    kestrava::ChangeRequest request;
    request.kind = enable ? kestrava::ChangeKind::Enable : kestrava::ChangeKind::Disable;
    request.policy = ReadChoices();
    request.dwWaitMs = kApplyWaitMs;

    // The lock is released inside: the message box below holds nobody up.
    const kestrava::ChangeResult result = kestrava::ApplyChange(request);

    kestrava::ApplyMessage message =
        kestrava::GetApplyMessage(enable, result.outcome, result.bPreviousInterrupted,
                                  kestrava::OtherSourcesText(result.policySources, result.policyConflicts));
    message.strMessage += kestrava::GetMachineParagraphs(enable, result);
    ::MessageBoxA(m_hWnd, message.strMessage.c_str(), kestrava::kMessageCaption, MB_OK | message.nIcon);

    // What set the service back to start is read again for the new state.
    if (message.followUp != kestrava::ApplyFollowUp::LeaveUnchanged) {
        m_strStatusCauseTip.clear();
        StartStatusCauseRead();
    }
    switch (message.followUp) {
    case kestrava::ApplyFollowUp::ShowAppliedStatus:
        m_strOtherSourcesTip = kestrava::GetOtherSourcesToolTip(result.policySources, result.policyConflicts);
        m_strGuardTip = kestrava::ReadGuardTip(&result.after.policy);
        m_strInEffectTip = kestrava::GetInEffectToolTip(
            enable, kestrava::StoredDword(result.after.policy.Value(kestrava::PolicyValue::AUOptions)),
            result.after.controls, kestrava::ServiceDisabled(result.after.service));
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

void CMorvaneDlg::OpenHelpPage() {
    KTRACE("OpenHelpPage : Opening %s as the signed-in user", kestrava::kHelpPageUrl);
    kestrava::OpenAddressAsUser(m_hWnd, kestrava::kHelpPageUrl, SW_SHOWMINIMIZED);
}

// --- Background reads: the version check and what set the service back ----

void CMorvaneDlg::ScheduleBackgroundReads() {
    // A timer message is taken from the queue only when nothing is left to
    // paint, so the workers (and WinHTTP, which the version check loads) do
    // not compete with the first paint. Without a timer they start at once.
    if (::SetTimer(m_hWnd, kBackgroundReadsTimer, USER_TIMER_MINIMUM, nullptr) == 0) {
        StartBackgroundReads();
    }
}

void CMorvaneDlg::StartBackgroundReads() {
    StartVersionCheck();
    // An apply may have begun one already.
    if (!m_StatusCause) {
        StartStatusCauseRead();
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

void CMorvaneDlg::StartStatusCauseRead() {
    // A read still under way for an earlier state delivers nothing more.
    if (m_StatusCause) {
        m_StatusCause->Revoke();
    }
    m_StatusCause = std::make_shared<kestrava::VersionNoticeChannel>();
    m_StatusCause->Open(m_hWnd, kestrava::WM_STATUS_CAUSE);
    kestrava::StartStatusCauseRead(m_StatusCause);
}

void CMorvaneDlg::OnStatusCause() {
    if (!m_StatusCause) {
        return;
    }
    m_strStatusCauseTip = m_StatusCause->TakeNotice();
    m_StatusButton.SetToolTipText(StatusTipText(), "");
}

void CMorvaneDlg::OnVersionNotice() {
    if (!m_VersionNotice) {
        return;
    }
    const std::string notice = m_VersionNotice->TakeNotice();
    if (!notice.empty()) {
        ::SetDlgItemTextA(m_hWnd, IDC_NOTICE_LINK, notice.c_str());
    }
}
