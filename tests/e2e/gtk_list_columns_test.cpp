// The list view's columns on the GTK backend, read from the real GtkTreeView: widths by
// the program's own rules measured in the font GTK draws with, a horizontal scrollbar
// that is always drawn when the columns are wider than the list, and columns that stay
// put while rows come and go until the program sizes them again. The list is the Site
// Survey page's: its size, its six headings, its rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/afx.h"
#include "platform/afx/clistctrl.h"
#include "tests/support/gtk_inspection.h"
#include "tests/support/list_inspection.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/windowing/backend.h"

using namespace skyglass::platform;
namespace inspect = skyglass::platform::gtkbackend::inspect;

namespace {

constexpr int IDC_SURVEY = 1033;
const std::vector<std::string> kHeadings = {"SSID", "MAC Address", "Channel",
                                            "Signal", "WEP", "Mode"};
using Row = std::vector<std::string>;
const Row kShort = {"home", "00-11-22-33-44-55", "6", "100 %", "Yes", "Infrastructure"};
const Row kShortAdHoc = {"lab", "00-11-22-33-44-66", "11", "10 %", "No", "Ad-Hoc"};
// 32 characters, the longest SSID, of wide letters.
const Row kLongest = {"WWWWMMMMWWWWMMMMWWWWMMMMWWWWMMMM", "00-11-22-33-44-77", "1", "57 %", "Yes",
                      "Infrastructure"};

class SurveyDialog : public CDialog {
  public:
    void OnOK() override {}
    void OnCancel() override {}
};

DialogTemplate surveyTemplate() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    t.cx = 229;
    t.cy = 192;
    t.caption = "Site Survey";
    t.items = {DialogItemTemplate{IDC_SURVEY, "SysListView32", "", 5, 7, 211, 134,
                                  LVS_REPORT | LVS_AUTOARRANGE | WS_BORDER | WS_TABSTOP | WS_VISIBLE,
                                  0}};
    return t;
}

class GtkListColumnsTest : public ::testing::Test {
  protected:
    headless::TestDesktop desktop;
    SurveyDialog dialog;
    CListCtrl* list = nullptr;

    void SetUp() override {
        ASSERT_EQ(backend().name(), "gtk");
        ASSERT_TRUE(dialog.CreateIndirect(surveyTemplate(), nullptr));
        list = static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, IDC_SURVEY)));
        // As the page does: headings with the width left to the heading, then autosized.
        for (size_t i = 0; i < kHeadings.size(); ++i)
            list->InsertColumn(static_cast<int>(i), kHeadings[i].c_str(), LVCFMT_LEFT, -1);
        sizeColumns();
        settle();
    }
    void TearDown() override {
        if (dialog.m_hWnd) dialog.DestroyWindow();
    }
    void settle() {
        for (int i = 0; i < 5; ++i) {
            inspect::runPending();
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        inspect::runPending();
    }
    void sizeColumns() {
        for (int i = 0; i < static_cast<int>(kHeadings.size()); ++i)
            list->SetColumnWidth(i, LVSCW_AUTOSIZE_USEHEADER);
    }
    // The page's refill: every row again, then the columns sized.
    void fill(const std::vector<Row>& rows, bool size = true) {
        list->DeleteAllItems();
        for (size_t r = 0; r < rows.size(); ++r) {
            list->InsertItem(static_cast<int>(r), rows[r][0].c_str());
            for (size_t c = 1; c < rows[r].size(); ++c)
                list->SetItemText(static_cast<int>(r), static_cast<int>(c), rows[r][c].c_str());
        }
        if (size) sizeColumns();
        settle();
    }
    inspect::ListLayout layout() { return inspect::listLayout(list->m_hWnd); }
};

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += "[" + x + "] ";
    return s;
}

