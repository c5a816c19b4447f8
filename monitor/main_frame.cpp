/*
 * Keeps the tray icon in step with the wireless link and opens the monitor dialog from it.
 * OnCreate loads texts, icons and device descriptions and starts a timer; its ticks run
 * PollAdapter, which finds an adapter, asks it for state and configuration, and passes the result
 * to the icon, the link watch and the page shown. The adapter list, current adapter and channel
 * live in the object behind g_pMainDialog, which must exist before the window is created. DoModal
 * runs its own message loop, so ticks keep coming while the dialog is open, and a tick may close
 * it.
 */
#include "monitor/main_frame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "adapter/driver_codes.h"
#include "monitor/globals.h"
#include "monitor/language_file.h"
#include "monitor/link_watch.h"
#include "monitor/main_dialog.h"
#include "monitor/monitor_ids.h"
#include "monitor/skyglass_app.h"
#include "platform/afx/cdialog.h"
#include "platform/gdi/icons.h"
#include "platform/win32/paths.h"
#include "platform/win32/process_exit.h"
#include "platform/windowing/tray.h"

namespace {

constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                ID_INDICATOR_SCRL};

// Accepted when no language file lists any; "Solvane QX300  USB Adapter" has two blanks.
constexpr const char* kBuiltInDescriptions[] = {
    "Wireless 802.11 USB Adapter",   "Solvane QX300 USB Adapter",
    "Kovix 11Mbps Wireless LAN",     "Kovix USB AirQuill (A)",
    "Solvane QX300LK USB Adapter",   "Kovix PCMCIA AirQuill-R (5V)",
    "Kovix 11Mbps Wireless LAN (R)", "Kovix USB AirQuill (A3)",
    "Kovix USB AirQuill (AR)",       "Kovix PCI AirQuill",
    "Solvane QX300  USB Adapter",
};

// Signal strength bounds of the tray icon (record byte 49, infrastructure mode).
constexpr BYTE kWeakSignalFrom = 12;
constexpr BYTE kOkSignalFrom = 25;

constexpr UINT kTrayFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
// The first-version structure selected by NOTIFYICONDATAA_V1_SIZE holds a 64-byte tip, which
// leaves 63 bytes for text and one for the terminator.
constexpr std::size_t kTipMax = 63;

// Refuses empty text, signs and blanks. std::stoull would throw on text without digits and would
// wrap "-1" to a huge value instead of failing.
bool IsDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

