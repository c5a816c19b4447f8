// Statics: text, alignment and sunken edge as shown, pictures, owner drawing, clicks.

#include "tests/platform/afx/controls_test_dialog.h"

using namespace controls_test;
using skyglass::platform::gdi::windowPixels;

namespace {

// Each id picks out one static in the dialog opened by SetUp. The tests pass it to item() for the
// window handle and to control() for the control object.
enum : int { kLabel = 1089, kCounter = 1087, kLogo = 1009, kOwner = 1106, kFrame = 1200 };

class Statics : public ControlsTest {
  public:
    void SetUp() override {
        // Template positions and sizes are dialog units, not pixels, so no pixel size can be read
        // off these numbers.
        open({templateItem(kLabel, "Static", SS_RIGHT, "Data Transmitted :   ", 9, 148, 59, 8),
              templateItem(kCounter, "Static", SS_RIGHT | SS_SUNKEN, "", 72, 147, 34, 9),
              templateItem(kLogo, "Static", SS_BITMAP, "", 14, 10, 65, 28),
              templateItem(kOwner, "Static", SS_OWNERDRAW, "", 100, 10, 40, 20),
              templateItem(kFrame, "Static", SS_ETCHEDFRAME, "", 100, 40, 40, 20)},
             230, 170);
    }
};

// Returns a w by h bitmap filled with one colour. The caller owns it and has to delete it with
// DeleteObject.
HBITMAP solidBitmap(int w, int h, COLORREF color) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(dc, toGdiObject(bm));
    RECT rc{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rc, brush);
    DeleteObject(toGdiObject(brush));
    // The bitmap must leave the device context before that context goes, since a bitmap still
    // selected into one can't be deleted or selected elsewhere.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bm;
}

TEST_F(Statics, DescribeShowsAlignmentSunkenEdgeAndKind) {
    auto label = ui->describe(item(kLabel));
    EXPECT_EQ(label.kind, "static");
    EXPECT_EQ(label.extra["align"], "right");
    // A static without the edge has no "sunken" key. count() is used for this because operator[]
    // would add the key while looking.
    EXPECT_EQ(label.extra.count("sunken"), 0u);
    auto counter = ui->describe(item(kCounter));
    EXPECT_EQ(counter.extra["sunken"], "yes");
    EXPECT_EQ(ui->describe(item(kLogo)).kind, "picture");
    EXPECT_EQ(ui->describe(item(kFrame)).kind, "frame");
    // The three trailing spaces belong to the text and must survive, even though the label is
    // right aligned.
    EXPECT_EQ(ui->text(item(kLabel)), "Data Transmitted :   ");
    dialog.SetDlgItemText(kCounter, "12345");
    EXPECT_EQ(ui->text(item(kCounter)), "12345");
}

TEST_F(Statics, ABitmapSizesThePictureAndIsDrawn) {
    HBITMAP logo = solidBitmap(30, 12, RGB(200, 10, 20));
    auto* picture = control<CStatic>(kLogo);
    ASSERT_NE(picture, nullptr);
    // SetBitmap returns the bitmap it replaces, so the first call gives null and the later call
    // with null gives logo back.
    EXPECT_EQ(picture->SetBitmap(logo), nullptr);
    EXPECT_EQ(picture->GetBitmap(), logo);
    CRect rc;
    picture->GetClientRect(&rc);
    // The control gives up its template size of 65 by 28 units and takes the 30 by 12 pixels of
    // the bitmap.
    EXPECT_EQ(rc.Width(), 30);
    EXPECT_EQ(rc.Height(), 12);
    settle();
    auto pixels = windowPixels(item(kLogo));
    ASSERT_FALSE(pixels.empty());
    // Point (5, 5) lies within the 30 by 12 picture, so its colour comes from the bitmap and not
    // from the dialog's background.
    EXPECT_EQ(pixels.colorAt(5, 5), RGB(200, 10, 20));
    EXPECT_EQ(ui->describe(item(kLogo)).extra["image"], "bitmap 30x12");
    // The control does not own the bitmap: the caller deletes it once replaced.
    EXPECT_EQ(picture->SetBitmap(nullptr), logo);
    EXPECT_TRUE(DeleteObject(toGdiObject(logo)));
}

TEST_F(Statics, OwnerDrawnStaticsAskTheParentAtEveryPaintElseTheirObject) {
    class Logo : public CStatic {
      public:
        int draws = 0;
        void DrawItem(LPDRAWITEMSTRUCT d) override {
            ++draws;
            EXPECT_EQ(d->CtlType, ODT_STATIC);
        }
    } logo;
    ASSERT_TRUE(logo.SubclassDlgItem(kOwner, &dialog));
    // False means the parent did not draw, so the request goes on to the object's own DrawItem and
    // both counts reach 1.
    dialog.onDrawItem = [](DRAWITEMSTRUCT*) { return false; };
    logo.Invalidate();
    settle();
    EXPECT_EQ(dialog.count(Event::DrawItem, kOwner, ODT_STATIC), 1);
    EXPECT_EQ(logo.draws, 1);
    // True means the parent has drawn. It is asked again, which makes 2 requests, but logo.draws
    // stays at 1.
    dialog.onDrawItem = [](DRAWITEMSTRUCT*) { return true; };
    logo.Invalidate();
    settle();
    EXPECT_EQ(dialog.count(Event::DrawItem, kOwner, ODT_STATIC), 2);
    EXPECT_EQ(logo.draws, 1);
    // logo ends with this test while the dialog belongs to the fixture, so the window is detached
    // from the object first.
    logo.UnsubclassWindow();
}

TEST_F(Statics, TheParentsColoursAreKeptForTheBackend) {
    // The configuration page draws its on/off texts blue on a transparent background.
    HWND label = item(kLabel);
    dialog.onCtlColor = [&](HDC dc, HWND control) -> HBRUSH {
        // Null leaves a control with its default colours. The last check relies on this: the
        // counter must not turn transparent along with the label.
        if (control != label) return nullptr;
        SetTextColor(dc, RGB(0, 0, 255));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    };
    ::InvalidateRect(label, nullptr, TRUE);
    settle();
    const auto* state = skyglass::platform::staticState(label);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->textColor, RGB(0, 0, 255));
    EXPECT_TRUE(state->transparent);
    EXPECT_GE(state->paints, 1u);
    EXPECT_FALSE(skyglass::platform::staticState(item(kCounter))->transparent);
}

}  // namespace
