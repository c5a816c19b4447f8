/*
 * Checks the animated picture control by loading small pictures, sleeping to chosen moments of the
 * test clock and comparing single pixels of the control's surface. Pictures reach the control as a
 * memory block given to Load or as resource 180 through LoadFromResource. Loading prepares the
 * surface; Start then draws a still picture once, or starts a thread that plays the frames until
 * Stop, Clear or the end of the window. The fixture counts live drawing objects before each test
 * and again after Clear, so a surface or frame left behind fails the test.
 */
#include "monitor/animated_picture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/automation/automation.h"
#include "platform/backends/headless/test_desktop.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/sync.h"
#include "resources/resources.h"
#include "tests/platform/gdi/image_builders.h"

using namespace skyglass::testing;
using skyglass::platform::ResourceTable;
using skyglass::platform::gdi::Pixels;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Differs from the three frame colours, so a pixel no frame has touched can be recognised.
constexpr COLORREF kMenu = RGB(10, 20, 30);
constexpr const char* kHostClass = "AfxFrameOrView";
constexpr const char* kClass = "Static";
// Frames name their colour by its index here: 0 is red, 1 green, 2 blue.
const std::vector<Rgb> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// The caller owns the returned block and frees it; Load does not take it over, whether it succeeds
// or fails.
HGLOBAL blockWith(const Bytes& data) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, data.size());
    std::memcpy(GlobalLock(block), data.data(), data.size());
    GlobalUnlock(block);
    return block;
}

// Frame 0 red on the left half, frame 1 green and frame 2 blue on the right half.
Bytes threeFrames(unsigned d0 = 0, unsigned d1 = 4, unsigned d2 = 20) {
    // Delays are in hundredths of a second. The defaults 0 and 4 both play as 100 ms and 20 as 200
    // ms, so one pass lasts 400 ms.
    return buildGif(8, 4, kPalette,
                    {solidFrame(0, 0, 4, 4, 0, d0), solidFrame(4, 0, 4, 4, 1, d1),
                     solidFrame(4, 0, 4, 4, 2, d2)});
}

// A host window, as the pages are: each paint reloads the logo and starts it again.
class CHost : public CWnd {
  public:
    // Not owned; while it is null the host's paints leave the logo alone.
    CAnimatedPicture* m_pLogo = nullptr;
    int m_nPaints = 0;
    void OnPaint() {
        // CPaintDC validates the update region; without it the window would stay invalid and be
        // asked to paint again and again.
        CPaintDC dc(this);
        ++m_nPaints;
        if (m_pLogo && m_pLogo->LoadFromResource(180, "GIF")) m_pLogo->Start();
    }
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CWnd::GetMessageMap(), {msgmap::onPaint(&CHost::OnPaint)}};
        return &map;
    }
};

class AnimatedPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        Sleep(0);  // take part in the test clock before threads start
        // Window DCs as big as the client area.
        skyglass::platform::gdi::setClientSizeProvider([](HWND hwnd, SIZE* size) {
            RECT r{};
            if (!GetClientRect(hwnd, &r)) return false;
            *size = {r.right - r.left, r.bottom - r.top};
            return true;
        });
        const INT index[] = {COLOR_MENU};
        const COLORREF color[] = {kMenu};
        // Has to precede any load, because a newly prepared surface shows the menu colour.
        SetSysColors(1, index, color);
        ASSERT_TRUE(m_host.CreateEx(0, kHostClass, "host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200,
                                    nullptr, nullptr));
        ASSERT_TRUE(Create(m_logo));
        // Counted with both windows alive and no picture loaded, the state TearDown restores
        // before it compares.
        m_baseline = skyglass::platform::gdi::liveObjectCount();
    }
    bool Create(CAnimatedPicture& logo) {
        // Created at 160 by 40, a size none of the test pictures has, so the size checks prove
        // that loading resizes the control.
        return logo.CreateEx(0, kClass, "", WS_CHILD | WS_VISIBLE, 23, 0, 160, 40, m_host.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(1106)));
    }
    void TearDown() override {
        // Clear comes before the count and the windows go after it, because the baseline was taken
        // with the windows present.
        m_logo.Clear();
        EXPECT_EQ(skyglass::platform::gdi::liveObjectCount(), m_baseline)
            << "drawing objects leaked";
        m_logo.DestroyWindow();
        m_host.DestroyWindow();
        ResourceTable::instance().clear();
        // System colours belong to the whole process, so the changed menu colour would otherwise
        // reach later tests.
        skyglass::platform::gdi::resetSystemColors();
    }
    void AddGif(const Bytes& gif) {
        // Held in a member so that the bytes outlast the table's entry, which TearDown removes.
        m_resource = gif;
        ResourceTable::instance().addCustom("GIF", 180, m_resource);
    }
    SIZE ControlSize() {
        RECT r{};
        m_logo.GetClientRect(&r);
        return {r.right - r.left, r.bottom - r.top};
    }

    // Declared first and so destroyed last, after the window objects that live on it.
    skyglass::platform::headless::TestDesktop m_desktop;
    CHost m_host;
    CAnimatedPicture m_logo;
    Bytes m_resource;
    std::size_t m_baseline = 0;
};

TEST_F(AnimatedPicture, TheLogoResourceIsAStillPictureDrawnOnceWithoutAThread) {
    auto logo = skyglass::resources::find(skyglass::resources::Program::Monitor,
                                          skyglass::resources::Kind::Gif, 180);
    AddGif(Bytes(reinterpret_cast<const std::uint8_t*>(logo.data()),
                 reinterpret_cast<const std::uint8_t*>(logo.data()) + logo.size()));
    std::size_t handles = skyglass::platform::openHandleCount();
    ASSERT_TRUE(m_logo.LoadFromResource(180, "GIF"));
    EXPECT_EQ(ControlSize().cx, 270);
    EXPECT_EQ(ControlSize().cy, 56);
    EXPECT_TRUE(m_logo.IsGif());
    // A still GIF counts no frames although IsGif is true, so Start has nothing to animate.
    EXPECT_EQ(m_logo.GetFrameCount(), 0u);
    EXPECT_EQ(m_logo.GetBackColor(), GetSysColor(COLOR_BTNFACE));
    Pixels before = m_logo.SnapshotSurface();
    EXPECT_EQ(before.colorAt(0, 0), kMenu) << "a prepared surface shows the menu colour";
    m_logo.Start();
    EXPECT_FALSE(m_logo.IsAnimating());
    EXPECT_EQ(skyglass::platform::openHandleCount(), handles) << "no thread was made";
    Pixels drawn = m_logo.SnapshotSurface();
    EXPECT_EQ(drawn.colorAt(0, 0), kMenu) << "transparent corner";
    int changed = 0;
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 270; ++x) changed += drawn.colorAt(x, y) != kMenu;
    // The picture has 270 * 56 = 15120 pixels; more than 2000 of them must differ from the menu
    // colour.
    EXPECT_GT(changed, 2000) << "the logo was drawn";
    // The repaint copies the surface to the control.
    UpdateWindow(m_logo.m_hWnd);
    Pixels shown = skyglass::platform::gdi::windowPixels(m_logo.m_hWnd);
    EXPECT_EQ(shown.argb, drawn.argb);
    Sleep(10000);
    EXPECT_EQ(m_logo.SnapshotSurface().argb, drawn.argb) << "drawn once, nothing moves";
}

TEST_F(AnimatedPicture, LoadFailuresReturnFalse) {
    EXPECT_FALSE(m_logo.LoadFromResource(180, "GIF")) << "no such resource";
    const Bytes cases[] = {
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'},
        {'G', 'I', 'F', '8', '9', 'a', 1, 0},  // no screen descriptor
        buildGif(2, 2, kPalette, {}),          // no image
    };
    for (const auto& data : cases) {
        HGLOBAL block = blockWith(data);
        EXPECT_FALSE(m_logo.Load(block, static_cast<DWORD>(data.size())));
        EXPECT_FALSE(m_logo.IsSurfaceReady());
        EXPECT_NE(GlobalSize(block), 0u) << "the block stays the caller's";
        GlobalFree(block);
    }
}

