/*
 * Plays the frames of an animation on an off-screen bitmap. For each frame Run saves the area
 * below it if needed, draws it, asks for a repaint, waits for its delay and applies its disposal.
 * The control reads the same bitmap through CopyTo, so each step takes m_lock by itself and the
 * wait holds no lock. Stopping uses m_bStop, tested between steps, together with m_hStopEvent,
 * which cuts a wait short. The frame list is not under the lock and may change only while no
 * thread runs on this state.
 */
#include "monitor/animation_state.h"

#include "monitor/gif_parser.h"
#include "platform/win32/sync.h"

namespace {

// The shortest time a frame shows.
constexpr DWORD kShortestFrameMs = 100;

}  // namespace

CAnimationState::CAnimationState() {
    // Manual-reset and unsignalled: once set it stays set until Stop resets it, so a stop that
    // comes between two waits is not lost.
    m_hStopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CAnimationState::~CAnimationState() {
    FreeSaved();
    FreeSurface();
    ReleaseFrames();
    if (m_hStopEvent) CloseHandle(m_hStopEvent);
}

// Overwrites the surface handles without freeing earlier ones, so FreeSurface must have run
// before. The members change only once the DC and bitmap both exist.
bool CAnimationState::CreateSurface(HDC reference, int cx, int cy) {
    HDC dc = CreateCompatibleDC(reference);
    if (!dc) return false;
    HBITMAP bitmap = CreateCompatibleBitmap(reference, cx, cy);
    if (!bitmap) {
        DeleteDC(dc);
        return false;
    }
    HGDIOBJ old = SelectObject(dc, toGdiObject(bitmap));
    if (!old) {
        DeleteObject(toGdiObject(bitmap));
        DeleteDC(dc);
        return false;
    }
    std::lock_guard lk(m_lock);
    m_hdcSurface = dc;
    m_hbmSurface = bitmap;
    m_hbmSurfaceOld = old;
    m_sizePicture = {cx, cy};
    m_clrBack = GetSysColor(COLOR_BTNFACE);
    RECT all{0, 0, cx, cy};
    FillRect(m_hdcSurface, &all, GetSysColorBrush(COLOR_MENU));
    return true;
}

void CAnimationState::FreeSurface() {
    std::lock_guard lk(m_lock);
    if (!m_hdcSurface) return;
    // GDI does not delete a bitmap that is selected into a DC, so the original one goes back in
    // first.
    SelectObject(m_hdcSurface, m_hbmSurfaceOld);
    DeleteObject(toGdiObject(m_hbmSurface));
    DeleteDC(m_hdcSurface);
    m_hdcSurface = nullptr;
    m_hbmSurface = nullptr;
    m_hbmSurfaceOld = nullptr;
}

void CAnimationState::FreeSaved() {
    std::lock_guard lk(m_lock);
    if (!m_hdcSaved) return;
    SelectObject(m_hdcSaved, m_hbmSavedOld);
    DeleteObject(toGdiObject(m_hbmSaved));
    DeleteDC(m_hdcSaved);
    m_hdcSaved = nullptr;
    m_hbmSaved = nullptr;
    m_hbmSavedOld = nullptr;
}

void CAnimationState::ReleaseFrames() {
    for (auto& frame : m_frames)
        if (frame.pPicture) frame.pPicture->Release();
    m_frames.clear();
}

bool CAnimationState::RenderPicture(IPicture* picture, int x, int y, int cx, int cy) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    std::lock_guard lk(m_lock);
    // False here also keeps Run from asking for a repaint when nothing was drawn.
    if (!m_hdcSurface) return false;
    // The whole picture; HIMETRIC runs upwards, hence the negative height.
    return SUCCEEDED(picture->Render(m_hdcSurface, x, y, cx, cy, 0, h, w, -h, nullptr));
}

// Takes no lock itself: the callers already hold m_lock, and locking a std::mutex twice on one
// thread is undefined.
void CAnimationState::Fill(const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(m_hdcSurface, &rect, brush);
    DeleteObject(toGdiObject(brush));
}

