/*
 * Sets up the upgrade dialog, shows the adapter's facts and serves its system menu and painting;
 * the upgrade itself starts in OnUpgrade, which the message map ties to IDOK. OnInitDialog
 * attaches the controls, picks the language, sets the captions from it, then acts on the number of
 * adapters m_adapter holds. Texts of the edit boxes travel through members: code sets
 * m_strBusType, m_strMacAddress or m_strStatus, and UpdateData(FALSE) copies them to the screen by
 * way of DoDataExchange.
 */
#include "fwupgrade/upgrade_dialog.h"

#include "adapter/driver_codes.h"
#include "fwupgrade/upgrade_about_dlg.h"
#include "fwupgrade/upgrade_language.h"
#include "platform/afx/cdc.h"
#include "platform/afx/cmenu.h"
#include "platform/afx/cwinapp.h"
#include "platform/afx/data_exchange_functions.h"
#include "platform/afx/message_box.h"
#include "platform/windowing/window_functions.h"
#include "platform/windowing/window_messages.h"
#include "platform/gdi/icons.h"
#include "platform/win32/paths.h"

namespace {
// The message that has a minimized window's icon background erased.
constexpr UINT kIconEraseBackground = 0x0027;
}  // namespace

CUpgradeDialog::CUpgradeDialog(CWnd* parent) : CDialog(IDD_UPGRADE_DIALOG, parent) {
    m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
}

// The image is normally gone by now; ReleaseImage nulls its pointer, so this second call does no
// harm. The logo came from LoadImageA, which leaves its deletion to the dialog.
CUpgradeDialog::~CUpgradeDialog() {
    ReleaseImage();
    if (m_hLogo) DeleteObject(toGdiObject(m_hLogo));
}

const MessageMap* CUpgradeDialog::GetMessageMap() const {
    // Built on the first call and kept for the life of the process, so the returned pointer stays
    // valid. Listing IDOK here makes the default button start an attempt instead of closing the
    // dialog.
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    msgmap::onSysCommand(&CUpgradeDialog::OnSysCommand),
                                    msgmap::onPaint(&CUpgradeDialog::OnPaint),
                                    msgmap::onQueryDragIcon(&CUpgradeDialog::OnQueryDragIcon),
                                    msgmap::onCommand(IDOK, &CUpgradeDialog::OnUpgrade),
                                }};
    return &map;
}

void CUpgradeDialog::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_btnUpgrade);
    DDX_Control(dx, IDCANCEL, m_btnExit);
    DDX_Control(dx, IDC_BUS_TYPE, m_editBusType);
    DDX_Control(dx, IDC_MAC_ADDRESS, m_editMacAddress);
    DDX_Control(dx, IDC_BUS_TYPE_LABEL, m_lblBusType);
    DDX_Control(dx, IDC_MAC_ADDRESS_LABEL, m_lblMacAddress);
    DDX_Control(dx, IDC_STATUS, m_editStatus);
    DDX_Control(dx, IDC_PROGRESS, m_progress);
    DDX_Control(dx, IDC_STATUS_BORDER, m_grpStatus);
    DDX_Control(dx, IDC_CARD_INFO_BORDER, m_grpCardInfo);
    DDX_Control(dx, IDC_LOGO, m_picLogo);
    // UpdateData(FALSE) writes all three texts at once, so a member left stale overwrites whatever
    // its box was showing.
    DDX_Text(dx, IDC_BUS_TYPE, m_strBusType);
    DDX_Text(dx, IDC_MAC_ADDRESS, m_strMacAddress);
    DDX_Text(dx, IDC_STATUS, m_strStatus);
}

