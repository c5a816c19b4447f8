#pragma once
// CAnimatedPicture: a static control showing a picture from the program's resources. A
// GIF of two or more images is cut into one stand-alone GIF per image and animated by a
// worker thread with the GIF's delays and disposal methods; one image, or any other
// format the picture loader reads, is drawn once.
//
// Contract:
// - LoadFromResource(id, type) / Load(block, bytes): true when the picture was loaded and
//   the drawing surface prepared (the control is resized to the picture). Every load
//   starts from Clear. Load leaves the block the caller's.
// - Start shows what was loaded: starts the animation thread or draws the still picture.
// - Stop ends the thread (waiting up to 5000 ms); Clear stops and releases everything.
// - OnPaint copies the surface to the control; the surface and the frames are shared
//   with the thread under one lock (CAnimationState).

#include <functional>
#include <memory>

#include "monitor/animation_state.h"
#include "monitor/gif_parser.h"
#include "platform/afx/afx.h"
#include "platform/afx/cstatic.h"

class CAnimatedPicture : public CStatic, protected CGifParser {
  public:
    CAnimatedPicture();
    ~CAnimatedPicture() override;

    BOOL LoadFromResource(UINT nId, LPCSTR lpszType);
    BOOL Load(HGLOBAL hGlobal, DWORD nSize);
    void Start();
    void Stop();
    void Clear();

    // State the hosts and tests look at.
    SIZE GetPictureSize() const { return m_sizePicture; }
    bool IsGif() const { return m_bGif; }
    bool IsSurfaceReady() const { return m_bSurfaceReady; }
    bool IsAnimating() const { return m_hThread != nullptr; }
    std::size_t GetFrameCount() const { return m_pShared->m_frames.size(); }
    COLORREF GetBackColor() const { return m_pShared->m_clrBack; }
    // A copy of the drawing surface's pixels, taken under the lock.
    skyglass::platform::gdi::Pixels SnapshotSurface();

    const MessageMap* GetMessageMap() const override;

  protected:
    BOOL PrepareSurface(int cx, int cy);
    // Loads the data from m_pData as one still picture into m_pStill.
    bool LoadStill(HGLOBAL hGlobal, DWORD nSize);
    void OnPaint();
    void OnDestroy();
    // What the animation thread calls to have the control repainted (it must not touch
    // the control object: the thread may outlive it).
    virtual std::function<void()> MakeRepaintRequest();

    using CGifParser::m_sizePicture;
    bool m_bGif = false;
    bool m_bSurfaceReady = false;
    HANDLE m_hThread = nullptr;
    IPicture* m_pStill = nullptr;
    // Surface, saved area, frames, background, frame index, stop flag and event, lock:
    // shared with the animation thread.
    std::shared_ptr<CAnimationState> m_pShared;
};
