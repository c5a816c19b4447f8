// CUpgradeDialog's upgrade: the image file, the PCMCIA device-firmware-upgrade sequence on
// its worker thread, the USB upgrade followed by polling, and the end of an attempt.

#include <cstdio>
#include <new>

#include "adapter/driver_codes.h"
#include "fwupgrade/upgrade_codes.h"
#include "fwupgrade/upgrade_dialog.h"
#include "fwupgrade/upgrade_language.h"
#include "monitor/pump_messages.h"
#include "platform/afx/cfile_dialog.h"
#include "platform/afx/message_box.h"
#include "platform/windowing/message_queue.h"
#include "platform/windowing/window_functions.h"
#include "platform/win32/beep.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/paths.h"
#include "platform/win32/sync.h"

namespace {

constexpr const char* kImageFilter = "Firmware Image Files (*.rom)|*.rom|All Files (*.*)|*.*||";

// The PCMCIA progress bar measures time: one step a second, full after 20 seconds.
constexpr int kPcmciaRange = 20000;
constexpr int kPcmciaStep = 1000;
constexpr DWORD kWaitMs = 1000;
constexpr DWORD kQuitPollMs = 100;
constexpr DWORD kStepPauseMs = 20;
constexpr DWORD kEraseWaitMs = 12000;

}  // namespace

void CUpgradeDialog::FetchUpgradeTexts() {
    m_strEnterDfu = GetUiText("EnterDFUStatus", "Entering DFU mode...");
    m_strDetectingFlash = GetUiText("DetectingFlashStatus", "Detecting Flash...");
    m_strErasingFlash = GetUiText("ErasingFlashStatus", "Erasing Flash...");
    m_strBlankCheck = GetUiText("BlankCheckStatus", "Blank Check...");
    m_strUpgrading = GetUiText("UpgradingStatus", "Upgrading Firmware...");
    m_strReseting = GetUiText("ResetingStatus", "Reseting Device...");
    m_strUpgradeCompleted = GetUiText("UpgradeCompletedStatus", "Upgrade Completed...");
    m_strUpgradeSuccess = GetUiText(
        "UpgradeSuccessMessage",
        "The F/W Upgrade Succeeded. The device is now working with the new firmware");
    m_strUpgradeError = GetUiText("UpgradeErrorMessage", "The F/W Upgrade Failed.");
    m_strOpenFileError = GetUiText("OpenFileErrorMessage", "Failed to open the flash data file.");
    m_strOutOfMemory =
        GetUiText("OutOfMemoryErrorMessage", "Not enough memory to complete this operation...");
    m_strReadingFileError = GetUiText("ReadingFileErrorMessage", "Error Reading File...");
    m_strInvalidFile = GetUiText("InvalidFileErrorMessage", "Invalid File...");
}

void CUpgradeDialog::OnUpgrade() {
    FetchUpgradeTexts();
    if (!ReadImageFile()) return;
    if (m_adapter.m_radioType == RADIO_PCMCIA)
        RunPcmciaUpgrade();
    else
        RunUsbUpgrade();
}

