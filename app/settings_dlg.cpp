/*
 * Runs the settings dialog around one remembered state: what was last read from the machine, held
 * in m_Found, m_Today and m_bRead. OnInitDialog starts a read, and the worker's WM_SETTINGS_READ
 * leads through OnRead to ShowMachine, which fills the controls and sets the base for the next
 * comparison. OnOK turns what differs between m_Found and the entries into requests, hands them to
 * ApplyChange and shows the machine again, from the after-read or a new read. m_Reading holds the
 * channel a worker reports through, which has to be revoked before the window goes or another read
 * begins.
 */
#include "app/settings_dlg.h"

#include <commctrl.h>
#include <oleacc.h>

#include "common/system_error_text.h"
#include "framework/fit_to_text.h"
#include "shade/shade_patterns.h"
#include "update/change/apply_change.h"
#include "update/change/change_report.h"
#include "update/controls/update_controls.h"

namespace {

// How long an Apply waits while another change (kestravac, the main window)
// finishes, as the main window's apply does; the dialog is frozen meanwhile.
constexpr std::uint32_t kApplyWaitSeconds = 5;

// Stands in the notes place from OnInitDialog until ShowMachine writes the notes over it.
constexpr char kReadingText[] = "Reading what this machine holds...";

// The entries take no more characters than their largest value has.
constexpr WPARAM kDaysLength = 3;
// A release such as "24H2" has four characters, a day count such as 365 has three. EM_LIMITTEXT
// holds back typing only, so a longer stored value set through SetWindowText is still shown whole.
constexpr WPARAM kReleaseLength = 4;

// Only BST_CHECKED counts as ticked. The pause button is a CShadeButton and is asked through its
// own IsChecked instead.
bool IsChecked(const kestrava::Button& button) {
    return button.GetCheck() == BST_CHECKED;
}

void SetChecked(const kestrava::Button& button, bool checked) {
    button.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

CSettingsDlg::CSettingsDlg()
    : kestrava::ShadedDialog(IDD, SHADE_DIAGONAL,
                             {IDC_PAUSE_UNTIL, IDC_PAUSE_DAYS_LABEL, IDC_DEFER_FEATURE_LABEL, IDC_DEFER_QUALITY_LABEL,
                              IDC_PIN_RELEASE_LABEL, IDC_SETTINGS_NOTES}) {}

CSettingsDlg::~CSettingsDlg() {
    // Normally done when the window goes; never leave the channel open to a
    // window that no longer exists.
    if (m_Reading) {
        // The job stays in m_Reading after OnDestroy, so this is often a second Revoke on the same
        // channel; Revoke has to bear being repeated.
        m_Reading->channel.Revoke();
    }
}

// SetUpButtons and SetUpFields work through these members, so the binding has to be done before
// they run. A control added to the dialog needs its line here.
void CSettingsDlg::DoDataExchange() {
    BindControl(IDC_PAUSE_BUTTON, m_PauseButton);
    BindControl(IDC_PAUSE_DAYS, m_PauseDays);
    BindControl(IDC_PAUSE_SPIN, m_PauseSpin);
    BindControl(IDC_DEFER_FEATURE_CHECK, m_DeferFeatureCheck);
    BindControl(IDC_DEFER_FEATURE_DAYS, m_FeatureDays);
    BindControl(IDC_DEFER_QUALITY_CHECK, m_DeferQualityCheck);
    BindControl(IDC_DEFER_QUALITY_DAYS, m_QualityDays);
    BindControl(IDC_DRIVERS_CHECK, m_DriversCheck);
    BindControl(IDC_PIN_CHECK, m_PinCheck);
    BindControl(IDC_PIN_PRODUCT, m_PinProduct);
    BindControl(IDC_PIN_RELEASE, m_PinRelease);
    BindControl(IDOK, m_ApplyButton);
    BindControl(IDCANCEL, m_CloseButton);
}

BOOL CSettingsDlg::OnInitDialog() {
    kestrava::ShadedDialog::OnInitDialog();
    SetUpButtons();
    SetUpFields();
    // m_bRead is still false here, so this disables the entries along with the boxes and Apply.
    EnableInput(false);
    SetLabelText(IDC_SETTINGS_NOTES, kReadingText);
    // This comes last because, without a worker, StartRead calls ShowMachine before it returns.
    // Placed earlier, its notes and enabled controls would be overwritten by the two lines above.
    StartRead();
    return TRUE;
}

// GetWindowRect answers in screen coordinates. MapWindowPoints then treats the RECT as two points,
// its corners, and converts both to this window's client coordinates, which SetUpFields compares
// with the client rectangle.
RECT CSettingsDlg::PlaceOf(int id) const {
    RECT place{};
    ::GetWindowRect(GetDlgItem(id), &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void CSettingsDlg::SetUpButtons() {
    // The shade buttons in the main window's caption font and colours.
    struct ButtonSetUp {
        CShadeButton& button;
        LONG weight;
        const char* tip;
        const char* checkedTip;
    };
    // The table holds references to the members, so the loop sets up the real buttons. Only the
    // pause button has a second tip, since it is the one this dialog uses as a toggle.
    const ButtonSetUp buttons[] = {
        {m_PauseButton, FW_SEMIBOLD, "Pause feature and quality updates for the days given",
         "Updates are paused; release this button to resume them"},
        {m_ApplyButton, FW_SEMIBOLD, "Make this machine hold these settings", ""},
        {m_CloseButton, FW_NORMAL, "Close without changing anything more", ""},
    };
    for (const ButtonSetUp& setUp : buttons) {
        setUp.button.SetTextFont("MS Shell Dlg", 12, setUp.weight, FALSE, FALSE);
        setUp.button.SetToolTipText(setUp.tip, setUp.checkedTip);
        setUp.button.BuildShadeBitmaps();
        setUp.button.SetTextColors(kestrava::kShadeButtonTextColor, kestrava::kShadeButtonHoverTextColor);
    }
}

void CSettingsDlg::SetUpFields() {
    m_PauseDays.SetAccessibleName("Pause updates for, days", ROLE_SYSTEM_TEXT);
    // The spin control carries the same name as the entry beside it because both stand for one
    // number; the role tells them apart for a screen reader.
    m_PauseSpin.SetAccessibleName("Pause updates for, days", ROLE_SYSTEM_SPINBUTTON);
    m_FeatureDays.SetAccessibleName("Defer feature updates by, days", ROLE_SYSTEM_TEXT);
    m_QualityDays.SetAccessibleName("Defer quality updates by, days", ROLE_SYSTEM_TEXT);
    m_PinProduct.SetAccessibleName("Stay on, product", ROLE_SYSTEM_COMBOBOX);
    m_PinRelease.SetAccessibleName("Stay on, release", ROLE_SYSTEM_TEXT);

    // The range starts at 1 because RequestsFor refuses a pause of 0 days.
    m_PauseSpin.SendMessage(UDM_SETRANGE32, 1, kestrava::kMaxPauseDays);
    for (const kestrava::NamedField* days : {&m_PauseDays, &m_FeatureDays, &m_QualityDays}) {
        days->SendMessage(EM_LIMITTEXT, kDaysLength);
    }
    m_PinRelease.SendMessage(EM_LIMITTEXT, kReleaseLength);
    // These are the entries ShowForm searches for the stored product, so they have to be in the
    // list before the first reading is shown.
    for (const char* product : kestrava::kPinProducts) {
        m_PinProduct.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(product));
    }

    // A check box paints a plain face over its whole place: each is sized to
    // its text, short of the entry beside it.
    const auto leftOf = [this](int id) { return PlaceOf(id).left - 2; };
    const RECT client = GetClientRect();
    // The limit lies 2 pixels short of the entry: with the entry's left edge at 150, the box may
    // reach 148. The drivers box has no entry beside it and may use the width up to the client
    // edge.
    kestrava::FitCheckBoxToText(m_DeferFeatureCheck.GetSafeHwnd(), leftOf(IDC_DEFER_FEATURE_DAYS));
    kestrava::FitCheckBoxToText(m_DeferQualityCheck.GetSafeHwnd(), leftOf(IDC_DEFER_QUALITY_DAYS));
    kestrava::FitCheckBoxToText(m_DriversCheck.GetSafeHwnd(), client.right);
    kestrava::FitCheckBoxToText(m_PinCheck.GetSafeHwnd(), leftOf(IDC_PIN_PRODUCT));
}

// Returning true marks the command as handled here. The rest, the Apply and Close buttons among
// them, goes on to the base class.
bool CSettingsDlg::OnCommand(UINT id, UINT code, HWND control) {
    if (id == IDC_PAUSE_DAYS && code == EN_CHANGE) {
        UpdatePauseUntil();
        return true;
    }
    if (code == BN_CLICKED) {
        // These boxes each govern at least one entry. The drivers box is left out because it
        // governs none; EnteredForm reads it when Apply is pressed.
        switch (id) {
        case IDC_PAUSE_BUTTON:
        case IDC_DEFER_FEATURE_CHECK:
        case IDC_DEFER_QUALITY_CHECK:
        case IDC_PIN_CHECK:
            UpdateEnabling();
            return true;
        default:
            break;
        }
    }
    return kestrava::ShadedDialog::OnCommand(id, code, control);
}

LRESULT CSettingsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kestrava::WM_SETTINGS_READ) {
        OnRead();
        return 0;
    }
    return kestrava::ShadedDialog::WindowProc(message, wParam, lParam);
}

void CSettingsDlg::OnDestroy() {
    // From here on a read still under way can no longer reach this window.
    if (m_Reading) {
        // This runs before the base class handles the destruction, while m_hWnd still names the
        // window the channel was opened for.
        m_Reading->channel.Revoke();
    }
    kestrava::ShadedDialog::OnDestroy();
}

// --- Reading ------------------------------------------------------------------

void CSettingsDlg::StartRead() {
    // A read still under way for an earlier state delivers nothing more.
    if (m_Reading) {
        m_Reading->channel.Revoke();
    }
    // Each read gets a job of its own, so a result meant for an earlier one cannot be taken for
    // this one's. The channel is opened before the worker starts, so it already has a window to
    // report to.
    m_Reading = std::make_shared<kestrava::SettingsReadJob>();
    m_Reading->channel.Open(m_hWnd, kestrava::WM_SETTINGS_READ);
    if (!kestrava::StartSettingsRead(m_Reading)) {
        // No thread: read here, as the main window does without its own.
        const kestrava::SettingsReading reading = kestrava::ReadSettings();
        // No worker will report through this channel, so it is closed and the reading is shown
        // directly, without WM_SETTINGS_READ or OnRead.
        m_Reading->channel.Revoke();
        ShowMachine(reading.report, reading.sources);
    }
}

void CSettingsDlg::OnRead() {
    if (!m_Reading || !m_Reading->TakeReading()) {
        return;
    }
    // ShowMachine sets m_bRead, so the old value has to be kept first. OnOK clears the flag before
    // it reads again, so the focus moves after that read too, but not when ShowMachine follows an
    // Apply directly.
    const bool bFirst = !m_bRead;
    ShowMachine(m_Reading->reading.report, m_Reading->reading.sources);
    if (bFirst) {
        // The controls were disabled while the dialog opened: the focus
        // goes to the first of them now.
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_PauseButton.GetSafeHwnd()), TRUE);
    }
}