HICON LoadIconFile(const CString& path) {
    return static_cast<HICON>(
        LoadImageA(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

}  // namespace

// Text that is null, not all digits or out of range gives the default period. Ten digits are at
// most 9999999999, which fits unsigned long long, so std::stoull cannot overflow; "00000002000"
// has eleven and gets the default by its length, although its value is 2000.
UINT PollPeriodFromText(LPCSTR text) {
    const std::string digits = text ? text : "";
    // Ten digits at most: anything longer is beyond the largest period anyway.
    if (!IsDigits(digits) || digits.size() > 10) return kDefaultPollPeriodMs;
    const unsigned long long value = std::stoull(digits);
    if (value < kMinPollPeriodMs || value > kMaxPollPeriodMs) return kDefaultPollPeriodMs;
    return static_cast<UINT>(value);
}

// Gives the number of bytes of the tip to copy, at most 63. For a 70-byte text whose bytes 62 and
// 63 form one two-byte character, byte 63 is a continuation byte, so the length drops to 62 and
// the whole character is left out.
std::size_t TipLength(LPCSTR tip) {
    std::size_t length = std::strlen(tip);
    if (length <= kTipMax) return length;
    length = kTipMax;
    // Never end inside a UTF-8 character: back up over its continuation bytes (10xxxxxx)
    // to the byte that starts it.
    while (length > 0 && (static_cast<unsigned char>(tip[length]) & 0xC0u) == 0x80u) --length;
    return length;
}

CMainFrame::CMainFrame() {
    g_pMainFrame = this;
    m_hCurrentIcon = nullptr;
    const std::string file = ChooseMonitorLanguageFile();
    // Loaded in the constructor because OnCreate already takes the tool tip, icon names,
    // descriptions and poll period from it.
    if (!file.empty()) g_languageFile.Load(file.c_str(), kLanguageListSection);
}

CMainFrame::~CMainFrame() {
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
    return CFrameWnd::PreCreateWindow(cs);
}

const MessageMap* CMainFrame::GetMessageMap() const {
    static const MessageMap map{
        CFrameWnd::GetMessageMap(),
        {
            msgmap::onCreate(&CMainFrame::OnCreate),
            msgmap::onClose(&CMainFrame::OnClose),
            msgmap::onTimer(&CMainFrame::OnTimer),
            msgmap::onRegisteredMessage(g_nIconPressedMsg, &CMainFrame::OnIconPressed),
            msgmap::onCommandRange(ID_TRAY_FIRST, ID_TRAY_LAST, &CMainFrame::OnTrayCommand),
        }};
    return &map;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;

    CSkyglassApp& app = *GetSkyglassApp();
    const DWORD length = GetCurrentDirectoryA(sizeof app.m_szStartDir, app.m_szStartDir);
    // On success the call returns the length without the terminator; when the buffer is too small
    // it returns the size needed, which is larger than the buffer. Zero means failure. Only a
    // result between the two says that the buffer holds a path.
    if (length > 0 && length < sizeof app.m_szStartDir) {
        app.m_strResDir = CString(app.m_szStartDir) + "\\res\\";
    } else {
        // A current folder longer than the buffer: the same folder, named relatively,
        // rather than "\res\" at the root.
        app.m_szStartDir[0] = '\0';
        app.m_strResDir = ".\\res\\";
    }

    CMainDialog* dialog = g_pMainDialog;
    // Starting with an empty list makes the first tick enumerate and return; the first state query
    // comes on the tick after. With a 2000 ms period the icon appears about four seconds after
    // start at the earliest.
    dialog->ReleaseAdapters();
    dialog->m_regDomain = REG_DOMAIN_FALLBACK;
    m_bIconShown = FALSE;

    g_bAlwaysOnTop = app.GetProfileInt("Settings", "AlwaysOnTop", 0) != 0 ? TRUE : FALSE;

    LoadTrayIcons();
    m_strToolTip = g_languageFile.GetUiText("ToolTipText", "Wireless LAN Monitor");
    LoadDeviceDescriptions();

    SetTimer(IDT_POLL,
             PollPeriodFromText(g_languageFile.GetUiText("LanguageChangeTimerMsec", "2000")));
    return 0;
}

void CMainFrame::LoadTrayIcons() {
    CMainDialog* dialog = g_pMainDialog;
    CSkyglassApp* app = GetSkyglassApp();
    const CString& resDir = app->m_strResDir;

    const CString okFile = g_languageFile.GetUiText("TaskBarOkIcon", "");
    dialog->m_hIconOk = okFile.IsEmpty() ? nullptr : LoadIconFile(resDir + okFile);
    dialog->m_hIconWeak = okFile.IsEmpty() ? nullptr : LoadIconFile(resDir + okFile);
    if (!dialog->m_hIconOk) dialog->m_hIconOk = app->LoadIcon(IDI_TRAY_OK);
    if (!dialog->m_hIconWeak) dialog->m_hIconWeak = app->LoadIcon(IDI_TRAY_WEAK);

    const CString notOkFile = g_languageFile.GetUiText("TaskBarNotOkIcon", "");
    dialog->m_hIconNotOk = notOkFile.IsEmpty() ? nullptr : LoadIconFile(resDir + notOkFile);
    if (!dialog->m_hIconNotOk) dialog->m_hIconNotOk = app->LoadIcon(IDI_TRAY_NOTOK);
}

void CMainFrame::LoadDeviceDescriptions() {
    auto& descriptions = g_pMainDialog->m_deviceDescriptions;
    // Keys are numbered from 1 and the first missing or empty one ends the list: with entries 1, 2
    // and 4, only 1 and 2 are read. The built-in names serve only when this loop found none.
    for (int n = 1;; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "DeviceDescription-%d", n);
        const CString text = g_languageFile.GetUiText(key, "");
        if (text.IsEmpty()) break;
        descriptions.push_back(text.str());
    }
    if (descriptions.empty())
        for (const char* description : kBuiltInDescriptions) descriptions.emplace_back(description);
}

LRESULT CMainFrame::OnIconPressed(WPARAM, LPARAM lParam) {
    CMainDialog* dialog = g_pMainDialog;
    switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONUP:
            GetCursorPos(&g_ptTrayClick);
            break;
        case WM_LBUTTONDBLCLK:
            // The About command leaves this flag TRUE, so it is reset here for a double click to
            // open on the Status page.
            dialog->m_bOpenOnAbout = FALSE;
            if (!dialog->HasWindow()) {
                // With no adapter known there is nothing to show, and no window to act on.
                if (dialog->GetAdapterCount() != 0) dialog->DoModal();
            } else if (g_bAlwaysOnTop) {
                dialog->OnCancel();
            } else {
                dialog->SetForegroundWindow();
            }
            break;
        case WM_RBUTTONUP:
            // TrackPopupMenu runs a message loop of its own, so another right click can arrive
            // while the menu is open; the flag keeps it from building a second menu in m_menuTray.
            if (!g_bTrayMenuOpen) ShowTrayMenu();
            break;
        default:
            break;
    }
    return 0;
}

