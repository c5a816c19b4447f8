// The progress bar: ranges, positions, stepping past the top, and its colours.

#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;
using skyglass::platform::gdi::windowPixels;

namespace {

constexpr int kBar = 1006;

// Opens a dialog with a single bar and looks it up. A fatal failure in SetUp makes gtest skip the
// test body, so the tests can use the pointer without checking it.
class ProgressBar : public ControlsTest {
  public:
    CProgressCtrl* bar = nullptr;
    void SetUp() override {
        open({templateItem(kBar, "msctls_progress32", WS_BORDER, "", 23, 107, 168, 9)});
        bar = control<CProgressCtrl>(kBar);
        ASSERT_NE(bar, nullptr);
    }
};

TEST_F(ProgressBar, StartsAtZeroOfAHundredWithStepTen) {
    int low = -1, high = -1;
    bar->GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    EXPECT_EQ(bar->GetPos(), 0);
    // StepIt returns the position before the step, hence 0 here and 10 from the following GetPos.
    EXPECT_EQ(bar->StepIt(), 0);
    EXPECT_EQ(bar->GetPos(), 10);
}

TEST_F(ProgressBar, StepItPastTheTopWrapsToTheBottom) {
    // The firmware utility's time bar: 0 to 20000 in steps of 1000, one a second.
    bar->SetRange32(0, 20000);
    bar->SetStep(1000);
    bar->SetPos(0);
    std::vector<int> seen;
    // Entry i holds the position after step i + 1, so seen[19] is 20 x 1000 = 20000. Landing
    // exactly on the top does not wrap; the next step does.
    for (int i = 0; i < 22; ++i) {
        bar->StepIt();
        seen.push_back(bar->GetPos());
    }
    EXPECT_EQ(seen[19], 20000) << "full after 20 steps";
    EXPECT_EQ(seen[20], 0) << "the 21st step passes the top and starts again from the bottom";
    EXPECT_EQ(seen[21], 1000);
}

TEST_F(ProgressBar, StepItWrapsInsideARangeThatDoesNotStartAtZero) {
    bar->SetRange(10, 35);
    bar->SetStep(10);
    bar->SetPos(30);
    // 30 + 10 = 40 lies beyond 35, so the bar goes to the bottom, 10, and does not carry the
    // excess over. In the other direction 10 - 10 = 0 lies below 10 and gives 35.
    EXPECT_EQ(bar->StepIt(), 30);
    EXPECT_EQ(bar->GetPos(), 10);
    bar->SetStep(-10);
    EXPECT_EQ(bar->StepIt(), 10);
    EXPECT_EQ(bar->GetPos(), 35) << "a negative step below the bottom wraps to the top";
}

TEST_F(ProgressBar, PositionsStayInsideTheRange) {
    bar->SetRange(0, 40);  // the signal bar with a scale of 40
    // The return value is the old position, while the new one is clamped: 55 becomes 40, and -3
    // becomes 0.
    EXPECT_EQ(bar->SetPos(55), 0);
    EXPECT_EQ(bar->GetPos(), 40);
    bar->SetPos(-3);
    EXPECT_EQ(bar->GetPos(), 0);
    bar->SetPos(30);
    bar->SetRange(0, 20);
    EXPECT_EQ(bar->GetPos(), 20) << "a smaller range takes the position with it";
    EXPECT_EQ(bar->OffsetPos(-5), 20);
    EXPECT_EQ(bar->GetPos(), 15);
    auto d = ui->describe(bar->m_hWnd);
    EXPECT_EQ(d.position, 15);
    EXPECT_EQ(d.rangeMax, 20);
}

TEST_F(ProgressBar, BarColourIsKeptAndPainted) {
    bar->SetRange(0, 100);
    bar->SetPos(100);
    EXPECT_EQ(bar->SetBarColor(RGB(128, 128, 128)), CLR_DEFAULT);
    // Setting the same colour again reads it back, since the call returns the previous colour.
    EXPECT_EQ(bar->SetBarColor(RGB(128, 128, 128)), RGB(128, 128, 128));
    // The pixels are right only once the pending paint has run.
    settle();
    auto pixels = windowPixels(bar->m_hWnd);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.colorAt(pixels.width / 2, pixels.height / 2), RGB(128, 128, 128));
    EXPECT_EQ(ui->describe(bar->m_hWnd).extra["bar-color"], "128,128,128");
    // Half way: the right half shows the background.
    bar->SetPos(50);
    settle();
    pixels = windowPixels(bar->m_hWnd);
    // The samples at a quarter and three quarters of the width stay clear of the border and of the
    // boundary in the middle.
    EXPECT_EQ(pixels.colorAt(pixels.width / 4, pixels.height / 2), RGB(128, 128, 128));
    EXPECT_NE(pixels.colorAt(pixels.width * 3 / 4, pixels.height / 2), RGB(128, 128, 128));
}

}  // namespace