TEST_F(AnimatedPicture, ThreeFramesShowFor100_100And200MsThenStartAgainOnAClearedSurface) {
    Bytes gif = threeFrames();
    HGLOBAL block = blockWith(gif);
    ASSERT_TRUE(m_logo.Load(block, static_cast<DWORD>(gif.size())));
    // Freed before Start, so playing must not depend on the caller's block.
    GlobalFree(block);
    EXPECT_EQ(m_logo.GetFrameCount(), 3u);
    EXPECT_EQ(ControlSize().cx, 8);
    EXPECT_EQ(ControlSize().cy, 4);
    const COLORREF back = m_logo.GetBackColor();
    m_logo.Start();
    ASSERT_TRUE(m_logo.IsAnimating());
    // Blue lasts from 200 to 400 ms, so 350 still shows it. At 450 the second pass has drawn only
    // red on the left, and the right half has the back colour instead of the menu colour of the
    // first pass.
    struct Sample {
        DWORD at;
        int x;
        COLORREF expected;
    } samples[] = {{50, 1, kRed},   {50, 5, kMenu}, {150, 5, kGreen}, {250, 5, kBlue},
                   {350, 5, kBlue}, {450, 5, back}, {450, 1, kRed},   {550, 5, kGreen}};
    DWORD t0 = GetTickCount();
    for (const auto& s : samples) {
        // Sleeps to a moment counted from t0, so the steps do not add up errors. The times must
        // ascend, or the unsigned difference would wrap to a huge wait.
        Sleep(t0 + s.at - GetTickCount());
        EXPECT_EQ(m_logo.SnapshotSurface().colorAt(s.x, 1), s.expected)
            << "at " << s.at << " x " << s.x;
    }
    // UpdateWindow paints only when part of the window is invalid, so green on the control shows
    // that the thread asked for a repaint.
    UpdateWindow(m_logo.m_hWnd);
    EXPECT_EQ(skyglass::platform::gdi::windowPixels(m_logo.m_hWnd).colorAt(5, 1), kGreen)
        << "the thread's invalidation repaints the control";
    m_logo.Stop();
    EXPECT_FALSE(m_logo.IsAnimating());
}

TEST_F(AnimatedPicture, DisposalTwoWipesAndThreeRestoresThroughTheControl) {
    for (unsigned disposal : {2u, 3u}) {
        // Red fills the picture until 100 ms, green covers pixels 1 to 2 each way until 200, then
        // blue takes one corner. At 250 the green square has been disposed of: method 2 leaves the
        // back colour there, method 3 brings back the red. Pixel (3, 3) lies outside it and stays
        // red.
        Bytes gif =
            buildGif(6, 6, kPalette,
                     {solidFrame(0, 0, 6, 6, 0, 10, 1), solidFrame(1, 1, 2, 2, 1, 10, disposal),
                      solidFrame(5, 5, 1, 1, 2, 50)});
        HGLOBAL block = blockWith(gif);
        ASSERT_TRUE(m_logo.Load(block, static_cast<DWORD>(gif.size())));
        GlobalFree(block);
        m_logo.Start();
        Sleep(150);
        EXPECT_EQ(m_logo.SnapshotSurface().colorAt(1, 1), kGreen);
        Sleep(100);
        Pixels p = m_logo.SnapshotSurface();
        EXPECT_EQ(p.colorAt(2, 2), disposal == 2 ? m_logo.GetBackColor() : kRed) << disposal;
        EXPECT_EQ(p.colorAt(3, 3), kRed) << disposal;
        m_logo.Stop();
    }
}

