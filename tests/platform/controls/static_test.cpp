// Statics: text, alignment and sunken edge as shown, pictures, owner drawing, clicks.

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/win32/state_root.h"
#include "tests/platform/controls/test_dialog.h"

using namespace controls_test;
using skyglass::platform::gdi::windowPixels;

namespace {

enum : int { kLabel = 1089, kCounter = 1087, kLogo = 1009, kOwner = 1106, kFrame = 1200 };

// Opens one dialog with five statics of different styles: plain text, sunken text, bitmap,
// owner-drawn and etched frame. The tests look at them through the described state, the painted
// pixels or the events the parent receives.
class Statics : public ControlsTest {
  public:
    void SetUp() override {
        open({templateItem(kLabel, "Static", SS_RIGHT, "Data Transmitted :   ", 9, 148, 59, 8),
              templateItem(kCounter, "Static", SS_RIGHT | SS_SUNKEN, "", 72, 147, 34, 9),
              templateItem(kLogo, "Static", SS_BITMAP, "", 14, 10, 65, 28),
              templateItem(kOwner, "Static", SS_OWNERDRAW, "", 100, 10, 40, 20),
              templateItem(kFrame, "Static", SS_ETCHEDFRAME, "", 100, 40, 40, 20)},
             230, 170);
    }
};

// Returns a bitmap filled with one colour. The caller owns it and must delete it, after taking it
// out of any control that shows it.
HBITMAP solidBitmap(int w, int h, COLORREF color) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(dc, toGdiObject(bm));
    RECT rc{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rc, brush);
    DeleteObject(toGdiObject(brush));
    // The bitmap must be out of the DC before it is handed on, because GDI does not let a bitmap
    // selected into one DC be selected into another or deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bm;
}

TEST_F(Statics, DescribeShowsAlignmentSunkenEdgeAndKind) {
    auto label = ui->describe(item(kLabel));
    EXPECT_EQ(label.kind, "static");
    EXPECT_EQ(label.extra["align"], "right");
    // Uses count because operator[] would add an empty entry instead of showing that the key is
    // absent.
    EXPECT_EQ(label.extra.count("sunken"), 0u);
    auto counter = ui->describe(item(kCounter));
    EXPECT_EQ(counter.extra["sunken"], "yes");
    EXPECT_EQ(ui->describe(item(kLogo)).kind, "picture");
    EXPECT_EQ(ui->describe(item(kFrame)).kind, "frame");
    // The trailing spaces belong to the text and must survive.
    EXPECT_EQ(ui->text(item(kLabel)), "Data Transmitted :   ");
    dialog.SetDlgItemText(kCounter, "12345");
    EXPECT_EQ(ui->text(item(kCounter)), "12345");
}

TEST_F(Statics, ABitmapSizesThePictureAndIsDrawn) {
    HBITMAP logo = solidBitmap(30, 12, RGB(200, 10, 20));
    auto* picture = control<CStatic>(kLogo);
    ASSERT_NE(picture, nullptr);
    // SetBitmap returns the picture it replaces: nothing the first time, the logo when it is taken
    // out again below.
    EXPECT_EQ(picture->SetBitmap(logo), nullptr);
    EXPECT_EQ(picture->GetBitmap(), logo);
    CRect rc;
    picture->GetClientRect(&rc);
    // The control takes the size of the bitmap and gives up the one from the template.
    EXPECT_EQ(rc.Width(), 30);
    EXPECT_EQ(rc.Height(), 12);
    settle();
    auto pixels = windowPixels(item(kLogo));
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.colorAt(5, 5), RGB(200, 10, 20));
    EXPECT_EQ(ui->describe(item(kLogo)).extra["image"], "bitmap 30x12");
    // The control does not own the bitmap: the caller deletes it once replaced.
    EXPECT_EQ(picture->SetBitmap(nullptr), logo);
    EXPECT_TRUE(DeleteObject(toGdiObject(logo)));
}

