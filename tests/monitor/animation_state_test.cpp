#include "monitor/animation_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "monitor/gif_parser.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/clock.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/sync.h"
#include "tests/platform/gdi/image_builders.h"

using namespace skyglass::testing;
using skyglass::platform::ScopedTestClock;
using skyglass::platform::gdi::Pixels;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
const std::vector<Rgb> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

IPicture* pictureOf(HGLOBAL block, DWORD size) {
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) return nullptr;
    IPicture* picture = nullptr;
    OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                   reinterpret_cast<void**>(&picture));
    stream->Release();
    return picture;
}

// The animation engine on its own: frames cut from a GIF, a surface, a thread.
class AnimationEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        m_baseline = skyglass::platform::gdi::liveObjectCount();
        // Take part in the test clock before starting a suspended thread: a creator that
        // has not waited yet is not counted, and the clock would call the new thread's
        // wait for ResumeThread a deadlock.
        Sleep(0);
    }

    void Prepare(const Bytes& gif) {
        m_gif = gif;
        CGifParser p;
        p.m_pData = m_gif.data();
        p.m_nDataLen = static_cast<DWORD>(m_gif.size());
        p.m_nColorTableLen = CGifParser::ColorTableLength(m_gif[10]);
        p.m_sizePicture = {m_gif[6] | (m_gif[7] << 8), m_gif[8] | (m_gif[9] << 8)};
        p.RewindToFirstBlock();
        GifFrameInfo info;
        while (HGLOBAL block = p.ExtractNextFrame(&info)) {
            AnimFrame f;
            f.pPicture = pictureOf(block, info.nBytes);
            ASSERT_NE(f.pPicture, nullptr);
            f.size = info.size;
            f.offset = info.offset;
            f.nDelay = info.nDelay;
            f.nDisposal = info.nDisposal;
            m_state->m_frames.push_back(f);
        }
        ASSERT_TRUE(m_state->CreateSurface(nullptr, p.m_sizePicture.cx, p.m_sizePicture.cy));
        m_state->m_invalidate = [this] { m_shown.push_back(GetTickCount()); };
    }

    void StartThread() {
        m_thread =
            CreateThread(nullptr, 0, &CAnimationState::ThreadProc,
                         new std::shared_ptr<CAnimationState>(m_state), CREATE_SUSPENDED, nullptr);
        ASSERT_NE(m_thread, nullptr);
        ResumeThread(m_thread);
    }

    DWORD StopThread() {
        m_state->m_bStop = true;
        SetEvent(m_state->m_hStopEvent);
        DWORD result = WaitForSingleObject(m_thread, 5000);
        CloseHandle(m_thread);
        m_thread = nullptr;
        return result;
    }

    Pixels Surface() {
        std::lock_guard lk(m_state->m_lock);
        return skyglass::platform::gdi::dcPixels(m_state->m_hdcSurface);
    }

    void TearDown() override {
        if (m_thread) StopThread();
        m_state.reset();
        EXPECT_EQ(skyglass::platform::gdi::liveObjectCount(), m_baseline);
    }

    ScopedTestClock m_clock;
    std::shared_ptr<CAnimationState> m_state = std::make_shared<CAnimationState>();
    HANDLE m_thread = nullptr;
    Bytes m_gif;
    std::vector<DWORD> m_shown;
    std::size_t m_baseline = 0;
};

TEST_F(AnimationEngine, DelaysZeroFourAndTwentyShowFor100_100And200MsThenTheSurfaceIsCleared) {
    // Frame 0 covers the left half, frames 1 and 2 the right half.
    GifFrame a = solidFrame(0, 0, 4, 4, 0, 0, 0);
    GifFrame b = solidFrame(4, 0, 4, 4, 1, 4, 0);
    GifFrame c = solidFrame(4, 0, 4, 4, 2, 20, 0);
    Prepare(buildGif(8, 4, kPalette, {a, b, c}));
    const COLORREF back = m_state->m_clrBack;
    DWORD t0 = GetTickCount();
    StartThread();
    Sleep(50);
    EXPECT_EQ(Surface().colorAt(1, 1), kRed);
    Sleep(100);  // 150
    EXPECT_EQ(Surface().colorAt(5, 1), kGreen);
    Sleep(100);  // 250
    EXPECT_EQ(Surface().colorAt(5, 1), kBlue);
    Sleep(100);  // 350: the third frame stays 200 ms
    EXPECT_EQ(Surface().colorAt(5, 1), kBlue);
    Sleep(100);  // 450: a new pass, on a cleared surface
    Pixels p = Surface();
    EXPECT_EQ(p.colorAt(1, 1), kRed);
    EXPECT_EQ(p.colorAt(5, 1), back);
    ASSERT_GE(m_shown.size(), 4u);
    EXPECT_EQ(m_shown[0] - t0, 0u);
    EXPECT_EQ(m_shown[1] - t0, 100u);
    EXPECT_EQ(m_shown[2] - t0, 200u);
    EXPECT_EQ(m_shown[3] - t0, 400u);
}