TEST_F(AnimatedPicture, Version90aGoesToThePictureLoaderWhole) {
    Bytes gif = threeFrames();
    HGLOBAL block = blockWith(gif);
    ASSERT_TRUE(m_logo.Load(block, static_cast<DWORD>(gif.size())));
    EXPECT_TRUE(m_logo.IsGif());
    GlobalFree(block);
    m_logo.Clear();

    // Only the version digits change; the rest is the stream that loaded above, so the version
    // alone decides which reader gets it.
    gif[3] = '9';
    gif[4] = '0';  // "GIF90a"
    block = blockWith(gif);
    EXPECT_FALSE(m_logo.Load(block, static_cast<DWORD>(gif.size())))
        << "the picture loader reads no GIF of that version";
    EXPECT_FALSE(m_logo.IsGif()) << "not parsed as GIF";
    EXPECT_EQ(m_logo.GetFrameCount(), 0u);
    GlobalFree(block);

    // Another format through the same path: a bitmap, sized by its HIMETRIC size.
    Bytes bmp = buildBmp(7, 5, [](int, int) { return Rgb{0, 0, 255}; });
    block = blockWith(bmp);
    ASSERT_TRUE(m_logo.Load(block, static_cast<DWORD>(bmp.size())));
    GlobalFree(block);
    EXPECT_FALSE(m_logo.IsGif());
    // The size goes through units of 0.01 mm and must come back as exactly 7 by 5 pixels.
    EXPECT_EQ(ControlSize().cx, 7);
    EXPECT_EQ(ControlSize().cy, 5);
    m_logo.Start();
    EXPECT_FALSE(m_logo.IsAnimating());
    EXPECT_EQ(m_logo.SnapshotSurface().colorAt(6, 4), kBlue);
}

TEST_F(AnimatedPicture, ACommentBetweenControlAndImageStaysInItsFrame) {
    GifFrame a = solidFrame(0, 0, 2, 2, 0, 30);
    GifFrame b = solidFrame(0, 0, 2, 2, 1, 50);
    // The comment block sits between the frame's control data and its image. Taken as a frame of
    // its own, it would raise the count to 3 and could part the image from its 500 ms delay.
    b.commentAfterControl = "made by us";
    Bytes gif = buildGif(2, 2, kPalette, {a, b});
    HGLOBAL block = blockWith(gif);
    ASSERT_TRUE(m_logo.Load(block, static_cast<DWORD>(gif.size())));
    GlobalFree(block);
    ASSERT_EQ(m_logo.GetFrameCount(), 2u) << "the comment made no frame of its own";
    m_logo.Start();
    // The first frame ends at 300 ms and the second at 800, so 350 and 750 show green and 850
    // shows red.
    Sleep(350);
    EXPECT_EQ(m_logo.SnapshotSurface().colorAt(0, 0), kGreen);
    Sleep(400);  // 750: the second frame keeps its 500 ms delay
    EXPECT_EQ(m_logo.SnapshotSurface().colorAt(0, 0), kGreen);
    Sleep(100);  // 850: a new pass
    EXPECT_EQ(m_logo.SnapshotSurface().colorAt(0, 0), kRed);
}

TEST_F(AnimatedPicture, ARepaintOfTheHostStopsAndRestartsFromTheFirstFrame) {
    AddGif(threeFrames(10, 10, 10));
    m_host.m_pLogo = &m_logo;
    InvalidateRect(m_host.m_hWnd, nullptr, TRUE);
    UpdateWindow(m_host.m_hWnd);
    ASSERT_TRUE(m_logo.IsAnimating());
    Sleep(150);
    EXPECT_EQ(m_logo.SnapshotSurface().colorAt(5, 1), kGreen);
    int paints = m_host.m_nPaints;
    InvalidateRect(m_host.m_hWnd, nullptr, TRUE);
    // UpdateWindow sends the paint message at once, so the new load and start are done when it
    // returns.
    UpdateWindow(m_host.m_hWnd);
    EXPECT_EQ(m_host.m_nPaints, paints + 1);
    ASSERT_TRUE(m_logo.IsAnimating());
    Sleep(1);  // the new thread draws its first frame
    Pixels p = m_logo.SnapshotSurface();
    EXPECT_EQ(p.colorAt(1, 1), kRed) << "first frame again";
    // The menu colour marks a newly prepared surface; a further pass on the old one would show the
    // back colour here.
    EXPECT_EQ(p.colorAt(5, 1), kMenu) << "on a new surface";
    Sleep(150);
    EXPECT_EQ(m_logo.SnapshotSurface().colorAt(5, 1), kGreen);
    // Unhooked so that a later paint of the host cannot load the picture again during TearDown.
    m_host.m_pLogo = nullptr;
}

