// The slider: range and position, the custom draw that follows every change, and a
// person dragging the thumb and letting it go.

#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;

namespace {

constexpr int kFrag = 1052;
constexpr int kValue = 1059;

// Opens a slider beside a static that mirrors its position. The mirror is written from the custom
// draw handler alone, so value() shows the position as of the last draw, not merely the current
// one.
class Slider : public ControlsTest {
  public:
    CSliderCtrl* slider = nullptr;
    void SetUp() override {
        open({templateItem(kFrag, "msctls_trackbar32", TBS_AUTOTICKS | WS_TABSTOP, "", 10, 10, 150,
                           20),
              templateItem(kValue, "Static", SS_LEFT, "", 170, 10, 40, 8)});
        slider = control<CSliderCtrl>(kFrag);
        ASSERT_NE(slider, nullptr);
        slider->SetRange(256, 2346);
        slider->SetTicFreq(100);
        // The configuration page writes the position into its value text on each draw.
        dialog.onNotify = [this](NMHDR* h) -> std::optional<LRESULT> {
            // Checking both code and id keeps notifications from elsewhere out of the value text.
            if (h->code == NM_CUSTOMDRAW && h->idFrom == kFrag)
                dialog.SetDlgItemInt(kValue, static_cast<UINT>(slider->GetPos()));
            // No answer is given, so drawing goes on by default and no item stages are requested.
            return std::nullopt;
        };
        // The first paint sends a custom draw of its own. It has to be over before the log is
        // cleared, or the test that expects exactly one draw after SetPos would count it.
        settle();
        dialog.events.clear();
    }
    std::string value() { return ui->text(item(kValue)); }
    // Returns copies with code and position, so a test can compare whole events and not just their
    // codes.
    std::vector<Event> scrolls() const {
        std::vector<Event> out;
        for (const auto& e : dialog.events)
            if (e.kind == Event::Scroll) out.push_back(e);
        return out;
    }
};

TEST_F(Slider, RangeAndPositionFromCode) {
    EXPECT_EQ(slider->GetRangeMin(), 256);
    EXPECT_EQ(slider->GetRangeMax(), 2346);
    EXPECT_EQ(slider->GetPos(), 256) << "the position moves into a new range";
    slider->SetPos(5000);
    EXPECT_EQ(slider->GetPos(), 2346);
    slider->SetPos(1);
    EXPECT_EQ(slider->GetPos(), 256);
    EXPECT_EQ(ui->describe(slider->m_hWnd).extra["tic-frequency"], "100");
    // The range spans 2346 - 256 = 2090, which gives 20 ticks at steps of 100, from 356 to 2256,
    // plus one at each end: 22.
    EXPECT_EQ(slider->GetNumTics(), 22);
    EXPECT_TRUE(scrolls().empty());
}

TEST_F(Slider, EveryPositionChangeIsFollowedByACustomDraw) {
    slider->SetPos(1500);
    settle();
    EXPECT_EQ(value(), "1500");
    EXPECT_EQ(dialog.count(Event::Notify, kFrag, NM_CUSTOMDRAW), 1);
    EXPECT_TRUE(scrolls().empty()) << "code moves it without scroll messages";
    ASSERT_TRUE(ui->drag(slider->m_hWnd, 2346));
    // Unlike after SetPos, there is no settle here: the drag must have repainted the slider by the
    // time it returns. The second drag moves by just one, and even that must be drawn.
    EXPECT_EQ(value(), "2346");
    ASSERT_TRUE(ui->drag(slider->m_hWnd, 2345));
    EXPECT_EQ(value(), "2345");
}

// The second drag aims past the range and is reported clamped, as 2346. TB_ENDTRACK carries 0
// rather than a position, so the handler asks the control for it.
TEST_F(Slider, DragReportsTrackingAndReleaseEndsTheTrack) {
    // Lies outside the range, so the final 2346 proves that the handler ran.
    int positionAtEnd = -1;
    dialog.onScroll = [&](UINT code, int) {
        if (code == TB_ENDTRACK) positionAtEnd = slider->GetPos();
    };
    ASSERT_TRUE(ui->drag(slider->m_hWnd, 1000));
    ASSERT_TRUE(ui->drag(slider->m_hWnd, 9999));
    EXPECT_EQ(ui->describe(slider->m_hWnd).extra["tracking"], "yes");
    ASSERT_TRUE(ui->release(slider->m_hWnd));
    std::vector<Event> want = {
        scroll(kFrag, TB_THUMBTRACK, 1000), scroll(kFrag, TB_THUMBTRACK, 2346),
        scroll(kFrag, TB_THUMBPOSITION, 2346), scroll(kFrag, TB_ENDTRACK, 0)};
    EXPECT_EQ(scrolls(), want);
    EXPECT_EQ(positionAtEnd, 2346);
    EXPECT_EQ(::GetFocus(), slider->m_hWnd);
}

TEST_F(Slider, KeysMoveByLineAndPageAndEndTheTrackOnRelease) {
    // Moving by code sends no scroll message, so the list of codes below begins with the first
    // key.
    slider->SetPos(1000);
    ASSERT_TRUE(ui->setFocus(slider->m_hWnd));
    ASSERT_TRUE(ui->key(VK_RIGHT));
    EXPECT_EQ(slider->GetPos(), 1001);
    ASSERT_TRUE(ui->key(VK_NEXT));
    // A page is a fifth of the range: 2090 / 5 = 418, which takes 1001 to 1419.
    EXPECT_EQ(slider->GetPos(), 1001 + (2346 - 256) / 5);
    ASSERT_TRUE(ui->key(VK_END));
    EXPECT_EQ(slider->GetPos(), 2346);
    std::vector<UINT> codes;
    for (const auto& e : scrolls()) codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<UINT>{TB_LINEDOWN, TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK,
                                        TB_BOTTOM, TB_ENDTRACK}));
    EXPECT_EQ(value(), "2346");
}

// Replaces the fixture's handler, so the value text is no longer updated in this test.
TEST_F(Slider, ItemStagesAreOfferedWhenTheParentAsks) {
    std::vector<std::pair<DWORD, DWORD_PTR>> stages;
    dialog.onNotify = [&](NMHDR* h) -> std::optional<LRESULT> {
        if (h->code != NM_CUSTOMDRAW) return std::nullopt;
        // The cast is valid just for this code, where the header is the first member of an
        // NMCUSTOMDRAW; hence the check before it.
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(h);
        stages.emplace_back(cd->dwDrawStage, cd->dwItemSpec);
        // The answer to the first stage decides whether the others come: one flag asks for ticks,
        // channel and thumb, the other for the closing stage.
        if (cd->dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        return CDRF_DODEFAULT;
    };
    // Forces a repaint without moving the thumb, and exactly one full round of stages is expected
    // from it.
    slider->Invalidate();
    settle();
    std::vector<std::pair<DWORD, DWORD_PTR>> want = {{CDDS_PREPAINT, 0},
                                                     {CDDS_ITEMPREPAINT, TBCD_TICS},
                                                     {CDDS_ITEMPREPAINT, TBCD_CHANNEL},
                                                     {CDDS_ITEMPREPAINT, TBCD_THUMB},
                                                     {CDDS_POSTPAINT, 0}};
    EXPECT_EQ(stages, want);
}

}  // namespace