TEST_F(GtkListColumnsTest, AutosizedColumnsFitTheirHeadingsAndCellsAsGtkDrawsThem) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        bool wider;  // the columns are wider than the list, whatever the font
    };
    const Case cases[] = {
        {"no rows", {}, false},
        {"short names", {kShort, kShortAdHoc}, false},
        {"a 32-character SSID", {kShort, kLongest, kShortAdHoc}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.rows);
        auto l = layout();
        ASSERT_TRUE(l.exists);
        ASSERT_EQ(l.columnWidths.size(), kHeadings.size());
        EXPECT_TRUE(l.cutHeadings.empty()) << joined(l.cutHeadings);
        EXPECT_TRUE(l.cutCells.empty()) << joined(l.cutCells);
        EXPECT_FALSE(l.overlayScrolling);
        int total = l.columnX.back() + l.columnWidths.back();
        // The last column takes the rest of the list; none lies beyond reach.
        EXPECT_GE(total, l.listWidth);
        EXPECT_EQ(l.contentWidth, std::max(total, l.listWidth));
        // Whether short names fit depends on the desktop's font; the long one never does.
        const bool wider = total > l.listWidth;
        EXPECT_EQ(l.hScrollbarShown, wider) << total << " in " << l.listWidth;
        if (c.wider) EXPECT_TRUE(wider) << total << " in " << l.listWidth;
        if (wider) {
            // Scrolled to the end, the Mode column is wholly in view.
            ASSERT_TRUE(inspect::scrollListTo(list->m_hWnd, l.contentWidth));
            auto end = layout();
            EXPECT_GE(end.hScroll + end.listWidth, end.columnX[5] + end.columnWidths[5]);
            EXPECT_LE(end.hScroll, end.columnX[5]);
            inspect::scrollListTo(list->m_hWnd, 0);
        }
    }
}

TEST_F(GtkListColumnsTest, ColumnsKeepTheirWidthsUntilTheProgramSizesThemAgain) {
    fill({kShort, kShortAdHoc});
    const auto before = layout().columnWidths;
    // Rows arriving one by one, one of them far wider, without a new sizing: nothing moves.
    list->DeleteAllItems();
    settle();
    EXPECT_EQ(layout().columnWidths, before);
    for (int r = 0; r < 3; ++r) {
        const Row& row = r == 1 ? kLongest : kShort;
        list->InsertItem(r, row[0].c_str());
        for (size_t c = 1; c < row.size(); ++c)
            list->SetItemText(r, static_cast<int>(c), row[c].c_str());
        settle();
        EXPECT_EQ(layout().columnWidths, before) << "after row " << r;
    }
    // Sized again, the SSID column grows to the long name...
    sizeColumns();
    settle();
    auto grown = layout().columnWidths;
    EXPECT_GT(grown[0], before[0]);
    EXPECT_TRUE(layout().cutCells.empty()) << joined(layout().cutCells);
    // ...and the same rows sized again give the same widths: no jumping between refills.
    fill({kShort, kLongest, kShort});
    EXPECT_EQ(layout().columnWidths, grown);
    fill({kShort, kShortAdHoc});
    EXPECT_EQ(layout().columnWidths, before);
}

TEST_F(GtkListColumnsTest, EachWidthRuleOfTheListView) {
    fill({kShort, kShortAdHoc});
    const auto both = layout().columnWidths;
    // Pixels are pixels.
    list->SetColumnWidth(1, 37);
    // The cells alone: "Channel" is wider than "6" and "11", so the column is narrower
    // than with the heading, and its heading is cut as the program asked.
    list->SetColumnWidth(2, LVSCW_AUTOSIZE);
    settle();
    auto l = layout();
    EXPECT_EQ(l.columnWidths[1], 37);
    EXPECT_LT(l.columnWidths[2], both[2]);
    EXPECT_EQ(l.cutHeadings, (std::vector<std::string>{"MAC Address", "Channel"}));
    // A person's horizontal place survives the page's refill.
    fill({kShort, kLongest});
    ASSERT_TRUE(inspect::scrollListTo(list->m_hWnd, 40));
    fill({kShort, kLongest});
    EXPECT_DOUBLE_EQ(layout().hScroll, 40);
}

}  // namespace
