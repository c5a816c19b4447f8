// Handlers that act on controls from inside the controls' own notifications, the way the
// monitor's pages and the firmware utility do: key boxes cleaned through data exchange
// while a person types, control objects bound again each time a page's window is made,
// a double-click whose handler closes the list's page, and a status text set from a
// worker thread.

#include <functional>
#include <string>

#include "platform/win32/sync.h"
#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;
using skyglass::platform::PersonAction;
using skyglass::platform::PersonActionKind;
using skyglass::platform::automation::Automation;
using skyglass::platform::headless::TestDesktop;

namespace {

enum : int { kKey1 = 1035, kKey2 = 1036, kEnable = 1099, kStamp = 1093, kList = 1033 };
const std::string kMask10(10, '*');
const std::string kMask26(26, '*');

// A key page: two key boxes exchanged with members (at most 26 characters), a check box
// and a static exchanged like a build date. A change of a key box reads every control,
// removes the first character that is not a hexadecimal digit, writes the members back
// and selects where the character stood; writing back is a change of the box again.
class KeyPage : public CDialog {
  public:
    CEdit m_editKey[2];
    CString m_strKey[2];
    int m_bEnable = 0;
    CString m_strStamp;
    int limit = 10;
    int changes[2] = {0, 0};
    int updates[2] = {0, 0};
    int maxTexts[2] = {0, 0};

    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, kKey1, m_editKey[0]);
        DDX_Control(dx, kKey2, m_editKey[1]);
        // Before the key boxes: loading a key box runs its change handler, which reads
        // every control back.
        DDX_Check(dx, kEnable, m_bEnable);
        DDX_Text(dx, kStamp, m_strStamp);
        for (int k = 0; k < 2; ++k) {
            DDX_Text(dx, kKey1 + k, m_strKey[k]);
            DDV_MaxChars(dx, m_strKey[k], 26);
        }
    }

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (auto& box : m_editKey) box.LimitText(limit);
        return TRUE;
    }

    void OnKeyChange(UINT id) {
        int k = static_cast<int>(id) - kKey1;
        ++changes[k];
        if (!UpdateData(TRUE)) return;
        m_editKey[k].LimitText(limit);
        std::string key = m_strKey[k].str();
        if (key == kMask10 || key == kMask26) return;
        size_t bad = key.find_first_not_of("0123456789abcdefABCDEF");
        if (bad == std::string::npos) return;
        key.erase(bad, 1);
        m_strKey[k] = CString(key);
        UpdateData(FALSE);
        m_editKey[k].SetSel(static_cast<int>(bad), static_cast<int>(bad) + 1);
    }
    void OnKeyUpdate(UINT id) { ++updates[static_cast<int>(id) - kKey1]; }
    void OnKeyMaxText(UINT id) { ++maxTexts[static_cast<int>(id) - kKey1]; }

    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{
            CDialog::GetMessageMap(),
            {
                msgmap::onControlRange(EN_CHANGE, kKey1, kKey2, &KeyPage::OnKeyChange),
                msgmap::onControlRange(EN_UPDATE, kKey1, kKey2, &KeyPage::OnKeyUpdate),
                msgmap::onControlRange(EN_MAXTEXT, kKey1, kKey2, &KeyPage::OnKeyMaxText),
            }};
        return &map;
    }

    void resetCounts() {
        for (int k = 0; k < 2; ++k) changes[k] = updates[k] = maxTexts[k] = 0;
    }
};

DialogTemplate keyPageTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    t.cx = 226;
    t.cy = 168;
    t.caption = "Security";
    t.items = {
        templateItem(kEnable, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, "Enable Encryption", 17, 15,
                     133, 8),
        templateItem(kKey1, "Edit", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, "", 78, 52, 112, 12),
        templateItem(kKey2, "Edit", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, "", 78, 68, 112, 12),
        templateItem(kStamp, "Static", SS_LEFT, "Static", 104, 140, 65, 8),
    };
    return t;
}

class KeyBoxes : public ::testing::Test {
  public:
    TestDesktop desktop;
    KeyPage page;
    std::unique_ptr<Automation> ui;

    void SetUp() override {
        ASSERT_TRUE(page.CreateIndirect(keyPageTemplate()));
        ui = std::make_unique<Automation>();
        ui->waitIdle();
    }
    void TearDown() override {
        ui.reset();
        if (page.m_hWnd) page.DestroyWindow();
    }
    HWND box(int k) const { return page.m_editKey[k].m_hWnd; }
    std::string text(int k) const { return ui->text(box(k)); }
    // A person selecting characters start..end of box k with the mouse.
    bool selectText(int k, int start, int end) {
        PersonAction a;
        a.kind = PersonActionKind::Custom;
        a.text = "select";
        a.index = start;
        a.value = end;
        return ui->act(box(k), a);
    }
};