void CSettingsDlg::ShowMachine(const kestrava::StatusReport& report,
                               const std::vector<kestrava::PolicySource>& sources) {
    // The order matters: m_Today and m_bRead are set before ShowForm because UpdatePauseUntil
    // reads both, and EnableInput comes last because UpdateEnabling goes by the ticks ShowForm has
    // just set. Entries not yet applied are replaced.
    m_Found = kestrava::FormFromMachine(report.controls);
    m_Today = report.controls.today;
    m_bRead = true;
    ShowForm(m_Found);
    SetLabelText(IDC_SETTINGS_NOTES, kestrava::SettingsNotesText(report, sources).c_str());
    EnableInput(true);
}

void CSettingsDlg::ShowForm(const kestrava::SettingsForm& form) {
    m_PauseButton.SetCheck(form.bPaused ? BST_CHECKED : BST_UNCHECKED);
    m_PauseDays.SetWindowText(form.pauseDays.c_str());
    SetChecked(m_DeferFeatureCheck, form.bDeferFeature);
    m_FeatureDays.SetWindowText(form.featureDays.c_str());
    SetChecked(m_DeferQualityCheck, form.bDeferQuality);
    m_QualityDays.SetWindowText(form.qualityDays.c_str());
    SetChecked(m_DriversCheck, form.bExcludeDrivers);
    SetChecked(m_PinCheck, form.bPinned);
    // A product someone else stored that is neither of the two is shown as
    // it is, as a third entry, until the dialog closes.
    LRESULT index = m_PinProduct.SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(form.product.c_str()));
    // An empty product adds no entry. The index then stays CB_ERR, which is -1, and CB_SETCURSEL
    // with -1 clears the selection.
    if (index == CB_ERR && !form.product.empty()) {
        index = m_PinProduct.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(form.product.c_str()));
    }
    m_PinProduct.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index));
    m_PinRelease.SetWindowText(form.release.c_str());
    // Called outright because today may have changed while the days text has not, and the date
    // depends on both.
    UpdatePauseUntil();
}