BOOL CUpgradeDialog::ReadImageFile() {
    CFileDialog fileDialog(TRUE, nullptr, nullptr,
                           OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                           kImageFilter, this);
    // What counts is the name it leaves, not its answer.
    fileDialog.DoModal();
    const CString name = fileDialog.GetFileName();
    if (name.IsEmpty()) {
        MessageBeep(MB_ICONEXCLAMATION);
        return FALSE;
    }

    // The bare name: the file dialog made the chosen file's folder the current one.
    std::FILE* file = std::fopen(skyglass::platform::resolvePath(name.GetString()).c_str(), "rb");
    if (file == nullptr) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(m_strOpenFileError, m_strCaption, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    long long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::rewind(file);
    // A length the 32-bit member cannot hold would be cut down to a small one: refuse it.
    const bool lengthFits = size >= 0 && size <= 0xFFFFFFFFLL;
    m_nImageLength = lengthFits ? static_cast<DWORD>(size) : 0;

    m_pImage = new (std::nothrow) BYTE[m_nImageLength > 0 ? m_nImageLength : 1];
    if (m_pImage == nullptr) {
        std::fclose(file);
        MessageBox(m_strOutOfMemory, m_strCaption, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    if (std::fread(m_pImage, 1, m_nImageLength, file) < m_nImageLength) {
        std::fclose(file);
        ReleaseImage();
        MessageBox(m_strReadingFileError, m_strCaption, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // An empty image would have the flash erased and then programmed with nothing.
    if (!lengthFits || m_nImageLength == 0 || m_nImageLength > kMaxImageLength) {
        std::fclose(file);
        ReleaseImage();
        MessageBox(m_strInvalidFile, m_strCaption, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    std::fclose(file);
    return TRUE;
}

void CUpgradeDialog::ReleaseImage() {
    delete[] m_pImage;
    m_pImage = nullptr;
}

void CUpgradeDialog::SetStatus(const CString& text) {
    m_strStatus = text;
    m_editStatus.SetWindowText(text);
}

// --- PCMCIA ----------------------------------------------------------------------------

void CUpgradeDialog::RunPcmciaUpgrade() {
    m_progress.SetRange(0, kPcmciaRange);
    m_progress.SetStep(kPcmciaStep);
    m_progress.SetPos(0);

    m_bWorkerDone = FALSE;
    m_bWorkerResult = FALSE;
    m_btnExit.EnableWindow(FALSE);
    m_btnUpgrade.EnableWindow(FALSE);

    HANDLE worker = CreateThread(nullptr, 0, &CUpgradeDialog::UpgradeWorker, this, 0, nullptr);
    bool quitting = false;
    if (worker == nullptr) {
        ReleaseImage();
    } else {
        while (!m_bWorkerDone) {
            if (!PumpMessages()) {
                quitting = true;
                break;
            }
            Sleep(kWaitMs);
            m_progress.StepIt();
        }
        // The worker owns the image and the adapter until it ends; a quit lets it finish
        // its sequence (the reset included) rather than leave the card half programmed.
        // Its status texts still need this thread, so the wait serves them (a peek runs
        // the messages sent to this thread and leaves the quit in place).
        while (!m_bWorkerDone) {
            MSG msg{};
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
            Sleep(kQuitPollMs);
        }
        WaitForSingleObject(worker, INFINITE);
        CloseHandle(worker);
    }

    m_progress.SetPos(0);
    m_btnExit.EnableWindow(TRUE);
    m_btnUpgrade.EnableWindow(TRUE);
    SetStatus(m_strUpgradeCompleted);
    if (quitting) return;  // the program is ending: no result to show
    ReportResult(m_bWorkerResult != FALSE);
}

void CUpgradeDialog::ShowWorkerStatus(const CString& text) {
    // A message to the user-interface thread's window: it waits until that thread drains
    // its queue (at most a second), so the status box follows the steps in order.
    SendMessageA(m_editStatus.GetSafeHwnd(), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(text.GetString()));
}

DWORD CUpgradeDialog::UpgradeWorker(LPVOID dialog) {
    auto* self = static_cast<CUpgradeDialog*>(dialog);
    const BOOL result = self->RunWorkerSequence();
    self->ReleaseImage();
    // The result first: the user-interface thread reads it once it sees the flag.
    self->m_bWorkerResult = result;
    self->m_bWorkerDone = TRUE;
    return 0;
}

BOOL CUpgradeDialog::RunWorkerSequence() {
    const ZAdapterRegistryInfo* adapter = m_adapter.m_pCurAdapter;

    ShowWorkerStatus(m_strEnterDfu);
    BOOL ok = m_adapter.SetOid(adapter, OID_PRIV_DFU_START, m_pImage, m_nImageLength);

    BYTE flashId[kFlashIdSize] = {};
    if (ok) {
        Sleep(kStepPauseMs);
        ShowWorkerStatus(m_strDetectingFlash);
        DWORD written = 0;
        const BOOL read =
            m_adapter.QueryOid(adapter, OID_PRIV_DFU_DETECT_FLASH, flashId, kFlashIdSize, &written);
        ok = IsExactReply(read != FALSE, written, kFlashIdSize);
    }
    if (ok) {
        Sleep(kStepPauseMs);
        ShowWorkerStatus(m_strErasingFlash);
        ok = m_adapter.SetOid(adapter, OID_PRIV_DFU_ERASE_FLASH, flashId, kFlashIdSize);
    }
    if (ok) {
        Sleep(kEraseWaitMs);
        ShowWorkerStatus(m_strBlankCheck);
        DWORD written = 0;
        ok = m_adapter.QueryOid(adapter, OID_PRIV_DFU_BLANK_CHECK, nullptr, 0, &written);
    }
    if (ok) {
        ShowWorkerStatus(m_strUpgrading);
        const BYTE length[kUpgradeLengthSize] = {static_cast<BYTE>(m_nImageLength & 0xFF),
                                                 static_cast<BYTE>((m_nImageLength >> 8) & 0xFF)};
        ok = m_adapter.SetOid(adapter, OID_PRIV_FW_UPGRADE, length, kUpgradeLengthSize);
    }
    // The reset goes out whatever happened before; its own result does not count.
    ShowWorkerStatus(m_strReseting);
    DWORD written = 0;
    m_adapter.QueryOid(adapter, OID_PRIV_DFU_RESET, nullptr, 0, &written);
    return ok;
}

// --- USB -------------------------------------------------------------------------------

void CUpgradeDialog::RunUsbUpgrade() {
    m_progress.SetRange(0, 100);
    m_progress.SetStep(1);
    m_progress.SetPos(0);
    m_btnExit.EnableWindow(FALSE);
    m_btnUpgrade.EnableWindow(FALSE);

    SetStatus(m_strEnterDfu);
    const ZAdapterRegistryInfo* adapter = m_adapter.m_pCurAdapter;
    // A refused start leaves the driver's status of an earlier upgrade, which must not be
    // read as this attempt's: the attempt fails without polling.
    const BOOL started = m_adapter.SetOid(adapter, OID_PRIV_FW_UPGRADE, m_pImage, m_nImageLength);

    int lastState = -1;  // none read
    bool quitting = false;
    while (started) {
        if (!PumpMessages()) {
            quitting = true;
            break;
        }
        UpgradeStatusRecord status;
        if (!m_adapter.QueryUpgradeStatus(adapter, &status)) break;
        lastState = status.GetState();
        if (status.EndsUpgrade()) {
            m_progress.SetPos(100);
            break;
        }
        m_progress.SetPos(status.GetPercent());
        if (status.GetState() == UPGRADE_STATE_UPGRADING)
            SetStatus(m_strUpgrading);
        else if (status.GetState() == UPGRADE_STATE_RESETTING)
            SetStatus(m_strReseting);
        else if (status.GetState() == UPGRADE_STATE_ENTERING)
            SetStatus(m_strEnterDfu);
        m_editStatus.Invalidate();
        m_editStatus.UpdateWindow();
        Sleep(kWaitMs);
    }

    m_progress.SetPos(0);
    m_btnExit.EnableWindow(TRUE);
    m_btnUpgrade.EnableWindow(TRUE);
    SetStatus(m_strUpgradeCompleted);
    ReleaseImage();
    if (quitting) return;
    ReportResult(lastState == UPGRADE_STATE_DONE);
}

// --- the end of an attempt -------------------------------------------------------------

void CUpgradeDialog::ReportResult(bool succeeded) {
    if (succeeded) {
        MessageBox(m_strUpgradeSuccess, m_strCaption, MB_OK | MB_ICONINFORMATION);
        OnCancel();  // as Exit: the utility ends
        return;
    }
    MessageBox(m_strUpgradeError, m_strCaption, MB_OK | MB_ICONERROR);
}
