/*
 * Runs a framework program from start to exit code. AfxWinMain reads the options, settles the
 * backend, fills in the names and arguments of the application object and calls InitInstance; if
 * that succeeds, Run pumps messages until WM_QUIT. The object must already be constructed by then,
 * because its constructor is what registers it in g_app. Settings calls go to the registry once a
 * registry key is set and to a private profile before that. Documents are opened through the first
 * registered template.
 */
#include "platform/afx/cwinapp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/afx/doc_view.h"
#include "platform/afx/framework_start.h"
#include "platform/afx/resources.h"
#include "platform/win32/layer_options.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
#include "platform/win32/sync.h"
#include "platform/windowing/application_probe.h"
#include "platform/windowing/backend.h"

namespace {

// Not owned. The application constructed last takes the slot, and its destructor empties it.
CWinApp* g_app = nullptr;

// Drops the folder and the last extension: "bin/view.v2.exe" gives "view.v2". A dot in first place
// is kept, so ".tool" stays whole. A null or empty argument gives "APP".
std::string exeNameOf(const char* argv0) {
    if (!argv0 || !*argv0) return "APP";
    std::string name = std::filesystem::path(argv0).filename().string();
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace

// Command line.

void CCommandLineInfo::ParseParam(LPCSTR param, BOOL flag, BOOL) {
    std::string p = param ? param : "";
    if (flag) {
        // Flags match in either case. The cast to unsigned char is needed because tolower is
        // undefined for negative values.
        for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (p == "p")
            m_nShellCommand = FilePrint;
        else if (p == "pt")
            m_nShellCommand = FilePrintTo;
        else if (p == "dde")
            m_nShellCommand = FileDDE;
        else if (p == "embedding")
            m_bRunEmbedded = TRUE, m_bShowSplash = FALSE;
        else if (p == "automation")
            m_bRunAutomated = TRUE, m_bShowSplash = FALSE;
        else if (p == "unregister" || p == "unregserver")
            m_nShellCommand = AppUnregister;
        // Unknown flags end here too, so they are ignored and not mistaken for a file name.
        return;
    }
    // For "/pt a.txt LPT1" the first plain argument becomes the file here and the second becomes
    // the printer below. The command stays FilePrintTo.
    if (m_nShellCommand == FilePrintTo && m_strFileName.IsEmpty()) {
        m_strFileName = param;
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        // Only the FileNew command turns into FileOpen, so "/p a.txt" still prints. Outside
        // FilePrintTo, further plain arguments are dropped.
        if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
        m_bShowSplash = FALSE;
    } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
        m_strPrinterName = param;
    }
}

// Thread.

CWinThread::CWinThread() = default;
CWinThread::~CWinThread() = default;

// FALSE makes AfxWinMain skip the message loop, so a program has to override this to run.
BOOL CWinThread::InitInstance() {
    return FALSE;
}

int CWinThread::Run() {
    for (;;) {
        if (!PumpMessage()) break;
    }
    // Run calls ExitInstance itself, so a caller of Run must not call it again.
    return ExitInstance();
}

int CWinThread::ExitInstance() {
    return m_nExitCode;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    // The main window is handed over as the end point of the walk; without one it is null. A TRUE
    // result means the message was consumed, and PumpMessage then neither translates nor
    // dispatches it.
    HWND stop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    return skyglass::platform::walkPreTranslateTree(stop, msg);
}

BOOL CWinThread::PumpMessage() {
    MSG msg{};
    // GetMessageA returns 0 for WM_QUIT, whose wParam is the code given to PostQuitMessage. It is
    // stored for ExitInstance to return.
    if (!::GetMessageA(&msg, nullptr, 0, 0)) {
        m_nExitCode = static_cast<int>(msg.wParam);
        return FALSE;
    }
    if (!PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG) {
    return FALSE;
}

CWnd* CWinThread::GetMainWnd() {
    return m_pMainWnd;
}

// Application.

CWinApp::CWinApp(LPCSTR appName) {
    // m_pszAppName points into m_appName, so set it again whenever the string changes. Left unset,
    // the name is chosen later in AfxWinMain.
    if (appName) {
        m_appName = appName;
        m_pszAppName = m_appName.c_str();
    }
    g_app = this;
    // The automation asks the window manager for the application's thread and main
    // window; the answers live here.
    skyglass::platform::setApplicationProbe(
        skyglass::platform::ApplicationProbe{[] {
                                                 // Looks the application up at each call instead of
                                                 // capturing this, so a probe used after the object
                                                 // is gone answers 0 or null.
                                                 CWinApp* app = AfxGetApp();
                                                 return app ? app->m_nThreadID : DWORD{0};
                                             },
                                             []() -> HWND {
                                                 CWnd* main = AfxGetMainWnd();
                                                 return main ? main->m_hWnd : nullptr;
                                             }});
}

CWinApp::~CWinApp() {
    // The application owns its templates: each must come from new and be added once only.
    for (CDocTemplate* t : m_templates) delete t;
    m_templates.clear();
    if (g_app == this) g_app = nullptr;
}

// Call this once m_pszAppName is set, as in InitInstance, because the profile name is copied from
// it here. From then on the settings functions use the registry. A null company leaves an empty
// key name, with which reads give their defaults and writes return FALSE.
void CWinApp::SetRegistryKey(LPCSTR company) {
    m_registryKey = company ? company : "";
    m_pszRegistryKey = m_registryKey.c_str();
    m_profileName = m_pszAppName ? m_pszAppName : "";
    m_pszProfileName = m_profileName.c_str();
}

void CWinApp::SetRegistryKey(UINT companyStringId) {
    CString company;
    company.LoadString(companyStringId);
    SetRegistryKey(company);
}

// Only notes the limit and forgets the cached list. Reading waits for recentFiles, so the registry
// key may still be set after this call.
void CWinApp::LoadStdProfileSettings(UINT maxMruEntries) {
    m_recentFiles.clear();
    m_maxMruEntries = maxMruEntries;
    m_recentFilesRead = false;
}

const std::vector<std::string>& CWinApp::recentFiles() {
    if (m_recentFilesRead) return m_recentFiles;
    m_recentFilesRead = true;
    // Entries count from File1 and empty ones are skipped, so positions can shift: with File1 and
    // File3 filled, File3 lands at index 1. A limit of 0 gives an empty list.
    for (UINT i = 1; i <= m_maxMruEntries; ++i) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "File%u", i);
        CString file = GetProfileString("Recent File List", entry, "");
        if (!file.IsEmpty()) m_recentFiles.push_back(file.str());
    }
    return m_recentFiles;
}