void CAnimationState::SaveArea(const AnimFrame& frame) {
    // A new saved area each time; one left from before is freed first.
    if (m_hdcSaved) {
        SelectObject(m_hdcSaved, m_hbmSavedOld);
        DeleteObject(toGdiObject(m_hbmSaved));
        DeleteDC(m_hdcSaved);
        m_hdcSaved = nullptr;
        m_hbmSaved = nullptr;
    }
    // Made from the surface's DC, so the copy has the surface's colour format. If this fails,
    // m_hdcSaved stays null and ApplyDisposal leaves the surface as it is.
    HDC dc = CreateCompatibleDC(m_hdcSurface);
    HBITMAP bitmap =
        dc ? CreateCompatibleBitmap(m_hdcSurface, frame.size.cx, frame.size.cy) : nullptr;
    if (!bitmap) {
        if (dc) DeleteDC(dc);
        return;
    }
    m_hbmSavedOld = SelectObject(dc, toGdiObject(bitmap));
    m_hdcSaved = dc;
    m_hbmSaved = bitmap;
    BitBlt(m_hdcSaved, 0, 0, frame.size.cx, frame.size.cy, m_hdcSurface, frame.offset.x,
           frame.offset.y, SRCCOPY);
}

void CAnimationState::ApplyDisposal(const AnimFrame& frame) {
    std::lock_guard lk(m_lock);
    if (!m_hdcSurface) return;
    if (frame.nDisposal == 2) {
        // The right and bottom edges are exclusive: a frame of 20 by 10 at 5, 8 fills from 5, 8 up
        // to but not including 25, 18.
        Fill({frame.offset.x, frame.offset.y, frame.offset.x + frame.size.cx,
              frame.offset.y + frame.size.cy},
             m_clrBack);
    } else if (frame.nDisposal == 3 && m_hdcSaved) {
        BitBlt(m_hdcSurface, frame.offset.x, frame.offset.y, frame.size.cx, frame.size.cy,
               m_hdcSaved, 0, 0, SRCCOPY);
        SelectObject(m_hdcSaved, m_hbmSavedOld);
        DeleteObject(toGdiObject(m_hbmSaved));
        DeleteDC(m_hdcSaved);
        m_hdcSaved = nullptr;
        m_hbmSaved = nullptr;
        m_hbmSavedOld = nullptr;
    }
}

void CAnimationState::CopyTo(HDC dest) {
    std::lock_guard lk(m_lock);
    if (!m_hdcSurface) return;
    BitBlt(dest, 0, 0, m_sizePicture.cx, m_sizePicture.cy, m_hdcSurface, 0, 0, SRCCOPY);
}

DWORD CAnimationState::Run() {
    if (m_frames.empty()) return 0;
    if (m_nFrame >= m_frames.size()) m_nFrame = 0;
    // A run stopped at one of the breaks below left its frame on the surface undisposed, with
    // m_nFrame still pointing at it. The disposal is made up here before that frame is drawn
    // again.
    ApplyDisposal(m_frames[m_nFrame]);
    while (!m_bStop) {
        const AnimFrame& frame = m_frames[m_nFrame];
        if (frame.pPicture) {
            if (frame.nDisposal == 3) {
                std::lock_guard lk(m_lock);
                if (m_hdcSurface) SaveArea(frame);
            }
            if (RenderPicture(frame.pPicture, frame.offset.x, frame.offset.y, frame.size.cx,
                              frame.size.cy) &&
                m_invalidate)
                m_invalidate();
            if (m_bStop) break;
            // Delays under 5 hundredths show for 100 ms. A frame without a graphic control
            // block has no delay at all: it takes that shortest one too (ten times its
            // marker would wrap to 4294967286 ms and freeze the animation for 49 days).
            const bool shortest = frame.nDelay < 5 || frame.nDelay == CGifParser::kNoDelay;
            // Hundredths of a second become milliseconds: a delay of 12 waits 120 ms, a delay of 4
            // waits 100 ms.
            DWORD wait = shortest ? kShortestFrameMs : static_cast<DWORD>(10u * frame.nDelay);
            WaitForSingleObject(m_hStopEvent, wait);
            if (m_bStop) break;
            ApplyDisposal(frame);
        }
        if (++m_nFrame >= m_frames.size()) {
            // Each round starts on a cleared surface. No repaint is asked for here; the next
            // request follows the next drawn frame.
            m_nFrame = 0;
            std::lock_guard lk(m_lock);
            if (m_hdcSurface) Fill({0, 0, m_sizePicture.cx, m_sizePicture.cy}, m_clrBack);
        }
    }
    return 0;
}

DWORD CAnimationState::ThreadProc(LPVOID parameter) {
    // Deletes the heap copy when Run returns, which drops the thread's reference. If the control
    // has already let go of this state, that also destroys it.
    std::unique_ptr<std::shared_ptr<CAnimationState>> state(
        static_cast<std::shared_ptr<CAnimationState>*>(parameter));
    return (*state)->Run();
}