// --- The entries --------------------------------------------------------------

kestrava::SettingsForm CSettingsDlg::EnteredForm() const {
    // Texts are taken as they stand, even from entries whose box is not ticked; RequestsFor
    // decides which of them count and checks them. With nothing selected the product stays empty.
    kestrava::SettingsForm form;
    form.bPaused = m_PauseButton.IsChecked();
    form.pauseDays = m_PauseDays.GetWindowText();
    form.bDeferFeature = IsChecked(m_DeferFeatureCheck);
    form.featureDays = m_FeatureDays.GetWindowText();
    form.bDeferQuality = IsChecked(m_DeferQualityCheck);
    form.qualityDays = m_QualityDays.GetWindowText();
    form.bExcludeDrivers = IsChecked(m_DriversCheck);
    form.bPinned = IsChecked(m_PinCheck);
    const LRESULT index = m_PinProduct.SendMessage(CB_GETCURSEL);
    if (index != CB_ERR) {
        char product[64] = {};
        // The length leaves out the terminating null, so "less than 64" admits up to 63 characters
        // and keeps room for it.
        if (m_PinProduct.SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)) < static_cast<LRESULT>(sizeof product)) {
            m_PinProduct.SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(product));
        }
        form.product = product;
    }
    form.release = m_PinRelease.GetWindowText();
    return form;
}