// The caller must close the returned key. Null means no usable name or a failed call.
HKEY CWinApp::GetAppRegistryKey() {
    if (!m_pszRegistryKey || !*m_pszRegistryKey || !m_pszProfileName) return nullptr;
    std::string path = std::string("Software\\") + m_pszRegistryKey + "\\" + m_pszProfileName;
    HKEY key = nullptr;
    // Creates the key when it is missing, so even reading a setting can add it.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinApp::GetSectionKey(LPCSTR section) {
    HKEY app = GetAppRegistryKey();
    if (!app) return nullptr;
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExA(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr);
    // The section key stays valid after its parent is closed. The caller closes the section key.
    RegCloseKey(app);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(section);
        if (!key) return static_cast<UINT>(defaultValue);
        DWORD value = 0, type = 0, size = sizeof value;
        LONG rc =
            RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
        RegCloseKey(key);
        // A value of another type or size counts as missing, so the default is returned instead of
        // a misread number.
        if (rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value) return value;
        return static_cast<UINT>(defaultValue);
    }
    return GetPrivateProfileIntA(section, entry, defaultValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(section);
        if (!key) return FALSE;
        DWORD v = static_cast<DWORD>(value);
        LONG rc =
            RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? TRUE : FALSE;
    }
    // The profile file stores text. The longest int, "-2147483648", takes 12 bytes with its
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileStringA(section, entry, text, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
    if (m_pszRegistryKey) {
        HKEY key = GetSectionKey(section);
        if (!key) return CString(defaultValue);
        DWORD type = 0, size = 0;
        // The first query fetches only type and size, the second the data. If either fails, or the
        // type is not REG_SZ, the default stands.
        LONG rc = RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size);
        CString result(defaultValue);
        if (rc == ERROR_SUCCESS && type == REG_SZ) {
            // The extra zero byte guarantees a terminator even if the stored data lacks one. "abc"
            // stored with its NUL has size 4, the buffer gets 5, and the cut at the first NUL
            // leaves "abc".
            std::string buffer(size + 1, '\0');
            DWORD got = size;
            if (RegQueryValueExA(key, entry, nullptr, &type,
                                 reinterpret_cast<LPBYTE>(buffer.data()), &got) == ERROR_SUCCESS) {
                buffer.resize(std::strlen(buffer.c_str()));
                result = buffer;
            }
        }
        RegCloseKey(key);
        return result;
    }
    std::string buffer(4096, '\0');
    DWORD n =
        GetPrivateProfileStringA(section, entry, defaultValue ? defaultValue : "", buffer.data(),
                                 static_cast<DWORD>(buffer.size()), m_pszProfileName);
    // The returned count excludes the terminator, so a value can be at most 4095 bytes long here.
    buffer.resize(n);
    return CString(buffer);
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    if (m_pszRegistryKey) {
        // A null entry deletes the whole section, and further down a null value deletes just the
        // entry, matching the profile file call.
        if (!entry) {
            HKEY app = GetAppRegistryKey();
            if (!app) return FALSE;
            LONG rc = RegDeleteKeyA(app, section);
            RegCloseKey(app);
            return rc == ERROR_SUCCESS ? TRUE : FALSE;
        }
        HKEY key = GetSectionKey(section);
        if (!key) return FALSE;
        LONG rc;
        if (!value) {
            rc = RegDeleteValueA(key, entry);
        } else {
            // The size of a REG_SZ value includes its terminator, hence the + 1.
            rc = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                static_cast<DWORD>(std::strlen(value) + 1));
        }
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? TRUE : FALSE;
    }
    return WritePrivateProfileStringA(section, entry, value, m_pszProfileName);
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    // Takes ownership; null is ignored. The order matters, since the first template added serves
    // all opening.
    if (docTemplate) m_templates.push_back(docTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    // Index 0 is the program name. "-p" is passed on as "p" with the flag set, and the last
    // argument is marked as such.
    for (size_t i = 1; i < m_args.size(); ++i) {
        const std::string& a = m_args[i];
        bool flag = !a.empty() && (a[0] == '/' || a[0] == '-');
        info.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag ? TRUE : FALSE,
                        i + 1 == m_args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
        case CCommandLineInfo::FileNew:
            OnFileNew();
            // OnFileNew returns nothing, so success is judged by whether a main window exists.
            return m_pMainWnd ? TRUE : FALSE;
        case CCommandLineInfo::FileOpen:
            return OpenDocumentFile(info.m_strFileName) ? TRUE : FALSE;
        case CCommandLineInfo::FileNothing:
            return TRUE;
        default:
            // Printing, DDE and registration have nothing to do here.
            return FALSE;
    }
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR path) {
    if (m_templates.empty()) return nullptr;
    return m_templates.front()->OpenDocumentFile(path, TRUE);
}

