#pragma once
// Resource, control, command and timer ids of the monitor.

#include "platform/win32/win32_types.h"

// Resources.
inline constexpr UINT IDR_MAINFRAME = 128;  // menu, accelerators, program icon, document string
inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDP_SOCKETS_INIT_FAILED = 104;
inline constexpr UINT IDD_MAIN_DIALOG = 130;
inline constexpr UINT IDI_TRAY_WEAK = 164;
inline constexpr UINT IDI_TRAY_OK = 165;
inline constexpr UINT IDI_TRAY_NOTOK = 166;

// Page dialogs, by tab index.
inline constexpr UINT IDD_STATUS_PAGE = 132;
inline constexpr UINT IDD_CONFIG_PAGE = 139;
inline constexpr UINT IDD_SECURITY_PAGE = 135;
inline constexpr UINT IDD_SITE_SURVEY_PAGE = 134;
inline constexpr UINT IDD_ABOUT_PAGE = 141;

// Controls of the main dialog.
inline constexpr int IDC_ADAPTER_COMBO = 1001;
inline constexpr int IDC_PAGE_TAB = 1003;
inline constexpr int IDC_APPLY = 1102;
inline constexpr int IDC_OK_BUTTON = 1103;

// Timers of the main frame.
inline constexpr UINT_PTR IDT_POLL = 130;
inline constexpr UINT_PTR IDT_TRAYMENU = 2;
inline constexpr UINT kTrayMenuWatchdogMs = 5000;

// Tray pop-up menu commands; the frame takes the whole range.
inline constexpr UINT ID_TRAY_FIRST = 2000;
inline constexpr UINT ID_TRAY_ABOUT = 2002;
inline constexpr UINT ID_TRAY_ALWAYSONTOP = 2003;
inline constexpr UINT ID_TRAY_EXIT = 2024;
inline constexpr UINT ID_TRAY_LAST = 2024;

// The tray icon's id within the frame.
inline constexpr UINT kTrayIconId = 1;

// Page indexes (tab order).
inline constexpr int PAGE_STATUS = 0;
inline constexpr int PAGE_CONFIG = 1;
inline constexpr int PAGE_SECURITY = 2;
inline constexpr int PAGE_SITE_SURVEY = 3;
inline constexpr int PAGE_ABOUT = 4;
inline constexpr int kPageCount = 5;
