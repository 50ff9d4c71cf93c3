// The main dialog: shows whether Automatic Updates are on, offers the
// opposite action and applies it to the policy and the Windows Update service.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shaded_dialog.h"
#include "app/status_reading.h"
#include "controls/hyperlink_static.h"
#include "controls/shade_button.h"
#include "framework/gdi.h"
#include "framework/standard_controls.h"
#include "res/resource.h"
#include "update/policy/auto_update_policy.h"
#include "update/status/machine_facts.h"

namespace kestrava {
class VersionNoticeChannel;
}

class CMorvaneDlg : public kestrava::ShadedDialog {
public:
    enum { IDD = IDD_KESTRAVA_DIALOG };

    CMorvaneDlg();
    ~CMorvaneDlg() override;

    // Status and apply sequence.
    void CheckAutoUpdateStatus();
    void ShowStatusReading(const kestrava::StatusReading& reading);
    void ShowAutoUpdateStatus(BOOL bAutoUpdateOn);
    void OnEnableSelected();
    void OnDisableSelected();
    void OnActionButton();

    // The policy record of the choices shown in the window.
    kestrava::AutoUpdatePolicy ReadChoices() const;

    // Opens the product help page (the hidden help button) in the signed-in
    // user's browser (OpenAddressAsUser).
    void OpenHelpPage();

    // Fits the banner to a new client width, keeping its first ratio.
    void ResizeControls(int cx, int cy);

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

    // Look of the window.
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(HDC dc) override;
    HCURSOR OnQueryDragIcon() override;
    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT OnLinkClicked(WPARAM wParam, LPARAM lParam);
    // The "Update settings" dialog, from the "Settings" link or the system menu.
    void OpenSettings();

private:
    // Steps of OnInitDialog that give the window its look.
    void AddSystemMenuItems();
    void SetWindowIcons();
    void SetUpLinks();
    void SetUpShadeButtons();
    void FitBannerToWidth();
    // On a screen of 144 DPI or more: the banner drawn at twice the size,
    // in place of the one the template names.
    void UseLargeBanner();
    // The banner's picture at the size its control is fitted to.
    void ShowBannerPicture(int width, int height);

    // Puts the radio buttons on the action opposite to the status.
    void OfferOppositeOf(BOOL bAutoUpdateOn);
    // The version check and the read of what set the service back start
    // once the window has painted: their timer message comes only when no
    // paint is pending.
    void ScheduleBackgroundReads();
    void StartBackgroundReads();
    void StartVersionCheck();
    void OnVersionNotice();
    // The status tip's sentence on what set the service back to start, read
    // off this thread after the first paint and after each apply.
    void StartStatusCauseRead();
    void OnStatusCause();
    std::string StatusTipText() const;

    // Begun when the window object is made: the window opens with this
    // reading.
    kestrava::StatusReadAhead m_StatusReadAhead;

    kestrava::Font m_LinkFont;
    kestrava::Font m_NoticeFont;
    HICON m_hAppIcon;
    CHyperLinkStatic m_HelpLink;
    CHyperLinkStatic m_AboutLink;
    CHyperLinkStatic m_SettingsLink;
    CShadeButton m_ActionButton;
    CHyperLinkStatic m_NoticeLink;
    CShadeButton m_CloseButton;
    kestrava::Button m_EnableRadio;
    kestrava::Button m_DisableRadio;
    kestrava::Button m_NoRestartCheck;
    BOOL m_bInitialized;
    BOOL m_bResizing;
    kestrava::Static m_Banner;
    std::uint32_t m_nBannerWidth;
    std::uint32_t m_nBannerHeight;
    CShadeButton m_HelpButton;
    kestrava::ComboBox m_OptionsCombo;
    CShadeButton m_StatusButton;

    // The large banner (from 144 DPI up), its picture at the fitted size,
    // and the picture the control loaded from the template, given back to
    // it before the window goes.
    kestrava::Bitmap m_LargeBanner;
    kestrava::Bitmap m_FittedBanner;
    HBITMAP m_hTemplateBanner = nullptr;

    // The status tip's second part while Group Policy or an MDM policy on
    // this machine sets other values than the policy key holds.
    std::string m_strOtherSourcesTip;
    std::string m_strGuardTip;  // while Kestrava Guard keeps the service disabled
    std::string m_strInEffectTip;  // the update controls set, a disabled service's cost
    // Its last part while the policy is off and the service set to start:
    // what the System log records of it.
    std::string m_strStatusCauseTip;
    BOOL m_bStatusShownOn = TRUE;
    std::shared_ptr<kestrava::VersionNoticeChannel> m_StatusCause;

    // Hand-over of the version check's notice; revoked when the window goes.
    std::shared_ptr<kestrava::VersionNoticeChannel> m_VersionNotice;
};