TEST_F(AnimationEngine, DisposalTwoWipesToTheBackgroundAndThreeRestores) {
    for (unsigned disposal : {2u, 3u}) {
        m_state = std::make_shared<CAnimationState>();
        m_shown.clear();
        // A red screen, then a green square over part of it, then a tiny blue frame elsewhere.
        GifFrame a = solidFrame(0, 0, 6, 6, 0, 10, 1);
        GifFrame b = solidFrame(1, 1, 2, 2, 1, 10, disposal);
        GifFrame c = solidFrame(5, 5, 1, 1, 2, 50, 0);
        Prepare(buildGif(6, 6, kPalette, {a, b, c}));
        StartThread();
        Sleep(150);
        EXPECT_EQ(Surface().colorAt(1, 1), kGreen) << disposal;
        Sleep(100);  // 250: the second frame's delay is over
        Pixels p = Surface();
        EXPECT_EQ(p.colorAt(1, 1), disposal == 2 ? m_state->m_clrBack : kRed) << disposal;
        EXPECT_EQ(p.colorAt(2, 2), disposal == 2 ? m_state->m_clrBack : kRed) << disposal;
        EXPECT_EQ(p.colorAt(3, 3), kRed) << disposal;
        EXPECT_EQ(p.colorAt(5, 5), kBlue) << disposal;
        EXPECT_EQ(StopThread(), WAIT_OBJECT_0);
    }
}

TEST_F(AnimationEngine, StopEndsALongDelayAtOnce) {
    GifFrame a = solidFrame(0, 0, 2, 2, 0, 60000, 0);
    GifFrame b = solidFrame(0, 0, 2, 2, 1, 60000, 0);
    Prepare(buildGif(2, 2, kPalette, {a, b}));
    StartThread();
    Sleep(10);
    DWORD before = GetTickCount();
    EXPECT_EQ(StopThread(), WAIT_OBJECT_0);
    EXPECT_EQ(GetTickCount(), before);
    EXPECT_EQ(Surface().colorAt(0, 0), kRed);
}

TEST_F(AnimationEngine, FramesWithoutAControlBlockShowForTheShortestDelay) {
    // No graphic control block: no delay at all. Ten times its marker would wrap to
    // 4294967286 ms and freeze the logo for 49 days; such a frame shows 100 ms, as a
    // delay of 0 does. The last frame has a block of its own, so both kinds meet.
    GifFrame a = solidFrame(0, 0, 2, 2, 0, 0, 0);
    a.control = false;
    GifFrame b = solidFrame(0, 0, 2, 2, 1, 0, 0);
    b.control = false;
    GifFrame c = solidFrame(0, 0, 2, 2, 2, 30, 0);
    Prepare(buildGif(2, 2, kPalette, {a, b, c}));
    ASSERT_EQ(m_state->m_frames[0].nDelay, CGifParser::kNoDelay);
    ASSERT_EQ(m_state->m_frames[1].nDelay, CGifParser::kNoDelay);
    const DWORD t0 = GetTickCount();
    StartThread();
    Sleep(50);
    EXPECT_EQ(Surface().colorAt(0, 0), kRed);
    Sleep(100);  // 150
    EXPECT_EQ(Surface().colorAt(0, 0), kGreen);
    Sleep(100);  // 250
    EXPECT_EQ(Surface().colorAt(0, 0), kBlue);
    Sleep(300);  // 550: the next pass began at 500
    EXPECT_EQ(Surface().colorAt(0, 0), kRed);
    ASSERT_GE(m_shown.size(), 4u);
    EXPECT_EQ(m_shown[1] - t0, 100u);
    EXPECT_EQ(m_shown[2] - t0, 200u);
    EXPECT_EQ(m_shown[3] - t0, 500u);
}

TEST_F(AnimationEngine, PaintingCopiesTheSurfaceWhileTheThreadDraws) {
    GifFrame a = solidFrame(0, 0, 3, 3, 0, 5, 0);
    GifFrame b = solidFrame(0, 0, 3, 3, 1, 5, 2);
    Prepare(buildGif(3, 3, kPalette, {a, b}));
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 3, 3);
    HGDIOBJ old = SelectObject(screen, toGdiObject(bm));
    StartThread();
    int seen[2] = {0, 0};
    for (int i = 0; i < 200; ++i) {
        m_state->CopyTo(screen);
        COLORREF c = skyglass::platform::gdi::bitmapPixels(bm).colorAt(1, 1);
        if (c == kRed) ++seen[0];
        if (c == kGreen) ++seen[1];
        Sleep(7);
    }
    EXPECT_GT(seen[0], 10);
    EXPECT_GT(seen[1], 10);
    StopThread();
    SelectObject(screen, old);
    DeleteObject(toGdiObject(bm));
    DeleteDC(screen);
}

}  // namespace