TEST_F(AnimatedPicture, DestroyingTheWindowStopsTheThreadAndKeepsThePictures) {
    Bytes gif = threeFrames();
    HGLOBAL block = blockWith(gif);
    ASSERT_TRUE(m_logo.Load(block, static_cast<DWORD>(gif.size())));
    GlobalFree(block);
    m_logo.Start();
    Sleep(150);
    // Destroying the window ends the thread but drops neither frames nor surface; that is left to
    // Clear in TearDown.
    m_logo.DestroyWindow();
    EXPECT_FALSE(m_logo.IsAnimating());
    EXPECT_EQ(m_logo.GetFrameCount(), 3u);
    EXPECT_TRUE(m_logo.IsSurfaceReady());
    ASSERT_TRUE(Create(m_logo));
}

// A control whose thread hangs in its repaint request for 10 s on the first frame.
class CStuckPicture : public CAnimatedPicture {
  protected:
    std::function<void()> MakeRepaintRequest() override {
        // The flag is shared because std::function may copy the lambda, and all copies must agree
        // on whether the first call has happened. Each new request gets its own flag.
        auto first = std::make_shared<bool>(true);
        return [first] {
            if (*first) {
                *first = false;
                // Twice as long as the 5000 ms Stop waits, so Stop is sure to give up first.
                Sleep(10000);
            }
        };
    }
};

TEST_F(AnimatedPicture, AThreadThatOutlivesStopsWaitKeepsItsSurfaceUntilItEnds) {
    CStuckPicture stuck;
    ASSERT_TRUE(Create(stuck));
    Bytes gif = threeFrames();
    HGLOBAL block = blockWith(gif);
    ASSERT_TRUE(stuck.Load(block, static_cast<DWORD>(gif.size())));
    // One loaded picture's worth of objects, the level to return to once the old thread has ended.
    std::size_t withOne = skyglass::platform::gdi::liveObjectCount();
    stuck.Start();
    // Lets the thread reach its hang, which lasts until about 10000 ms. Stop then waits from 10 to
    // 5010, and the sleep of 6000 below ends at 11010, after the thread has woken.
    Sleep(10);
    DWORD before = GetTickCount();
    stuck.Stop();
    EXPECT_EQ(GetTickCount() - before, 5000u) << "Stop waited its 5000 ms";
    EXPECT_FALSE(stuck.IsAnimating());
    EXPECT_FALSE(stuck.IsSurfaceReady()) << "the surface went with the thread";
    stuck.Start();  // nothing to show
    EXPECT_FALSE(stuck.IsAnimating());
    // The control loads again while the old thread still sleeps.
    ASSERT_TRUE(stuck.Load(block, static_cast<DWORD>(gif.size())));
    EXPECT_GT(skyglass::platform::gdi::liveObjectCount(), withOne) << "both surfaces live";
    Sleep(6000);  // the old thread wakes, sees its stop flag and ends
    EXPECT_EQ(skyglass::platform::gdi::liveObjectCount(), withOne) << "and its surface is gone";
    // This control is local to the test, so it must give up its drawing objects before TearDown
    // compares the count.
    stuck.Clear();
    stuck.DestroyWindow();
    GlobalFree(block);
}

}  // namespace
