#pragma once
// Resource and control ids of the firmware utility.

#include "platform/win32/win32_types.h"

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDS_ABOUTBOX = 101;  // "&About Flashwise..." (system menu item)
inline constexpr UINT IDD_UPGRADE_DIALOG = 102;
inline constexpr UINT IDP_SOCKETS_INIT_FAILED = 103;
inline constexpr UINT IDR_MAINFRAME = 128;  // the program icon

// The system menu's About item (its low four bits are the system's own).
inline constexpr UINT IDM_ABOUTBOX = 0x0010;

// Controls of dialog 102 (1 and 2 are the Upgrade and Exit buttons).
inline constexpr int IDC_BUS_TYPE = 1000;
inline constexpr int IDC_MAC_ADDRESS = 1001;
inline constexpr int IDC_BUS_TYPE_LABEL = 1002;
inline constexpr int IDC_MAC_ADDRESS_LABEL = 1003;
inline constexpr int IDC_STATUS = 1004;
inline constexpr int IDC_PROGRESS = 1006;
inline constexpr int IDC_STATUS_BORDER = 1007;
inline constexpr int IDC_CARD_INFO_BORDER = 1008;
inline constexpr int IDC_LOGO = 1009;