void CSettingsDlg::UpdatePauseUntil() {
    // Before the first reading m_Today is 0 and would give a meaningless date, so the text stays
    // empty. The temporary string lives until the call returns, which keeps its c_str() valid.
    SetLabelText(IDC_PAUSE_UNTIL, m_bRead ? kestrava::PauseUntilText(m_PauseDays.GetWindowText(), m_Today).c_str() : "");
}

// An entry needs both a finished reading and its own tick: with the pin box ticked and the quality
// box not, product and release take input while the quality days do not.
void CSettingsDlg::UpdateEnabling() {
    const bool bInput = m_bRead;
    m_PauseDays.EnableWindow(bInput && m_PauseButton.IsChecked());
    m_PauseSpin.EnableWindow(bInput && m_PauseButton.IsChecked());
    m_FeatureDays.EnableWindow(bInput && IsChecked(m_DeferFeatureCheck));
    m_QualityDays.EnableWindow(bInput && IsChecked(m_DeferQualityCheck));
    m_PinProduct.EnableWindow(bInput && IsChecked(m_PinCheck));
    m_PinRelease.EnableWindow(bInput && IsChecked(m_PinCheck));
}

void CSettingsDlg::EnableInput(bool enable) {
    // Close always takes input.
    for (const HWND control : {m_PauseButton.GetSafeHwnd(), m_DeferFeatureCheck.GetSafeHwnd(),
                               m_DeferQualityCheck.GetSafeHwnd(), m_DriversCheck.GetSafeHwnd(),
                               m_PinCheck.GetSafeHwnd(), m_ApplyButton.GetSafeHwnd()}) {
        ::EnableWindow(control, enable ? TRUE : FALSE);
    }
    // The entries are not in the list above, because enabling the boxes must not enable an entry
    // whose box is not ticked.
    UpdateEnabling();
}