struct KeyCase {
    const char* name;
    std::string shown;                      // set from code before the action
    std::function<void(KeyBoxes&)> action;  // what the person (or code) does
    std::string want;                       // the box's text afterwards
    int wantChanges;                        // EN_CHANGE of the box during it
    int wantMaxTexts;                       // EN_MAXTEXT of the box during it
    std::pair<int, int> wantSelection;      // afterwards
};

const KeyCase kKeyCases[] = {
    {"TypingIntoAMaskRemovesEveryAsterisk",
     kMask10,
     [](KeyBoxes& t) {
         ASSERT_TRUE(t.selectText(0, 3, 4));
         ASSERT_TRUE(t.ui->type("A"));
     },
     "A",
     10,  // the typed change, then one for each of the nine asterisks removed
     0,
     {0, 1}},
    {"ReplacingTheWholeMaskLeavesWhatWasTyped",
     kMask10,
     [](KeyBoxes& t) {
         ASSERT_TRUE(t.selectText(0, 0, -1));
         ASSERT_TRUE(t.ui->type("3a"));
     },
     "3a",
     2,
     0,
     {2, 2}},
    {"ABadCharacterTypedIntoAnEmptyBoxGoesAtOnce",
     "",
     [](KeyBoxes& t) { ASSERT_TRUE(t.ui->type(t.box(0), "G")); },
     "",
     2,
     0,
     {0, 0}},
    {"HexadecimalDigitsOfEitherCaseStay",
     "12",
     [](KeyBoxes& t) { ASSERT_TRUE(t.ui->type(t.box(0), "aF")); },
     "12aF",
     2,
     0,
     {4, 4}},
    {"TextFromCodeIsCleanedToo",
     "",
     [](KeyBoxes& t) { t.page.SetDlgItemText(kKey1, "1G2H3"); },
     "123",
     3,
     0,
     {1, 2}},
    {"TypingPastTheLimitIsRefusedWithoutAChange",
     "3A9C5E7B1D",
     [](KeyBoxes& t) { ASSERT_TRUE(t.ui->type(t.box(0), "F")); },
     "3A9C5E7B1D",
     0,
     1,
     {10, 10}},
    {"AMaskFromCodeIsKeptWholeBeyondTheLimit",
     "",
     [](KeyBoxes& t) { t.page.m_editKey[0].SetWindowText(kMask26.c_str()); },
     kMask26,
     1,
     0,
     {0, 0}},
};

class KeyBoxCases : public KeyBoxes, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyBoxCases, CleanTheBoxThroughDataExchange) {
    const KeyCase& c = GetParam();
    page.m_editKey[0].SetWindowText(c.shown.c_str());
    ASSERT_EQ(text(0), c.shown);
    page.m_strKey[1] = CString("0123456789");
    ASSERT_TRUE(page.UpdateData(FALSE));  // loading gives the boxes DDV_MaxChars's 26
    for (auto& box : page.m_editKey) box.LimitText(page.limit);
    page.resetCounts();

    c.action(*this);

    EXPECT_EQ(text(0), c.want);
    EXPECT_EQ(page.changes[0], c.wantChanges);
    EXPECT_EQ(page.updates[0], c.wantChanges) << "an update comes with every change";
    EXPECT_EQ(page.maxTexts[0], c.wantMaxTexts);
    int start = -1, end = -1;
    page.m_editKey[0].GetSel(start, end);
    EXPECT_EQ(std::make_pair(start, end), c.wantSelection);
    EXPECT_EQ(page.changes[1], 0) << "writing the other box's unchanged member back is quiet";
    EXPECT_EQ(text(1), "0123456789");
    if (c.wantChanges > 0) {
        EXPECT_EQ(page.m_strKey[0].str(), c.want) << "the member follows the box";
    }
}

INSTANTIATE_TEST_SUITE_P(KeyPage, KeyBoxCases, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyBoxes, ControlObjectsAreBoundAgainEachTimeThePageIsMade) {
    HWND first = box(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(page.GetDlgItem(kKey1), &page.m_editKey[0]);
    EXPECT_EQ(page.m_editKey[0].GetLimitText(), 10u);
    EXPECT_EQ(ui->text(page.GetDlgItem(kStamp)->m_hWnd), "") << "the static shows the member";

    ASSERT_TRUE(ui->type(box(0), "3A9C"));
    ASSERT_TRUE(ui->click(page.GetDlgItem(kEnable)->m_hWnd));
    ASSERT_TRUE(page.UpdateData(TRUE));
    page.m_strStamp = CString("May.  3 , 2002");
    page.DestroyWindow();
    EXPECT_EQ(page.m_editKey[0].m_hWnd, nullptr) << "the window went, the object stays";
    EXPECT_EQ(page.m_editKey[1].m_hWnd, nullptr);

    ASSERT_TRUE(page.CreateIndirect(keyPageTemplate()));
    ui->waitIdle();
    ASSERT_NE(box(0), nullptr);
    EXPECT_EQ(box(0), ::GetDlgItem(page.m_hWnd, kKey1));
    EXPECT_EQ(page.GetDlgItem(kKey1), &page.m_editKey[0]);
    EXPECT_EQ(text(0), "3A9C") << "the members come back into the new controls";
    EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, kEnable), BST_CHECKED);
    EXPECT_EQ(ui->text(page.GetDlgItem(kStamp)->m_hWnd), "May.  3 , 2002");
    // The new box's messages pass through the object again.
    page.resetCounts();
    ASSERT_TRUE(ui->type(box(0), "X"));
    EXPECT_EQ(text(0), "3A9C");
    EXPECT_EQ(page.changes[0], 2);
}