void CMainFrame::ShowTrayMenu() {
    g_bTrayMenuOpen = TRUE;
    SetTimer(IDT_TRAYMENU, kTrayMenuWatchdogMs);
    GetCursorPos(&g_ptTrayClick);
    m_menuTray.CreatePopupMenu();
    m_menuTray.AppendMenu(MF_STRING | (g_bAlwaysOnTop ? MF_CHECKED : MF_UNCHECKED),
                          ID_TRAY_ALWAYSONTOP, "Always on top");
    m_menuTray.AppendMenu(MF_STRING, ID_TRAY_ABOUT, "About...");
    m_menuTray.AppendMenu(MF_STRING, ID_TRAY_EXIT, "Exit");
    // The call returns once the menu is gone. The choice is posted to this window as a command, so
    // OnTrayCommand runs after the menu is destroyed and g_bTrayMenuOpen is clear.
    m_menuTray.TrackPopupMenu(TPM_RIGHTALIGN, g_ptTrayClick.x, g_ptTrayClick.y, this);
    m_menuTray.DestroyMenu();
    g_bTrayMenuOpen = FALSE;
}

void CMainFrame::OnTrayCommand(UINT id) {
    CMainDialog* dialog = g_pMainDialog;
    switch (id) {
        case ID_TRAY_ABOUT:
            dialog->m_bOpenOnAbout = TRUE;
            if (!dialog->HasWindow()) {
                // The adapter may have gone while the menu was open: then do nothing.
                if (dialog->GetAdapterCount() != 0) dialog->DoModal();
            } else {
                dialog->SelectPage(PAGE_ABOUT);
            }
            break;
        case ID_TRAY_ALWAYSONTOP: {
            constexpr UINT kKeep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
            CWnd* main = AfxGetMainWnd();
            if (g_bAlwaysOnTop) {
                if (main) main->SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, kKeep);
                g_bAlwaysOnTop = FALSE;
            } else {
                if (main) main->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, kKeep);
                g_bAlwaysOnTop = TRUE;
            }
            break;
        }
        case ID_TRAY_EXIT:
            OnClose();
            break;
        default:
            break;
    }
}