void CWinApp::OnFileNew() {
    if (m_templates.empty()) return;
    // A null path asks the template for a new, untitled document.
    m_templates.front()->OpenDocumentFile(nullptr, TRUE);
}

void CWinApp::OnFileOpen() {}
void CWinApp::OnFilePrintSetup() {}

void CWinApp::OnAppExit() {
    // Sends WM_CLOSE instead of destroying the window, so exit goes through the window's own close
    // handling, which may decline.
    if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

HICON CWinApp::LoadIcon(UINT id) const {
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(static_cast<WORD>(id)));
}
HICON CWinApp::LoadIcon(LPCSTR name) const {
    return ::LoadIconA(AfxGetResourceHandle(), name);
}
HICON CWinApp::LoadStandardIcon(LPCSTR name) const {
    // A null instance selects the system's predefined icons instead of the program's resources.
    return ::LoadIconA(nullptr, name);
}

BOOL CWinApp::Enable3dControls() {
    return TRUE;
}
BOOL CWinApp::Enable3dControlsStatic() {
    return TRUE;
}

int CWinApp::DoMessageBox(LPCSTR prompt, UINT type, UINT) {
    // A modal dialog usually leaves the main window disabled; the active window then owns the box,
    // so that it appears over the dialog.
    HWND owner = m_pMainWnd && ::IsWindowEnabled(m_pMainWnd->m_hWnd) ? m_pMainWnd->m_hWnd
                                                                     : ::GetActiveWindow();
    return ::MessageBoxA(owner, prompt, m_pszAppName ? m_pszAppName : "", type);
}

