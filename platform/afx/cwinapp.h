#pragma once
// The application object and its start-up.
//
// A program defines one object derived from CWinApp with static storage and calls
// AfxWinMain(argc, argv) from main (after registering the backends it links). AfxWinMain
// takes the layer's options out of the command line (platform/windowing/backend.h),
// chooses the backend (keeping one chosen before, e.g. by a test, unless the command line
// names one), fills m_pszExeName / m_pszAppName / m_lpCmdLine, runs
// InitInstance, then Run (the message loop) when it returned TRUE, then ExitInstance,
// and returns the exit code (WM_QUIT's, or ExitInstance's). When InitInstance returns
// FALSE the main window, if any, is destroyed and the process ends with no further
// message.
//
// Profile functions: after SetRegistryKey(company) they read and write the current
// user's registry at Software\<company>\<application name>\<section> (integers as
// REG_DWORD, strings as REG_SZ); before, the application's profile file "<exe>.INI" in
// the Windows folder. A missing value gives the default.

#include <string>
#include <vector>

#include "platform/afx/cstring.h"
#include "platform/afx/cwnd.h"

class CDocTemplate;
class CDocument;

// Framework command ids.
inline constexpr UINT ID_FILE_NEW = 0xE100;          // 57600
inline constexpr UINT ID_FILE_OPEN = 0xE101;         // 57601
inline constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;  // 57606
inline constexpr UINT ID_APP_ABOUT = 0xE140;         // 57664
inline constexpr UINT ID_APP_EXIT = 0xE141;          // 57665

class CCommandLineInfo : public CObject {
  public:
    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand = FileNew;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    // One argument: `flag` when it started with '/' or '-' (which is removed), `last`
    // for the last one. "/p", "/pt", "/dde", "/embedding", "/automation" and
    // "/unregister" are the framework's; a plain argument names a file to open.
    virtual void ParseParam(LPCSTR param, BOOL flag, BOOL last);
};

class CWinThread : public CCmdTarget {
  public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    DWORD m_nThreadID = 0;

    virtual BOOL InitInstance();
    // The message loop: GetMessage, PreTranslateMessage (the windows from the message's
    // up to the top, then this object), TranslateMessage, DispatchMessage, until WM_QUIT;
    // then ExitInstance's result... see CWinApp::Run.
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG count);
    virtual CWnd* GetMainWnd();

  protected:
    int m_nExitCode = 0;
};

class CWinApp : public CWinThread {
  public:
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszExeName = nullptr;
    LPCSTR m_pszRegistryKey = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    LPCSTR m_pszHelpFilePath = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

    // Profile.
    void SetRegistryKey(LPCSTR company);
    void SetRegistryKey(UINT companyStringId);
    void LoadStdProfileSettings(UINT maxMruEntries = 4);
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = nullptr);
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    // HKCU\Software\<company>\<app> and its section key (created); null before
    // SetRegistryKey. The caller closes them.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCSTR section);
    // The recent-file entries of the list LoadStdProfileSettings asked for, read on the
    // first call: a program that never looks at the list leaves no key for it behind.
    const std::vector<std::string>& recentFiles();

    // Documents.
    void AddDocTemplate(CDocTemplate* docTemplate);  // the application owns it
    void ParseCommandLine(CCommandLineInfo& info);
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    virtual CDocument* OpenDocumentFile(LPCSTR path);
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();
    const std::vector<CDocTemplate*>& docTemplates() const { return m_templates; }

    // Resources.
    HICON LoadIcon(UINT id) const;
    HICON LoadIcon(LPCSTR name) const;
    HICON LoadStandardIcon(LPCSTR name) const;

    // The framework's switches; they have nothing to do here and succeed.
    BOOL Enable3dControls();
    BOOL Enable3dControlsStatic();

    virtual int DoMessageBox(LPCSTR prompt, UINT type, UINT helpId);
    int Run() override;
    int ExitInstance() override;

    // The command line as AfxWinMain left it (layer options removed), program name first.
    const std::vector<std::string>& arguments() const { return m_args; }

  private:
    friend int AfxWinMain(int argc, char** argv);
    std::string m_appName, m_exeName, m_registryKey, m_profileName, m_cmdLine;
    std::vector<std::string> m_args;
    std::vector<std::string> m_recentFiles;
    UINT m_maxMruEntries = 0;
    bool m_recentFilesRead = true;
    std::vector<CDocTemplate*> m_templates;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();
// Socket support of the framework: succeeds (nothing needs starting on this platform).
BOOL AfxSocketInit(void* wsaData = nullptr);
void AfxEnableControlContainer();
// Ends the thread's message loop (PostQuitMessage).
void AfxPostQuitMessage(int exitCode);

// The program's main: see the header comment.
int AfxWinMain(int argc, char** argv);