BOOL CUpgradeDialog::OnInitDialog() {
    // Must come first: it runs DoDataExchange, which attaches the control members used below to
    // their windows.
    CDialog::OnInitDialog();

    CString aboutText;
    aboutText.LoadString(IDS_ABOUTBOX);
    if (CMenu* systemMenu = GetSystemMenu(FALSE); systemMenu && !aboutText.IsEmpty()) {
        systemMenu->AppendMenu(MF_SEPARATOR);
        systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutText);
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    CWinApp* app = AfxGetApp();
    const CString language =
        app ? app->GetProfileString("Settings", "Language", "English") : CString("English");
    // The GetUiText calls below look up their texts in this object, so the language has to be set
    // before the first of them.
    g_upgradeLanguage.SetLanguage(language);

    m_strCaption = GetUiText("InfoMessageBoxCaption", "Wireless LAN F/W Upgrade Utility");
    SetWindowText(GetUiText("DlgTitle", "Wireless LAN Firmware Upgrade Utility"));

    m_lblBusType.SetWindowText(GetUiText("BusType", "Bus Type"));
    m_lblMacAddress.SetWindowText(GetUiText("MACaddress", "MAC address"));
    m_grpCardInfo.SetWindowText(GetUiText("CardInfoBorder", "Card Info"));
    m_grpStatus.SetWindowText(GetUiText("StatusBorder", "Status"));
    m_btnExit.SetWindowText(GetUiText("CancelButtonCaption", "Exit"));
    m_btnUpgrade.SetWindowText(GetUiText("OkButtonCaption", "Upgrade"));

    // The logo: a bitmap file in the resource folder below the current folder.
    GetCurrentDirectory(sizeof m_szCurrentDir, m_szCurrentDir);
    // Kept as a full path, since the file dialog of a later attempt changes the current folder.
    // From C:\Fw this gives C:\Fw\res\.
    m_strResDir = m_szCurrentDir;
    m_strResDir += "\\res\\";
    const CString logoPath = m_strResDir + GetUiText("LogoBmp", "");
    HANDLE logo = LoadImageA(nullptr, logoPath, IMAGE_BITMAP, 0, 0,
                             LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
    if (logo) {
        m_hLogo = static_cast<HBITMAP>(logo);
        m_picLogo.SetBitmap(m_hLogo);
    }

    CString problem;
    BOOL factsRead = FALSE;
    if (m_adapter.m_nAdapters == 0) {
        problem = GetUiText("NoAdaptersErrorMsg",
                            "No wireless adapter detected. Plug in the adapter that must be "
                            "upgraded");
    } else if (m_adapter.m_nAdapters == 1) {
        // Facts are read only when the choice of adapter is unambiguous; in the other two cases
        // factsRead stays FALSE and problem holds the message.
        factsRead = m_adapter.ReadAdapterFacts();
    } else {
        problem = GetUiText("MoreThanOneAdaptersErrorMsg",
                            "More than one WLAN adapters detected. Only the adapter that must be "
                            "upgraded must be present. Please remove all other adapters.");
    }
    const CString startCaption = GetUiText("InfoMessageBoxCaption", "WLAN F/W Utility");
    if (m_adapter.m_nAdapters != 1) {
        MessageBox(problem, startCaption, MB_OK | MB_ICONINFORMATION);
        // EndDialog only marks the dialog as ending; the rest of this function still runs.
        EndDialog(IDCANCEL);
    }

    ShowCardInfo();

    // The count is tested again so that a missing or surplus adapter, already reported above, does
    // not bring up a second message.
    if (m_adapter.m_nAdapters == 1 && !factsRead) {
        AfxMessageBox(GetUiText("FailedToGetAdapterInfoErrorMsg",
                                "Failed to communicate with device"),
                      MB_OK);
        EndDialog(IDCANCEL);
    }

    m_strStatus = GetUiText("InitialStatusMsg", "Press Upgrade to select file...");
    UpdateData(FALSE);
    return TRUE;
}

BOOL CUpgradeDialog::ShowCardInfo() {
    m_strMacAddress = FormatMacAddress(m_adapter.m_macAddress).c_str();
    switch (m_adapter.m_radioType) {
        case RADIO_PCMCIA:
            m_strBusType = "PCMCIA";
            break;
        case RADIO_USB:
            m_strBusType = "USB";
            break;
        // Only the display is neutral here: OnUpgrade sends every type but RADIO_PCMCIA down the
        // driver's own upgrade path.
        default:
            m_strBusType = "----";
            break;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CUpgradeDialog::OnSysCommand(UINT id, LPARAM lParam) {
    // The system may use the low four bits, so they are masked off: 0x0013 still matches
    // IDM_ABOUTBOX, 0x0010.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CUpgradeAboutDlg about;
        about.DoModal();
        return;
    }
    // Move, Close and the other system commands work only if they are passed on.
    CDialog::OnSysCommand(id, lParam);
}

void CUpgradeDialog::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    // Needed even for a bare icon: its construction validates the update region, without which
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    SendMessage(kIconEraseBackground, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client{};
    GetClientRect(&client);
    // Centres the icon, rounding half a pixel up: a client width of 101 and an icon of 32 give
    // (101 - 32 + 1) / 2 = 35.
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CUpgradeDialog::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(m_hIcon);
}