// The survey page: a double-click joins the row and switches to another page, which
// destroys the list's own page from inside the list's notification.
class SurveyPage : public CDialog {
  public:
    CListCtrl m_list;
    int selectedAtDoubleClick = -2;
    int rowReported = -2;
    std::function<void()> leave;

    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, kList, m_list);
    }
    void OnListDblClk(NMHDR* header, LRESULT* result) {
        rowReported = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
        selectedAtDoubleClick = m_list.GetNextItem(-1, LVNI_SELECTED);
        CString ssid = m_list.GetItemText(selectedAtDoubleClick, 0);
        joined = ssid.str();
        if (leave) leave();
        *result = 0;
    }
    std::string joined;
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{
            CDialog::GetMessageMap(),
            {
                msgmap::onNotify(NM_DBLCLK, kList, &SurveyPage::OnListDblClk),
            }};
        return &map;
    }
};

TEST(ListHandlers, ADoubleClickWhoseHandlerDestroysTheListsPageEndsCleanly) {
    TestDesktop desktop;
    RecordingDialog main;
    DialogTemplate outer;
    outer.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    outer.cx = 257;
    outer.cy = 269;
    outer.caption = "Monitor";
    ASSERT_TRUE(main.CreateIndirect(outer));

    SurveyPage page;
    DialogTemplate inner;
    inner.style = WS_CHILD | WS_VISIBLE;
    inner.x = 15;
    inner.y = 25;
    inner.cx = 229;
    inner.cy = 192;
    inner.items = {templateItem(kList, "SysListView32", LVS_REPORT | WS_BORDER | WS_TABSTOP, "", 5,
                                7, 211, 134)};
    ASSERT_TRUE(page.CreateIndirect(inner, &main));
    page.m_list.InsertColumn(0, "SSID", LVCFMT_LEFT, -1);
    page.m_list.InsertColumn(1, "Channel", LVCFMT_LEFT, -1);
    for (int i = 0; i < 3; ++i) {
        page.m_list.InsertItem(i, ("net" + std::to_string(i)).c_str());
        page.m_list.SetItemText(i, 1, std::to_string(i + 1).c_str());
    }
    HWND list = page.m_list.m_hWnd;
    page.leave = [&] { page.DestroyWindow(); };

    Automation ui;
    ui.waitIdle();
    ASSERT_TRUE(ui.doubleClickRow(list, 2));
    EXPECT_EQ(page.rowReported, 2);
    EXPECT_EQ(page.selectedAtDoubleClick, 2) << "the row is selected before the handler runs";
    EXPECT_EQ(page.joined, "net2");
    EXPECT_FALSE(::IsWindow(list));
    EXPECT_EQ(page.m_hWnd, nullptr);
    EXPECT_TRUE(::IsWindow(main.m_hWnd));
    main.DestroyWindow();
}

// The firmware utility's worker sets the status box's text; the box belongs to the
// user-interface thread, which takes the change when it next pumps its queue.
struct StatusJob {
    HWND box;
    std::uint64_t doneAt = 0;
};

DWORD setStatusFromWorker(LPVOID p) {
    auto* job = static_cast<StatusJob*>(p);
    ::SetWindowTextA(job->box, "Detecting Flash...");
    job->doneAt = skyglass::platform::Clock::instance().now();
    return 0;
}

class StatusBox : public ControlsTest {};

TEST_F(StatusBox, TextFromAWorkerArrivesWhenTheUserInterfaceThreadPumps) {
    constexpr int kStatus = 1004;
    open({templateItem(kStatus, "Edit", WS_BORDER | ES_READONLY, "", 23, 74, 168, 12)});
    DWORD uiThread = GetCurrentThreadId();
    DWORD changeThread = 0;
    dialog.onCommand = [&](int id, WORD code) {
        if (id == kStatus && code == EN_CHANGE) changeThread = GetCurrentThreadId();
    };
    StatusJob job{item(kStatus)};
    HANDLE worker = CreateThread(nullptr, 0, &setStatusFromWorker, &job, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    Sleep(1000);  // the user-interface thread waits without pumping
    EXPECT_EQ(ui->text(item(kStatus)), "");
    EXPECT_EQ(changeThread, 0u);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
    CloseHandle(worker);
    EXPECT_EQ(ui->text(item(kStatus)), "Detecting Flash...");
    EXPECT_EQ(changeThread, uiThread) << "the box's notification runs on its own thread";
    EXPECT_EQ(job.doneAt, 1000u);
}

}  // namespace
