#pragma once
// The open-file (and save-file) dialog: GetOpenFileNameA / GetSaveFileNameA and the
// framework's CFileDialog over them.
//
// Contract:
// - The request (title, filters, default extension, initial name and folder, flags) goes
//   through the layer's file dialog path (file_dialog_hook.h): the hook of a test or
//   script answers with a path or a cancel, else the backend shows a dialog.
// - The answer resolves as a path does (platform/win32/paths.h: '\' or '/', names without
//   regard to case; a relative answer against lpstrInitialDir when given, else the current
//   folder). A name without an extension gets the default extension when the name with it
//   exists or the name without it does not.
// - OFN_FILEMUSTEXIST refuses a file that does not exist, OFN_PATHMUSTEXIST (implied by
//   it) one whose folder does not: the dialog shows the platform's message ("<name>\nFile
//   not found.\nPlease verify the correct file name was given." or "...Path does not
//   exist.\nPlease verify the correct path was given.") through the message box hook and
//   asks again, as the real dialog stays open. A folder chosen as a file counts as a
//   missing file. Save dialogs with OFN_OVERWRITEPROMPT ask before replacing ("<name>
//   already exists.\nDo you want to replace it?", Yes / No). After kMaxFileDialogAnswers
//   refused answers the dialog gives up as if cancelled.
// - On success lpstrFile holds the full path (the file system's own form, '/'-separated,
//   the names as they are on disk), nFileOffset and nFileExtension index the name and its
//   extension (0 without one), lpstrFileTitle the name; unless OFN_NOCHANGEDIR, the
//   current folder becomes the chosen file's folder. A path longer than nMaxFile - 1 fails
//   with FNERR_BUFFERTOOSMALL. Cancel: FALSE and CommDlgExtendedError() 0; nothing changes.

#include <string>

#include "platform/afx/cdialog.h"
#include "platform/afx/cstring.h"

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_SHOWHELP = 0x00000010;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_LONGNAMES = 0x00200000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;

inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of NUL-terminated texts, ended by an empty text
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;  // in: initial name; out: the full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;  // out: the name without its folder (may be null)
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
using OPENFILENAME = OPENFILENAMEA;

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
// The reason of the calling thread's last failed file dialog (0: cancelled or none).
DWORD CommDlgExtendedError();

namespace skyglass::platform {
inline constexpr int kMaxFileDialogAnswers = 32;
inline constexpr int kFileDialogBufferSize = 1024;
}  // namespace skyglass::platform

// The framework's file dialog. The filter is given in the framework's form
// "Text|*.a;*.b|Text 2|*.c||".
class CFileDialog : public CDialog {
  public:
    explicit CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr,
                         LPCSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCSTR filter = nullptr, CWnd* parent = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when a file was chosen, IDCANCEL otherwise.
    INT_PTR DoModal() override;

    // The full path chosen (before a choice: the initial name).
    CString GetPathName() const;
    // The chosen file's name without its folder; empty until a file was chosen.
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    OPENFILENAMEA m_ofn{};

  protected:
    BOOL m_bOpenFileDialog;
    std::string m_strFilter;  // NUL-separated
    std::string m_strDefExt;
    char m_szFileName[skyglass::platform::kFileDialogBufferSize]{};
    char m_szFileTitle[skyglass::platform::kFileDialogBufferSize]{};
};