int CWinApp::Run() {
    return CWinThread::Run();
}

int CWinApp::ExitInstance() {
    return m_nExitCode;
}

// Globals.

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = g_app;
    return app ? app->GetMainWnd() : nullptr;
}

LPCSTR AfxGetAppName() {
    // Gives an empty string, never null, when there is no application or name.
    return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : "";
}

BOOL AfxSocketInit(void*) {
    return TRUE;
}
void AfxEnableControlContainer() {}
void AfxPostQuitMessage(int exitCode) {
    ::PostQuitMessage(exitCode);
}

int AfxWinMain(int argc, char** argv) {
    skyglass::platform::startFramework();
    std::string error;
    if (!skyglass::platform::applyLayerOptions(argc, argv, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    skyglass::platform::BackendOptions options =
        skyglass::platform::parseBackendOptions(argc, argv);
    // A backend chosen before (a test's desktop) stays unless the command line asks for one.
    bool asked = !options.name.empty() || options.consoleChosen || !options.scriptFile.empty();
    // chooseBackend runs only when options ask for a backend or none is set. Bad options or a
    // failed choice exit with 2, a missing application object with 1.
    if ((asked || !skyglass::platform::haveBackend()) &&
        !skyglass::platform::chooseBackend(options, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "no application object\n");
        return 1;
    }
    app->m_args = options.args;
    app->m_exeName = exeNameOf(argc > 0 ? argv[0] : nullptr);
    app->m_pszExeName = app->m_exeName.c_str();
    // A name from the constructor wins, then the title string resource, then the executable's
    // name.
    if (!app->m_pszAppName) {
        CString title;
        title.LoadString(AFX_IDS_APP_TITLE);
        app->m_appName = title.IsEmpty() ? app->m_exeName : title.str();
        app->m_pszAppName = app->m_appName.c_str();
    }
    if (!app->m_pszProfileName) {
        app->m_profileName = skyglass::platform::applicationProfileName(app->m_exeName);
        app->m_pszProfileName = app->m_profileName.c_str();
    }
    app->m_cmdLine.clear();
    // Arguments are joined with single spaces and no quotes: "a b" and "c" become "a b c". Code
    // that needs the boundaries must use m_args.
    for (size_t i = 1; i < app->m_args.size(); ++i) {
        if (i > 1) app->m_cmdLine += ' ';
        app->m_cmdLine += app->m_args[i];
    }
    // Points into m_cmdLine and goes stale if that string is changed.
    app->m_lpCmdLine = app->m_cmdLine.data();
    app->m_hInstance = AfxGetInstanceHandle();
    app->m_nThreadID = GetCurrentThreadId();
    int code;
    if (app->InitInstance()) {
        code = app->Run();
    } else {
        // After a failed start a main window may already exist, so it is destroyed here before
        // ExitInstance, which this path must call itself because Run was skipped.
        if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd))
            app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    }
    // The backend gets the code last, and what its finish returns is the process result.
    return skyglass::platform::backend().finish(code);
}