// A 24-bit .bmp file of one colour, rows bottom-up and padded to four bytes.
void writeBitmapFile(const std::filesystem::path& file, int w, int h, COLORREF color) {
    // Rounds the row up to a multiple of four bytes: a width of 20 needs 60 and stays 60, a width
    // of 21 needs 63 and becomes 64.
    int stride = (w * 3 + 3) & ~3;
    // The two headers take 14 + 40 = 54 bytes before the pixels, so a 20 x 10 picture makes 54 +
    // 60 x 10 = 654 bytes.
    int size = 54 + stride * h;
    std::vector<unsigned char> b(static_cast<size_t>(size), 0);
    // Writes a number with its lowest byte first, as the format wants; 54 in four bytes becomes
    // 54, 0, 0, 0.
    auto put = [&](size_t at, unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = (value >> (8 * i)) & 0xFF;
    };
    b[0] = 'B';
    b[1] = 'M';
    // The fields follow in file order: file size, offset of the pixels, size of the second header,
    // width, height, planes and bits per pixel. Fields not written stay zero, which for the
    // compression field means uncompressed.
    put(2, static_cast<unsigned>(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<unsigned>(w), 4);
    put(22, static_cast<unsigned>(h), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t at = 54 + static_cast<size_t>(y * stride + x * 3);
            // Pixels are stored as blue, green, red, the reverse of the order in RGB().
            b[at] = GetBValue(color);
            b[at + 1] = GetGValue(color);
            b[at + 2] = GetRValue(color);
        }
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test loads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
}

TEST_F(Statics, ALogoFileBecomesThePictureAndAMissingOneLeavesItEmpty) {
    // The firmware utility: the resource folder plus the logo's name, loaded as a section.
    auto folder = skyglass::platform::StateRoot::instance().root() / "res";
    std::filesystem::create_directories(folder);
    // Saved as "Logo.bmp" but asked for as "logo.BMP" in the first case, so loading must find the
    // file regardless of case.
    writeBitmapFile(folder / "Logo.bmp", 20, 10, RGB(0, 90, 160));
    auto* picture = control<CStatic>(kLogo);
    struct Case {
        std::string path;
        bool loads;
    } cases[] = {{(folder / "logo.BMP").string(), true},
                 {(folder / "missing.bmp").string(), false},
                 {folder.string() + "/", false}};  // no logo name: the folder itself
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, c.path.c_str(), IMAGE_BITMAP, 0, 0,
                                                      LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        EXPECT_EQ(bitmap != nullptr, c.loads);
        // A failed load passes null, which clears the picture left by the case before. That is how
        // the second case shows the control becoming empty after it held an image. The returned
        // bitmap belongs to the test and is deleted.
        HBITMAP old = picture->SetBitmap(bitmap);
        if (old) DeleteObject(toGdiObject(old));
        settle();
        auto d = ui->describe(item(kLogo));
        if (c.loads) {
            EXPECT_EQ(d.extra["image"], "bitmap 20x10");
            auto pixels = windowPixels(item(kLogo));
            ASSERT_FALSE(pixels.empty());
            EXPECT_EQ(pixels.colorAt(3, 3), RGB(0, 90, 160));
        } else {
            EXPECT_EQ(d.extra.count("image"), 0u) << "the picture stays empty";
        }
    }
    // The last case is expected to leave nothing; this frees a bitmap if one loaded after all.
    if (HBITMAP last = picture->SetBitmap(nullptr)) DeleteObject(toGdiObject(last));
}

// The parent is asked first, and its answer decides. On false the control object's own DrawItem
// runs as well, on true it does not. The log is not cleared in between, so the parent's count goes
// from 1 to 2 while draws stays at 1.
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
    dialog.onDrawItem = [](DRAWITEMSTRUCT*) { return false; };
    logo.Invalidate();
    settle();
    EXPECT_EQ(dialog.count(Event::DrawItem, kOwner, ODT_STATIC), 1);
    EXPECT_EQ(logo.draws, 1);
    dialog.onDrawItem = [](DRAWITEMSTRUCT*) { return true; };
    logo.Invalidate();
    settle();
    EXPECT_EQ(dialog.count(Event::DrawItem, kOwner, ODT_STATIC), 2);
    EXPECT_EQ(logo.draws, 1);
    // Detaches the window while the object still exists, since the window belongs to the dialog
    // and outlives this local.
    logo.UnsubclassWindow();
}

TEST_F(Statics, TheParentsColoursAreKeptForTheBackend) {
    // The configuration page draws its on/off texts blue on a transparent background.
    HWND label = item(kLabel);
    dialog.onCtlColor = [&](HDC dc, HWND control) -> HBRUSH {
        // Null means no special colours for this control, so the counter below must not turn
        // transparent.
        if (control != label) return nullptr;
        SetTextColor(dc, RGB(0, 0, 255));
        SetBkMode(dc, TRANSPARENT);
        // A stock brush, which nobody has to delete.
        return reinterpret_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    };
    ::InvalidateRect(label, nullptr, TRUE);
    settle();
    const auto* state = skyglass::platform::staticState(label);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->textColor, RGB(0, 0, 255));
    EXPECT_TRUE(state->transparent);
    // A lower bound, because the number of paints before this point is not what the test fixes.
    EXPECT_GE(state->paints, 1u);
    EXPECT_FALSE(skyglass::platform::staticState(item(kCounter))->transparent);
}

}  // namespace
