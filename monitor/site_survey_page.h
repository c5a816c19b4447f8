#pragma once
// CSiteSurveyPage: the "Site Survey" tab of the main dialog. It lists the networks the
// adapter found (one row per BssEntry of the last BssListRecord, in the driver's order),
// makes the driver run a new survey and follows it once a second until it is complete,
// and joins the network of a double-clicked row.
//
// Contract:
// - m_bIdle is set while no survey is being followed. OnRescan clears it and follows the
//   survey in a loop of PumpMessages and one-second sleeps; the loop ends when the
//   driver reports the survey complete (state 2), when m_bIdle was set meanwhile (the
//   cancel command, the window's destruction, the main frame seeing station state 240,
//   the main dialog closing or applying), when a request fails, or at once when the
//   drain took a quit message (Exit from the tray), which it leaves for the outer loop.
// - While m_bIdle is clear the main dialog keeps the Site Survey tab (IsFollowingSurvey)
//   and a double click only beeps.
// - m_bSurveyEngaged is set from the first successful survey-state read of a Re-Scan
//   until a cancel request succeeds or the window is made again; the cancel request is
//   sent only while it is set.
// - FillList() writes the shown signal strength back into each entry's byte 40: a raw 0
//   becomes 4, and every value is clamped to the full scale.

#include "adapter/bss_list_record.h"
#include "monitor/monitor_page.h"
#include "platform/afx/cbutton.h"
#include "platform/afx/clistctrl.h"

// Controls of the Site Survey page (the hidden cancel button is IDCANCEL).
inline constexpr int IDC_SURVEY_LIST = 1033;
inline constexpr int IDC_SURVEY_RESCAN = 1034;

// Columns of the list, in order.
enum SurveyColumn {
    SURVEY_COLUMN_SSID = 0,
    SURVEY_COLUMN_BSSID = 1,
    SURVEY_COLUMN_CHANNEL = 2,
    SURVEY_COLUMN_SIGNAL = 3,
    SURVEY_COLUMN_WEP = 4,
    SURVEY_COLUMN_MODE = 5,
    kSurveyColumnCount = 6,
};

class CSiteSurveyPage : public CMonitorPage {
  public:
    CSiteSurveyPage();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    const MessageMap* GetMessageMap() const override;
    // Escape within the page (the hidden button 2): cancel the survey and go idle.
    void OnCancel() override;
    // Enter within the page does nothing.
    void OnOK() override {}

    // Reads the radio type and the BSS list and shows the list. False when the list could
    // not be read or was longer than 552 bytes: the rows stay as they were.
    BOOL FillList();
    // Re-Scan (1034): start a survey and follow it.
    void OnRescan();
    // The cancel request, only while m_bSurveyEngaged; a refusal shows a message and keeps
    // the flag, so that the next cancel tries again.
    void CancelSurvey();
    // Double click in the list (1033): join the selected row's network.
    void OnListDblClk(NMHDR* header, LRESULT* result);
    // Writes "ESSID" (the row's SSID cell) and, by the entry's BSS type, "Operating_Mode".
    void SaveJoinedNetwork(int row);
    void OnDestroy();

    // Hooks of the main dialog and the poll.
    void StopSurveyFollowing() override { m_bIdle = TRUE; }
    bool IsFollowingSurvey() const override { return !m_bIdle; }

    CButton m_btnRescan;  // 1034
    CListCtrl m_listBss;  // 1033
    CButton m_btnCancel;  // 2

    BssListRecord m_bssList;
    BYTE m_radioType = 0;
    BOOL m_bIdle = TRUE;
    BOOL m_bSurveyEngaged = FALSE;
    // The members above as the page is made (ResetMonitorState).
    void ResetState();

  private:
    void InsertColumns();
    void SizeColumns();
    // Re-Scan enabled and Cancel disabled (the Idle state's buttons), where they exist.
    void ShowIdleButtons();
};

// The one Site Survey page of the program (globals.cpp).
extern CSiteSurveyPage g_siteSurveyPage;
