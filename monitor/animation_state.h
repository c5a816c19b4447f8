#pragma once
// What the logo control's animation thread shares with the control: the off-screen
// drawing surface, the area saved for disposal method 3, the frames, the background
// colour, the frame index, the stop flag and event, and the one lock for every use of
// the surface.
//
// Contract: the control and its thread each hold a reference (std::shared_ptr), so the
// state lives until both are done with it. Every drawing step on the surface and every
// copy from it takes m_lock for that step only; m_invalidate runs outside the lock. A
// thread that did not end in time keeps its state to itself: the control takes a new
// one (see docs/drawing.md).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/pictures.h"
#include "platform/win32/win32_types.h"

// One image of an animated GIF.
struct AnimFrame {
    IPicture* pPicture = nullptr;  // owned: released with the frame list
    SIZE size{0, 0};
    POINT offset{0, 0};
    DWORD nDelay = 0;     // hundredths of a second; 0xFFFFFFFF without a control block (shows
                          // for the shortest time, as a delay under 5 does)
    DWORD nDisposal = 0;  // 0 to 7
};

class CAnimationState {
  public:
    CAnimationState();
    ~CAnimationState();
    CAnimationState(const CAnimationState&) = delete;
    CAnimationState& operator=(const CAnimationState&) = delete;

    // Makes the surface: a memory DC compatible with `reference` holding a cx by cy
    // bitmap filled with the menu colour; m_clrBack becomes the button face. False (with
    // nothing left over) on failure.
    bool CreateSurface(HDC reference, int cx, int cy);
    void FreeSurface();
    void FreeSaved();
    void ReleaseFrames();

    // Draws a whole picture onto the surface at x, y with cx by cy pixels (under the lock).
    bool RenderPicture(IPicture* picture, int x, int y, int cx, int cy);
    // Method 2 fills the frame's rectangle with m_clrBack; method 3 puts back the area
    // saved under it (then frees it); others leave the surface (under the lock).
    void ApplyDisposal(const AnimFrame& frame);
    // Copies m_sizePicture of the surface to `dest` at 0,0 (under the lock).
    void CopyTo(HDC dest);
    bool HasSurface() const { return m_hdcSurface != nullptr; }

    // The animation thread's body; returns when m_bStop is set.
    DWORD Run();
    // Thread entry: `parameter` is a new std::shared_ptr<CAnimationState>, which the
    // thread takes over.
    static DWORD ThreadProc(LPVOID parameter);

    std::mutex m_lock;
    HDC m_hdcSurface = nullptr;
    HBITMAP m_hbmSurface = nullptr;
    HGDIOBJ m_hbmSurfaceOld = nullptr;
    HDC m_hdcSaved = nullptr;
    HBITMAP m_hbmSaved = nullptr;
    HGDIOBJ m_hbmSavedOld = nullptr;
    SIZE m_sizePicture{0, 0};
    COLORREF m_clrBack = RGB(255, 255, 255);
    DWORD m_nFrame = 0;
    std::atomic<bool> m_bStop{false};
    HANDLE m_hStopEvent = nullptr;
    std::vector<AnimFrame> m_frames;
    // Asks for a repaint of the control; set before the thread starts.
    std::function<void()> m_invalidate;

  private:
    void SaveArea(const AnimFrame& frame);        // m_lock held
    void Fill(const RECT& rect, COLORREF color);  // m_lock held
};
