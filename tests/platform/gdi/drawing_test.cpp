/*
 * Exercises the drawing calls on memory DCs and on a window surface, and reads the result back as
 * pixels. Most cases paint through a MemorySurface with fill and compare single pixels from
 * bitmapPixels or dcPixels. The Drawing fixture counts live objects before and after each of its
 * tests, so a test must free what it creates. System colours are shared state and are reset around
 * each of these tests.
 */
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

using namespace skyglass::platform::gdi;

namespace {

class Drawing : public ::testing::Test {
  protected:
    // The colours are reset before the count is taken, and TearDown keeps that order, so both
    // counts are made in the same state.
    void SetUp() override {
        resetSystemColors();
        m_baseline = liveObjectCount();
    }
    // The test body's locals are gone by now, so a MemorySurface has already freed its DC and
    // bitmap.
    void TearDown() override {
        resetSystemColors();
        EXPECT_EQ(liveObjectCount(), m_baseline) << "a drawing object leaked";
    }
    std::size_t m_baseline = 0;
};

// A memory DC holding a new w x h bitmap; frees both.
struct MemorySurface {
    // SelectObject returns the bitmap the new DC held; it is kept so that the destructor can put
    // it back.
    MemorySurface(int w, int h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        previous = SelectObject(dc, toGdiObject(bitmap));
    }
    // The order matters: a bitmap still selected into a DC cannot be deleted, so the previous one
    // goes back first.
    ~MemorySurface() {
        SelectObject(dc, previous);
        DeleteObject(toGdiObject(bitmap));
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

// The brush lives for this one call, which keeps the fixture's object count level.
void fill(HDC dc, RECT r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(toGdiObject(brush));
}

TEST_F(Drawing, SelectObjectReturnsWhatTheDcHeld) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP a = CreateCompatibleBitmap(dc, 4, 4);
    HBITMAP b = CreateCompatibleBitmap(dc, 4, 4);
    // A new DC already holds a bitmap. Selecting it back at the end releases b, so that both a and
    // b can be deleted.
    HGDIOBJ stock = SelectObject(dc, toGdiObject(a));
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(SelectObject(dc, toGdiObject(b)), toGdiObject(a));
    EXPECT_EQ(SelectObject(dc, stock), toGdiObject(b));
    EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(0x12345)), nullptr) << "bad handle";
    EXPECT_TRUE(DeleteObject(toGdiObject(a)));
    EXPECT_TRUE(DeleteObject(toGdiObject(b)));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(Drawing, ABitmapInADcCannotBeDeletedOrSelectedTwice) {
    MemorySurface s(8, 8);
    HDC other = CreateCompatibleDC(nullptr);
    // The bitmap is already in s.dc, so a second DC is refused it and gets null.
    EXPECT_EQ(SelectObject(other, toGdiObject(s.bitmap)), nullptr);
    EXPECT_FALSE(DeleteObject(toGdiObject(s.bitmap)));
    EXPECT_EQ(bitmapPixels(s.bitmap).width, 8) << "the failed delete left it";
    DeleteDC(other);
}

TEST_F(Drawing, FillRectCoversTheRectangleWithoutItsRightAndBottomEdges) {
    MemorySurface s(10, 8);
    fill(s.dc, {0, 0, 10, 8}, RGB(255, 255, 255));
    fill(s.dc, {2, 3, 6, 5}, RGB(200, 10, 30));
    Pixels p = bitmapPixels(s.bitmap);
    ASSERT_EQ(p.width, 10);
    ASSERT_EQ(p.height, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // The right and bottom edges lie outside: {2, 3, 6, 5} covers x 2 to 5 and y 3 to 4,
            // eight pixels.
            bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
            EXPECT_EQ(p.colorAt(x, y), inside ? RGB(200, 10, 30) : RGB(255, 255, 255))
                << x << "," << y;
        }
    EXPECT_EQ(dcPixels(s.dc).colorAt(2, 3), RGB(200, 10, 30));
}

TEST_F(Drawing, NewBitmapsStartBlack) {
    MemorySurface s(3, 3);
    EXPECT_EQ(bitmapPixels(s.bitmap).colorAt(1, 1), RGB(0, 0, 0));
    // A width of zero gives null, not an empty bitmap.
    EXPECT_EQ(CreateCompatibleBitmap(s.dc, 0, 5), nullptr);
}

TEST_F(Drawing, BitBltCopiesAndClips) {
    MemorySurface src(6, 6);
    MemorySurface dst(6, 6);
    fill(src.dc, {0, 0, 6, 6}, RGB(0, 0, 255));
    fill(src.dc, {1, 1, 3, 3}, RGB(0, 255, 0));
    fill(dst.dc, {0, 0, 6, 6}, RGB(255, 0, 0));
    // Copy the 2x2 green square and one blue pixel row/column around it to 3,3; the part
    // beyond the destination is clipped.
    ASSERT_TRUE(BitBlt(dst.dc, 3, 3, 4, 4, src.dc, 1, 1, SRCCOPY));
    Pixels p = bitmapPixels(dst.bitmap);
    EXPECT_EQ(p.colorAt(3, 3), RGB(0, 255, 0));
    EXPECT_EQ(p.colorAt(4, 4), RGB(0, 255, 0));
    // Source and destination differ by 2 in both directions, so 5,5 shows the source's 3,3, just
    // outside the green square. Column and row 6 would lie beyond the bitmap.
    EXPECT_EQ(p.colorAt(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(p.colorAt(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(p.colorAt(5, 2), RGB(255, 0, 0));
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, reinterpret_cast<HDC>(0x999), 0, 0, SRCCOPY));
}

TEST_F(Drawing, BitBltWithinOneSurfaceHandlesOverlap) {
    MemorySurface s(4, 1);
    for (int x = 0; x < 4; ++x)
        fill(s.dc, {x, 0, x + 1, 1}, RGB(static_cast<BYTE>(10 * (x + 1)), 0, 0));
    // The pixels 10, 20, 30, 40 move right by one and become 10, 10, 20, 30. A plain copy from
    // left to right would read pixels it had already overwritten and give 10 everywhere.
    ASSERT_TRUE(BitBlt(s.dc, 1, 0, 3, 1, s.dc, 0, 0, SRCCOPY));
    Pixels p = bitmapPixels(s.bitmap);
    EXPECT_EQ(p.colorAt(0, 0), RGB(10, 0, 0));
    EXPECT_EQ(p.colorAt(1, 0), RGB(10, 0, 0));
    EXPECT_EQ(p.colorAt(2, 0), RGB(20, 0, 0));
    EXPECT_EQ(p.colorAt(3, 0), RGB(30, 0, 0));
}

TEST_F(Drawing, SystemColoursAndTheirBrushes) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    // An unknown index reads as 0, which is also the value of black; the null brush on the next
    // line tells the two apart.
    EXPECT_EQ(GetSysColor(99), 0u);
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
    HBRUSH menu = GetSysColorBrush(COLOR_MENU);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSysColorBrush(COLOR_MENU), menu) << "one brush per colour";
    EXPECT_TRUE(DeleteObject(toGdiObject(menu)));  // ignored for system brushes

    const INT index[] = {COLOR_MENU};
    const COLORREF color[] = {RGB(1, 2, 3)};
    ASSERT_TRUE(SetSysColors(1, index, color));
    MemorySurface s(2, 2);
    RECT all{0, 0, 2, 2};
    // The handle still paints after the DeleteObject above, and it was obtained before the colour
    // changed.
    FillRect(s.dc, &all, menu);
    EXPECT_EQ(bitmapPixels(s.bitmap).colorAt(1, 1), RGB(1, 2, 3)) << "the brush follows the scheme";
    // The platform's "colour index + 1" brush.
    FillRect(s.dc, &all, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(bitmapPixels(s.bitmap).colorAt(0, 0), RGB(212, 208, 200));
    // The first index is valid and the second is not, so the check below would catch a call that
    // applied entries until it met the bad one.
    const INT bad[] = {COLOR_MENU, 77};
    const COLORREF two[] = {RGB(9, 9, 9), RGB(9, 9, 9)};
    EXPECT_FALSE(SetSysColors(2, bad, two));
    EXPECT_EQ(GetSysColor(COLOR_MENU), RGB(1, 2, 3)) << "a failed call changes nothing";
}

TEST_F(Drawing, ScreenHasNinetySixLogicalPixelsPerInch) {
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    DeleteDC(dc);
}

// Halves round away from zero: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3. A zero divisor or a
// result beyond 32 bits gives -1. The product itself may exceed 32 bits, as in 0x40000000 * 3 / 2,
// which fits again once divided.
TEST(MulDiv, RoundsAndRejects) {
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {7144, 96, 2540, 270},  {270, 2540, 96, 7144},
        {56, 2540, 96, 1482},   {1482, 96, 2540, 56},
        {5, 1, 2, 3},           {-5, 1, 2, -3},
        {5, -1, 2, -3},         {1, 1, 0, -1},
        {0x40000000, 4, 1, -1}, {0x40000000, 3, 2, 0x60000000},
        {-7, 3, -2, 11},
    };
    for (auto c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(Drawing, WindowSurfacesKeepWhatIsDrawnOnThem) {
    HWND wnd = reinterpret_cast<HWND>(0x4242);
    // The handle is made up, so this provider stands in for the windowing side: it gives 0x4242 a
    // client area of 12 x 7 and refuses other handles.
    setClientSizeProvider([wnd](HWND h, SIZE* size) {
        if (h != wnd) return false;
        *size = {12, 7};
        return true;
    });
    HDC dc = GetDC(wnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(windowPixels(wnd).colorAt(0, 0), GetSysColor(COLOR_BTNFACE))
        << "a new window shows its face";
    fill(dc, {5, 2, 7, 4}, RGB(9, 99, 199));
    EXPECT_EQ(ReleaseDC(wnd, dc), 1);
    Pixels p = windowPixels(wnd);
    EXPECT_EQ(p.width, 12);
    EXPECT_EQ(p.height, 7);
    EXPECT_EQ(p.colorAt(6, 3), RGB(9, 99, 199));
    // A second DC for the same window must see what was drawn through the first, already released
    // one.
    HDC again = GetDC(wnd);
    EXPECT_EQ(dcPixels(again).colorAt(6, 3), RGB(9, 99, 199)) << "the surface outlives its DCs";
    ReleaseDC(wnd, again);
    // The provider goes first, so nothing can report a size for the window any more when
    // windowPixels is asked again below.
    setClientSizeProvider(nullptr);
    forgetWindowSurface(wnd);
    EXPECT_TRUE(windowPixels(wnd).empty());
}

}  // namespace
