// The "Update settings" dialog: the bounded controls that Windows Update
// honours beside the on/off switch (pause, deferrals, drivers, a release to
// stay on). Each control shows what the machine holds when the dialog opens
// (read off this thread); Apply makes the machine hold what the controls
// show, through the one apply path, and the dialog stays open showing what
// the machine then holds. Opened modally from the main dialog's "Settings"
// link and its system menu; each opening builds a fresh dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/settings_form.h"
#include "app/settings_reading.h"
#include "app/shaded_dialog.h"
#include "controls/shade_button.h"
#include "framework/named_field.h"
#include "framework/standard_controls.h"
#include "res/resource.h"

class CSettingsDlg : public kestrava::ShadedDialog {
public:
    enum { IDD = IDD_SETTINGS };

    CSettingsDlg();
    ~CSettingsDlg() override;

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    // Apply: the dialog stays open.
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void SetUpButtons();
    void SetUpFields();
    // Reads the machine again on a worker; the controls take no input
    // meanwhile.
    void StartRead();
    void OnRead();
    // Shows what the machine holds (the worker's reading, or an Apply's
    // after-read) and takes it as what Apply compares with.
    void ShowMachine(const kestrava::StatusReport& report, const std::vector<kestrava::PolicySource>& sources);
    void ShowForm(const kestrava::SettingsForm& form);
    kestrava::SettingsForm EnteredForm() const;
    // Each days or release entry takes input while its box is ticked.
    void UpdateEnabling();
    void UpdatePauseUntil();
    void EnableInput(bool enable);
    void FocusField(kestrava::SettingsField field);
    // A control's place in this dialog's client coordinates.
    RECT PlaceOf(int id) const;

    CShadeButton m_PauseButton;
    kestrava::NamedField m_PauseDays;
    kestrava::NamedField m_PauseSpin;
    kestrava::Button m_DeferFeatureCheck;
    kestrava::NamedField m_FeatureDays;
    kestrava::Button m_DeferQualityCheck;
    kestrava::NamedField m_QualityDays;
    kestrava::Button m_DriversCheck;
    kestrava::Button m_PinCheck;
    kestrava::NamedField m_PinProduct;
    kestrava::NamedField m_PinRelease;
    CShadeButton m_ApplyButton;
    CShadeButton m_CloseButton;

    // What the dialog found on the machine: Apply changes what differs.
    kestrava::SettingsForm m_Found;
    bool m_bRead = false;
    std::int64_t m_Today = 0;
    std::shared_ptr<kestrava::SettingsReadJob> m_Reading;
};