void CMainFrame::OnTimer(UINT_PTR id) {
    if (id == IDT_TRAYMENU) {
        POINT cursor{};
        GetCursorPos(&cursor);
        if (cursor.x < g_ptTrayClick.x || cursor.y < g_ptTrayClick.y) {
            // A window of our own taking the focus for a moment is what dismisses a pop-up
            // menu that the mouse has left.
            CDialog flash;
            flash.Create(IDD_ABOUTBOX, AfxGetMainWnd());
            flash.DestroyWindow();
            KillTimer(IDT_TRAYMENU);
        }
    }
    PollAdapter();
    CFrameWnd::OnTimer(id);
}

void CMainFrame::PollAdapter() {
    CMainDialog* dialog = g_pMainDialog;

    if (dialog->GetAdapterCount() == 0) {
        dialog->m_channel.Invalidate();
        if (m_bIconShown) RemoveTrayIcon();
        if (dialog->HasWindow()) dialog->OnCancel();
        dialog->EnumerateAdapters();
        g_linkWatch.OnPollTick(LinkTick::Kind::NoAdapter, nullptr, 0, nullptr);
        return;
    }

    if (!dialog->m_pCurAdapter) {
        dialog->m_nCurAdapter = 0;
        dialog->m_pCurAdapter = dialog->GetAdapter(0);
        dialog->ReadRegDomain();
    }

    BYTE state = 0;
    DWORD written = 0;
    const bool stateOk = dialog->m_channel.QueryOid(dialog->m_pCurAdapter, OID_PRIV_STATION_STATE,
                                                    &state, kStationStateSize, &written);
    // A reply of the wrong size counts as a lost adapter, just like a failed request. The watch is
    // told first, because AdapterLost releases the list that m_pCurAdapter was taken from.
    if (!IsExactReply(stateOk, written, kStationStateSize)) {
        g_linkWatch.OnPollTick(LinkTick::Kind::AdapterLost, dialog->m_pCurAdapter, 0, nullptr);
        AdapterLost();
        return;
    }
    // Taken before the new state overwrites the old one. On the first upgrade tick it is false and
    // the channel is invalidated; on the second it is true, so the handle opened by that tick's
    // query stays open.
    const bool released = StationStateReleasesAdapter(dialog->m_stationState);
    dialog->m_stationState = state;

    // During an upgrade only the station state is asked: the adapter is let go of when the
    // upgrade begins, and the handle the next state query opens serves until it ends.
    if (StationStateReleasesAdapter(state)) {
        g_linkWatch.OnPollTick(LinkTick::Kind::Released, dialog->m_pCurAdapter, state, nullptr);
        if (dialog->HasWindow()) dialog->OnCancel();
        if (m_bIconShown) RemoveTrayIcon();
        if (!released) dialog->m_channel.Invalidate();
        return;
    }

    BYTE reply[DeviceConfigRecord::kSize] = {};
    written = 0;
    const bool configOk = dialog->m_channel.QueryOid(dialog->m_pCurAdapter, OID_PRIV_CONFIG, reply,
                                                     DeviceConfigRecord::kSize, &written);
    // Without an acceptable record the tick ends here: the icon and the page keep what they last
    // showed, and the next tick asks again.
    if (!m_config.AcceptReply(configOk, reply, written)) {
        g_linkWatch.OnPollTick(LinkTick::Kind::StateOnly, dialog->m_pCurAdapter, state, nullptr);
        return;
    }

    m_hPreviousIcon = m_hCurrentIcon;
    m_hCurrentIcon = ChooseIcon();
    // An icon the tray refused (a host not ready, or restarted) is added again.
    if (m_hCurrentIcon != m_hPreviousIcon || !m_bIconShown)
        UpdateTrayIcon(m_hCurrentIcon, m_strToolTip);
    g_linkWatch.OnPollTick(LinkTick::Kind::Polled, dialog->m_pCurAdapter, state, &m_config);

    if (state == STATION_STOPPED && g_pCurrentPage) g_pCurrentPage->StopSurveyFollowing();

    // g_pCurrentPage goes on naming its page after the dialog has closed, so both windows are
    // checked before a refresh.
    if (dialog->HasWindow() && g_pCurrentPage && g_pCurrentPage->HasPageWindow())
        g_pCurrentPage->OnPollRefresh();

    if (state == STATION_STOPPED && GetSkyglassApp()->m_nOsKind == OS_KIND_WIN95) {
        // Windows 95 ends the monitor here, saving nothing.
        dialog->m_channel.Close();
        // ExitProcess ends the program without OnClose, so the icon has to be taken out of the
        // tray here.
        RemoveTrayIcon();
        ExitProcess(0);
    }
}

