// Resource and control identifiers of Kestrava.exe. Shared by the resource
// script, the program and its tests (which drive controls by these ids).
#pragma once

// Dialog templates and the string table.
#define IDD_ABOUTBOX            100
#define IDS_ABOUTBOX            101
#define IDD_KESTRAVA_DIALOG     102
#define IDD_SETTINGS            103
#define IDS_SETTINGS            104

// Icons. The sizes are those at 96 DPI, each icon's first image; the
// button icons also hold larger images for screens of higher DPI.
#define IDR_MAINFRAME           128   // application icon group: 128, 72, 64, 48, 32, 24, 16 px
#define IDI_ACTION_HOVER        135   // action button, hover (26 px)
#define IDI_ACTION              138   // action button (24 px)
#define IDI_HELP                147   // help button (24 px)
#define IDI_HELP_HOVER          148   // help button, hover (24 px)
#define IDI_STATUS_DISABLED     149   // status "disabled" (28 px)
#define IDI_STATUS_ENABLED      150   // status "enabled" (28 px)
#define IDI_STATUS_DISABLED_HOVER 151 // status "disabled", hover (30 px)
#define IDI_STATUS_ENABLED_HOVER  152 // status "enabled", hover (30 px)

// Bitmaps.
#define IDB_BANNER              141   // 514 x 103, 32 bpp
#define IDB_EMBLEM              142   // 64 x 64, 24 bpp
#define IDB_BANNER_LARGE        143   // the banner at twice the size, 1028 x 206, 32 bpp

// Main dialog controls (template 102).
#define IDC_ACTION_BUTTON       1     // IDOK
#define IDC_HELP_BUTTON         1001
#define IDC_STATUS_BUTTON       1002
#define IDC_BANNER              1009
#define IDC_HELP_LINK           1010
#define IDC_ABOUT_LINK          1011
#define IDC_NOTICE_LINK         1012
#define IDC_SETTINGS_LINK       1013
#define IDC_UPDATES_LABEL       1018
#define IDC_APPLY_TO_LABEL      1019
#define IDC_HELP_TEXT           1020
#define IDC_DESCRIPTION         1021
#define IDC_OPTIONS_LABEL       1022
#define IDC_CLOSE_BUTTON        1024
#define IDC_ENABLE_RADIO        1025
#define IDC_DISABLE_RADIO       1026
#define IDC_NO_RESTART_CHECK    1031
#define IDC_OPTIONS_COMBO       1032

// About dialog controls (template 100).
#define IDC_ABOUT_HEADING       1005
#define IDC_ABOUT_AUTHOR        1013
#define IDC_ABOUT_WEBLINK       1014
#define IDC_ABOUT_EMAIL         1015
#define IDC_ABOUT_RIGHTS        1016

// "Update settings" dialog controls (template 103).
#define IDC_PAUSE_BUTTON        1101  // shade button of the check-box kind
#define IDC_PAUSE_DAYS          1102
#define IDC_PAUSE_UNTIL         1103
#define IDC_PAUSE_DAYS_LABEL    1104
#define IDC_PAUSE_SPIN          1105  // the up-down control of the day count
#define IDC_DEFER_FEATURE_CHECK 1111
#define IDC_DEFER_FEATURE_DAYS  1112
#define IDC_DEFER_QUALITY_CHECK 1113
#define IDC_DEFER_QUALITY_DAYS  1114
#define IDC_DEFER_FEATURE_LABEL 1115
#define IDC_DEFER_QUALITY_LABEL 1116
#define IDC_DRIVERS_CHECK       1121
#define IDC_PIN_CHECK           1131
#define IDC_PIN_PRODUCT         1132
#define IDC_PIN_RELEASE         1133
#define IDC_PIN_RELEASE_LABEL   1134
#define IDC_SETTINGS_NOTES      1141

// System menu commands of the About and "Update settings" items.
#define ID_SYSMENU_ABOUT        0x0010
#define ID_SYSMENU_SETTINGS     0x0020
