#pragma once
// CUpgradeDialog: the firmware utility's one dialog (template 102). It shows the bus type
// and MAC address of the one adapter plugged in and, on Upgrade, reads a firmware image
// and drives the adapter's upgrade: a PCMCIA adapter through the DFU steps on a worker
// thread under a progress bar that measures time, any other through the driver's own
// upgrade, whose state and percentage it polls once a second.
//
// Contract:
// - Construction runs the adapter discovery (CUpgradeAdapter) and loads the program icon.
// - OnInitDialog ends the dialog (after it returns) when there is not exactly one adapter,
//   or its facts cannot be read, each after a message box.
// - OnUpgrade returns when the attempt is over. A refused file changes nothing in the
//   dialog and sends no request. A successful upgrade ends the dialog (IDCANCEL, as Exit);
//   a failed one leaves it open with Upgrade and Exit enabled. The waits drain the queue
//   once a second; a quit message ends the wait (on PCMCIA once the worker has finished its
//   sequence) and the attempt's result is not shown: the program is ending. The adapter
//   list is kept for every attempt and released when the dialog object goes.
// - m_pImage is owned by the dialog while an attempt runs and released at its end; the
//   PCMCIA worker owns it, and the adapter object, until it sets m_bWorkerDone (after
//   m_bWorkerResult).

#include <atomic>

#include "fwupgrade/upgrade_adapter.h"
#include "fwupgrade/upgrade_ids.h"
#include "platform/afx/cbutton.h"
#include "platform/afx/cdialog.h"
#include "platform/afx/cedit.h"
#include "platform/afx/cprogressctrl.h"
#include "platform/afx/cstatic.h"
#include "platform/afx/cstring.h"

class CUpgradeDialog : public CDialog {
  public:
    explicit CUpgradeDialog(CWnd* parent = nullptr);
    ~CUpgradeDialog() override;

    BOOL OnInitDialog() override;
    const MessageMap* GetMessageMap() const override;

    BOOL ShowCardInfo();
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnUpgrade();
    BOOL ReadImageFile();
    static DWORD UpgradeWorker(LPVOID dialog);

    // Controls.
    CButton m_btnUpgrade;
    CButton m_btnExit;
    CEdit m_editBusType;
    CEdit m_editMacAddress;
    CStatic m_lblBusType;
    CStatic m_lblMacAddress;
    CEdit m_editStatus;
    CProgressCtrl m_progress;
    CButton m_grpStatus;
    CButton m_grpCardInfo;
    CStatic m_picLogo;

    // Texts of the controls (data exchange).
    CString m_strBusType;
    CString m_strMacAddress;
    CString m_strStatus;

    CUpgradeAdapter m_adapter;
    HICON m_hIcon = nullptr;
    HBITMAP m_hLogo = nullptr;
    CString m_strCaption;
    char m_szCurrentDir[MAX_PATH] = {};
    CString m_strResDir;

    // The texts of an attempt, fetched when Upgrade is pressed.
    CString m_strEnterDfu, m_strDetectingFlash, m_strErasingFlash, m_strBlankCheck,
        m_strUpgrading, m_strReseting, m_strUpgradeCompleted, m_strUpgradeSuccess,
        m_strUpgradeError, m_strOpenFileError, m_strOutOfMemory, m_strReadingFileError,
        m_strInvalidFile;

    BYTE* m_pImage = nullptr;
    DWORD m_nImageLength = 0;
    std::atomic<BOOL> m_bWorkerDone{FALSE};
    std::atomic<BOOL> m_bWorkerResult{FALSE};

  protected:
    void DoDataExchange(CDataExchange* dx) override;

  private:
    void FetchUpgradeTexts();
    // The worker's step text in the status box (from the worker thread).
    void ShowWorkerStatus(const CString& text);
    void RunPcmciaUpgrade();
    void RunUsbUpgrade();
    // The end of every attempt that reached the driver: success closes the utility.
    void ReportResult(bool succeeded);
    void ReleaseImage();
    void SetStatus(const CString& text);
    BOOL RunWorkerSequence();
};