HICON CMainFrame::ChooseIcon() const {
    const CMainDialog* dialog = g_pMainDialog;
    if (dialog->m_stationState != LINK_CONNECTED) return dialog->m_hIconNotOk;
    if (m_config.GetNetworkMode() == 0) return dialog->m_hIconOk;  // ad hoc: any signal
    const BYTE signal = m_config.GetSignal();
    // In infrastructure mode a signal of 11 gives the not-ok icon, 12 to 24 the weak one and 25 or
    // more the ok one.
    if (signal < kWeakSignalFrom) return dialog->m_hIconNotOk;
    if (signal < kOkSignalFrom) return dialog->m_hIconWeak;
    return dialog->m_hIconOk;
}

void CMainFrame::AdapterLost() {
    CMainDialog* dialog = g_pMainDialog;
    dialog->ReleaseAdapters();
    dialog->ClearCurrentAdapter();
    dialog->EnumerateAdapters();
    dialog->m_channel.Invalidate();
    if (dialog->GetAdapterCount() == 0) {
        if (dialog->HasWindow()) dialog->OnCancel();
        if (m_bIconShown) RemoveTrayIcon();
        m_hCurrentIcon = nullptr;
        return;
    }
    // The first adapter found is current at once, so that the dialog never works on no
    // adapter until the next tick (an Apply in between would fail).
    dialog->m_pCurAdapter = dialog->GetAdapter(0);
    dialog->ReadRegDomain();
    if (dialog->HasWindow()) dialog->FillAdapterCombo();
    // The icon may still be in the tray; forgetting its handle makes the next complete tick see a
    // change and send icon and tip again.
    m_hCurrentIcon = nullptr;
}

void CMainFrame::RemoveTrayIcon() {
    UpdateTrayIcon(nullptr, m_strToolTip);
    m_hCurrentIcon = nullptr;
}

BOOL CMainFrame::UpdateTrayIcon(HICON icon, LPCSTR toolTip) {
    NOTIFYICONDATA data{};
    data.cbSize = NOTIFYICONDATAA_V1_SIZE;
    // The window handle and the id together name the icon to the shell, so adding, changing and
    // deleting must all use the same pair.
    data.hWnd = m_hWnd;
    data.uID = kTrayIconId;
    data.uFlags = kTrayFlags;
    data.uCallbackMessage = g_nIconPressedMsg;
    data.hIcon = icon;
    if (toolTip) {
        const std::size_t length = TipLength(toolTip);
        std::memcpy(data.szTip, toolTip, length);
        data.szTip[length] = '\0';
    }
    if (!icon) {
        // The icon counts as gone even if the deletion fails, so the next one is sent with
        // NIM_ADD.
        m_bIconShown = FALSE;
        return Shell_NotifyIcon(NIM_DELETE, &data);
    }
    const BOOL ok = Shell_NotifyIcon(m_bIconShown ? NIM_MODIFY : NIM_ADD, &data);
    // Refused: not shown, so the next poll adds it.
    m_bIconShown = ok ? TRUE : FALSE;
    return ok;
}

void CMainFrame::OnClose() {
    GetSkyglassApp()->WriteProfileInt("Settings", "AlwaysOnTop", g_bAlwaysOnTop);
    KillTimer(IDT_POLL);
    CMainDialog* dialog = g_pMainDialog;
    dialog->ReleaseAdapters();
    dialog->m_deviceDescriptions.clear();
    // Must come before the base handler, which destroys the window that the icon is tied to.
    RemoveTrayIcon();
    CFrameWnd::OnClose();
}
