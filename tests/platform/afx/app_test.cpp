// The application object: profile functions in the registry or the profile file,
// command-line parsing, and the single-document template building a hidden frame.

#include <gtest/gtest.h>

#include "platform/afx/afx.h"
#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"

using namespace skyglass::platform;
using skyglass::platform::headless::TestDesktop;

namespace {

// The name given to the base class becomes the last part of the registry path, after the company
// key: Software\Kovix\Skyglass.
class ProfileApp : public CWinApp {
  public:
    ProfileApp() : CWinApp("Skyglass") {}
};

TEST(Application, ProfileFunctionsUseTheUsersRegistryAfterSetRegistryKey) {
    // Declared before the application so that it is destroyed after it.
    TestDesktop desktop;
    ProfileApp app;
    // Switches the profile functions from the file to the registry, so it must come before the
    // first read or write.
    app.SetRegistryKey("Kovix");
    EXPECT_EQ(app.GetProfileInt("Settings", "AlwaysOnTop", 0), 0u) << "missing: the default";
    ASSERT_TRUE(app.WriteProfileInt("Settings", "AlwaysOnTop", 1));
    EXPECT_EQ(app.GetProfileInt("settings", "alwaysontop", 0), 1u)
        << "names without regard to case";
    HKEY key = nullptr;
    // Reads the value back through the Win32 calls, which proves the path and the type
    // independently of the application's own functions.
    ASSERT_EQ(
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kovix\\Skyglass\\Settings", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    // The size goes in as the room in value and comes back as the bytes stored, so it must be set
    // before the call.
    DWORD value = 0, type = 0, size = sizeof value;
    ASSERT_EQ(RegQueryValueExA(key, "AlwaysOnTop", nullptr, &type, reinterpret_cast<LPBYTE>(&value),
                               &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(app.WriteProfileString("Settings", "Language", "English"));
    EXPECT_EQ(app.GetProfileString("Settings", "Language", "x"), "English");
    EXPECT_EQ(app.GetProfileString("Settings", "Missing", "dflt"), "dflt");
}

// A failure of any kind to open the key counts as absent. The handle is closed again, as the
// answer is all the caller needs.
bool KeyExists(const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The standard settings leave the registry as they found it: the recent-file list is read
// (and its key made) only when the program asks for the list.
TEST(Application, RecentFileListIsReadOnlyWhenAskedFor) {
    TestDesktop desktop;
    constexpr const char* kList = "Software\\Kovix\\Skyglass\\Recent File List";
    {
        // This block must run first: the writes in the second one create the very key whose
        // absence is checked here.
        ProfileApp app;
        app.SetRegistryKey("Kovix");
        app.LoadStdProfileSettings(4);
        EXPECT_FALSE(KeyExists(kList)) << "no program asked for the list";
        // Asked after the key check, because this call is what reads the list and makes its key.
        EXPECT_TRUE(app.recentFiles().empty());
    }
    {
        ProfileApp app;
        app.SetRegistryKey("Kovix");
        // File2 and File4 are left as gaps and File5 lies past the limit of 4, so slots 1 to 4
        // yield a.scn and c.scn, in order and without holes.
        ASSERT_TRUE(app.WriteProfileString("Recent File List", "File1", "a.scn"));
        ASSERT_TRUE(app.WriteProfileString("Recent File List", "File3", "c.scn"));
        ASSERT_TRUE(app.WriteProfileString("Recent File List", "File5", "e.scn"));
        app.LoadStdProfileSettings(4);
        EXPECT_EQ(app.recentFiles(), (std::vector<std::string>{"a.scn", "c.scn"}))
            << "the first four entries, empty ones left out";
    }
}

TEST(Application, ProfileFunctionsUseTheProfileFileWithoutARegistryKey) {
    TestDesktop desktop;
    ProfileApp app;
    // With no SetRegistryKey call, this name decides which file the profile functions use.
    app.m_pszProfileName = "Flashwise.INI";
    ASSERT_TRUE(app.WriteProfileString("Settings", "Language", "Deutsch"));
    EXPECT_EQ(app.GetProfileString("Settings", "Language", "English"), "Deutsch");
    char buf[32];
    // The default here is empty, so the text can only have come from the file.
    GetPrivateProfileStringA("Settings", "Language", "", buf, sizeof buf, "Flashwise.INI");
    EXPECT_STREQ(buf, "Deutsch");
    EXPECT_EQ(app.GetProfileInt("Settings", "Count", 4), 4u);
}

TEST(Application, CommandLineParsing) {
    struct Case {
        std::vector<const char*> params;
        int command;
        const char* file;
    } cases[] = {
        {{}, CCommandLineInfo::FileNew, ""},
        {{"doc.txt"}, CCommandLineInfo::FileOpen, "doc.txt"},
        {{"/p", "doc.txt"}, CCommandLineInfo::FilePrint, "doc.txt"},
        {{"/embedding"}, CCommandLineInfo::FileNew, ""},
    };
    // The loop does the splitting that ParseParam expects: the leading mark is removed and passed
    // as a flag, and the last parameter is marked as such. Without parameters ParseParam never
    // runs, so FileNew is the state info starts in. In the /p case the file name that follows must
    // not turn printing back into opening.
    for (const auto& c : cases) {
        CCommandLineInfo info;
        for (size_t i = 0; i < c.params.size(); ++i) {
            const char* p = c.params[i];
            bool flag = p[0] == '/' || p[0] == '-';
            info.ParseParam(flag ? p + 1 : p, flag, i + 1 == c.params.size());
        }
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
    }
}

// A single-document program: the template makes document, hidden frame and view from
// their run-time classes; closing the frame ends the loop.
class TDoc : public CDocument {
  public:
    BOOL OnNewDocument() override {
        ++created;
        return CDocument::OnNewDocument();
    }
    static inline int created = 0;
};
class TView : public CView {
  public:
    void OnDraw(CDC*) override {}
};
class TFrame : public CFrameWnd {
  public:
    // Counts the living frames, so the test can tell that the frame deleted itself without
    // touching a pointer to it.
    TFrame() { ++alive; }
    ~TFrame() override { --alive; }
    static inline int alive = 0;
};

// Notes its findings in members while the window exists, since the test can look only after
// AfxWinMain has returned. By then frame points to a deleted object and must not be used.
class TemplateApp : public CWinApp {
  public:
    BOOL InitInstance() override {
        // Comes before LoadStdProfileSettings, so that the settings are sought in the registry and
        // not in a profile file.
        SetRegistryKey("Kovix");
        LoadStdProfileSettings(4);
        AddDocTemplate(new CSingleDocTemplate(128, runtimeClass<TDoc>(), runtimeClass<TFrame>(),
                                              runtimeClass<TView>()));
        CCommandLineInfo info;
        ParseCommandLine(info);
        // Must be set before ProcessShellCommand, which creates and shows the frame; the
        // visibility check below relies on it.
        m_nCmdShow = SW_HIDE;
        if (!ProcessShellCommand(info)) return FALSE;
        frame = dynamic_cast<TFrame*>(m_pMainWnd);
        if (!frame || frame->IsWindowVisible() || !frame->GetActiveView()) return FALSE;
        doc = frame->GetActiveDocument();
        viewShowsDoc = frame->GetActiveView()->GetDocument() == doc && doc;
        // Closed at once: the loop ends and Run returns.
        frame->PostMessage(WM_CLOSE);
        // TRUE lets the program enter its message loop, where the posted WM_CLOSE is waiting. Sent
        // directly, it would have destroyed the frame before the loop began.
        return TRUE;
    }
    TFrame* frame = nullptr;
    bool viewShowsDoc = false;
    CDocument* doc = nullptr;
};

TEST(Application, ShellCommandBuildsDocumentHiddenFrameAndViewAndClosingEndsTheLoop) {
    TestDesktop desktop;
    // The fields are separated by newlines. The second, the document name, is empty, which is why
    // the title becomes "Untitled". The string must be in the table before the template with the
    // same number, 128, is used.
    ResourceTable::instance().addString(128, "Skyglass\n\nSkyglass\n\n\n\n");
    ResourceTable::instance().addString(AFX_IDS_APP_TITLE, "Skyglass");
    // AfxWinMain is handed no application; it finds this object because constructing it makes it
    // the current one.
    TemplateApp app;
    // The counter is static and would carry over from an earlier run in the same process.
    TDoc::created = 0;
    char name[] = "skyglass";
    // The program name alone means no parameters, so the shell command stays FileNew and
    // OnNewDocument runs once.
    char* argv[] = {name, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv), 0);
    EXPECT_EQ(TDoc::created, 1);
    ASSERT_NE(app.doc, nullptr);
    EXPECT_EQ(app.doc->GetTitle(), "Untitled") << "the document string names no document";
    EXPECT_TRUE(app.viewShowsDoc);
    EXPECT_EQ(TFrame::alive, 0) << "the frame deleted itself with its window";
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_STREQ(app.m_pszExeName, "skyglass");
    EXPECT_STREQ(app.m_pszAppName, "Skyglass") << "the application title string";
    EXPECT_STREQ(app.m_pszProfileName, "Skyglass") << "the registry key's application name";
}

}  // namespace