void CSettingsDlg::FocusField(kestrava::SettingsField field) {
    HWND target = nullptr;
    switch (field) {
    case kestrava::SettingsField::PauseDays: target = m_PauseDays.GetSafeHwnd(); break;
    case kestrava::SettingsField::FeatureDays: target = m_FeatureDays.GetSafeHwnd(); break;
    case kestrava::SettingsField::QualityDays: target = m_QualityDays.GetSafeHwnd(); break;
    case kestrava::SettingsField::Product: target = m_PinProduct.GetSafeHwnd(); break;
    case kestrava::SettingsField::Release: target = m_PinRelease.GetSafeHwnd(); break;
    case kestrava::SettingsField::None: break;
    }
    if (target != nullptr) {
        // With TRUE as the last argument, the first one is a window handle. The message also keeps
        // the dialog's default button in step, which a bare SetFocus would not.
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
    }
}

// --- Apply --------------------------------------------------------------------

void CSettingsDlg::OnOK() {
    if (!m_bRead) {
        return;  // nothing to compare with yet
    }
    // The comparison is with the state last shown, not with a fresh read of the machine.
    const kestrava::SettingsRequests asked = kestrava::RequestsFor(m_Found, EnteredForm());
    if (asked.refusedField != kestrava::SettingsField::None) {
        ::MessageBoxA(m_hWnd, asked.refusal.c_str(), kestrava::kMessageCaption, MB_OK | MB_ICONWARNING);
        FocusField(asked.refusedField);
        return;
    }
    if (asked.requests.empty()) {
        ::MessageBoxA(m_hWnd, kestrava::kUnchangedText, kestrava::kMessageCaption, MB_OK | MB_ICONINFORMATION);
        return;
    }

    kestrava::ChangeRequest request;
    request.kind = kestrava::ChangeKind::Controls;
    request.controls = asked.requests;
    // The same constant gives the wait, 5 * 1000 = 5000 ms, and the seconds named in the busy
    // message, so the two agree.
    request.dwWaitMs = kApplyWaitSeconds * 1000u;
    // The lock is released inside: the message box below holds nobody up.
    const kestrava::ChangeResult result = kestrava::ApplyChange(request);

    const kestrava::ApplyMessage message = kestrava::SettingsApplyMessage(
        asked.requests, result, kestrava::SystemErrorText(result.policy.dwError), kApplyWaitSeconds);
    ::MessageBoxA(m_hWnd, message.strMessage.c_str(), kestrava::kMessageCaption, MB_OK | message.nIcon);

    // What the machine now holds: the change's own after-read, or where the
    // change read nothing (busy, no lock), a new read.
    if (result.outcome == kestrava::ChangeOutcome::Busy || result.before.controls.today == 0) {
        EnableInput(false);
        m_bRead = false;
        // With a worker this returns at once, and the new state arrives later through OnRead.
        StartRead();
    } else {
        ShowMachine(result.after, result.policySources);
    }
}
