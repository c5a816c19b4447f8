/*
 * Loads a picture block as one still IPicture or as a list of frames, prepares an off-screen
 * surface of its size and shows that surface in a static control. Load picks the path from the GIF
 * signature and a counting pass over the images. Start then draws the still once or starts the
 * worker thread, and OnPaint only copies what has been drawn. Surface, frames and stop signals
 * live in a CAnimationState that the thread also holds. Start does nothing until Load has prepared
 * the surface, and Clear parts from the thread before it frees anything.
 */
#include "monitor/animated_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/global_memory.h"
#include "platform/win32/sync.h"

namespace {
constexpr DWORD kStopWaitMs = 5000;
}

// Set here and only ever replaced by another new state in Stop, so the other methods use m_pShared
// without a null test.
CAnimatedPicture::CAnimatedPicture() : m_pShared(std::make_shared<CAnimationState>()) {}

CAnimatedPicture::~CAnimatedPicture() {
    Clear();
    // The stop event goes with the shared state, when the last holder lets go of it.
}

const MessageMap* CAnimatedPicture::GetMessageMap() const {
    static const MessageMap map{CStatic::GetMessageMap(),
                                {
                                    msgmap::onPaint(&CAnimatedPicture::OnPaint),
                                    msgmap::onDestroy(&CAnimatedPicture::OnDestroy),
                                }};
    return &map;
}

BOOL CAnimatedPicture::LoadFromResource(UINT nId, LPCSTR lpszType) {
    LPCSTR name = MAKEINTRESOURCE(static_cast<WORD>(nId));
    HINSTANCE module = AfxFindResourceHandle(name, lpszType);
    HRSRC resource = FindResourceA(module, name, lpszType);
    if (!resource) return FALSE;
    HGLOBAL loaded = LoadResource(module, resource);
    DWORD size = SizeofResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return FALSE;
    // Load works with GlobalLock, GlobalSize and a stream over the handle, which need a real
    // moveable global block. Resource memory is not one, so the bytes are copied.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return FALSE;
    void* copy = GlobalLock(block);
    if (!copy) {
        GlobalFree(block);
        return FALSE;
    }
    std::memcpy(copy, bytes, size);
    GlobalUnlock(block);
    BOOL result = Load(block, size);
    GlobalFree(block);
    return result;
}

// The stream is made with FALSE, so releasing it leaves hGlobal to the caller. On failure m_pStill
// is null again, which Start and Clear rely on.
bool CAnimatedPicture::LoadStill(HGLOBAL hGlobal, DWORD nSize) {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(hGlobal, FALSE, &stream))) return false;
    HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(nSize), FALSE, IID_IPicture,
                                reinterpret_cast<LPVOID*>(&m_pStill));
    stream->Release();
    if (FAILED(hr) || !m_pStill) {
        m_pStill = nullptr;
        return false;
    }
    return true;
}

BOOL CAnimatedPicture::Load(HGLOBAL hGlobal, DWORD nSize) {
    Clear();
    m_pData = static_cast<const BYTE*>(GlobalLock(hGlobal));
    if (!m_pData) return FALSE;
    // Never parse past the block, whatever count the caller gave.
    m_nDataLen = std::min<DWORD>(nSize, static_cast<DWORD>(GlobalSize(hGlobal)));
    // m_pData is valid only while the block is locked, so both end together. Each way out after
    // this point calls it, and the still paths do so before a stream is opened on the block.
    auto unlock = [&] {
        GlobalUnlock(hGlobal);
        m_pData = nullptr;
    };

    if (!IsGifSignature(m_pData, m_nDataLen)) {
        unlock();
        if (!LoadStill(hGlobal, m_nDataLen)) return FALSE;
        OLE_XSIZE_HIMETRIC hmWidth = 0;
        OLE_YSIZE_HIMETRIC hmHeight = 0;
        m_pStill->get_Width(&hmWidth);
        m_pStill->get_Height(&hmHeight);
        HDC dc = ::GetDC(m_hWnd);
        HDC measure = dc ? dc : CreateCompatibleDC(nullptr);
        // HIMETRIC units are hundredths of a millimetre, 2540 to the inch: a width of 1270 at 96
        // dots per inch becomes 48 pixels.
        int width = MulDiv(hmWidth, GetDeviceCaps(measure, LOGPIXELSX), kHimetricPerInch);
        int height = MulDiv(hmHeight, GetDeviceCaps(measure, LOGPIXELSY), kHimetricPerInch);
        if (dc)
            ::ReleaseDC(m_hWnd, dc);
        else
            DeleteDC(measure);
        return PrepareSurface(width, height);
    }

    m_bGif = true;
    if (m_nDataLen < kHeaderLength) {  // no screen descriptor: no images either
        unlock();
        return FALSE;
    }
    // The screen size is stored low byte first: bytes 0x40 0x01 give 0x0140, a width of 320.
    m_sizePicture = {static_cast<LONG>(m_pData[6] | (m_pData[7] << 8)),
                     static_cast<LONG>(m_pData[8] | (m_pData[9] << 8))};
    m_nColorTableLen = ColorTableLength(m_pData[10]);

    // This pass only counts images, to tell a still from an animation. It moves the parse
    // position, so a second rewind is needed before the frames are extracted.
    RewindToFirstBlock();
    int images = 0;
    while (SkipGraphicGroup()) ++images;

    if (images == 0) {
        unlock();
        return FALSE;
    }
    // The whole block is loaded as one picture, but the surface takes the GIF's screen size and
    // Start stretches the picture to it.
    if (images == 1) {
        DWORD length = m_nDataLen;
        unlock();
        if (!LoadStill(hGlobal, length)) return FALSE;
        return PrepareSurface(m_sizePicture.cx, m_sizePicture.cy);
    }

    RewindToFirstBlock();
    GifFrameInfo info;
    while (HGLOBAL frameBlock = ExtractNextFrame(&info)) {
        IStream* stream = nullptr;
        // With TRUE the stream owns frameBlock and frees it on its last release. Only when no
        // stream was made must the block be freed here.
        if (FAILED(CreateStreamOnHGlobal(frameBlock, TRUE, &stream))) {
            GlobalFree(frameBlock);
            continue;
        }
        IPicture* picture = nullptr;
        HRESULT hr = OleLoadPicture(stream, static_cast<LONG>(info.nBytes), FALSE, IID_IPicture,
                                    reinterpret_cast<LPVOID*>(&picture));
        stream->Release();
        if (FAILED(hr) || !picture) continue;  // this frame is left out
        AnimFrame frame;
        frame.pPicture = picture;
        frame.size = info.size;
        frame.offset = info.offset;
        frame.nDelay = info.nDelay;
        frame.nDisposal = info.nDisposal;
        // No lock is needed, because Clear has already parted from any running thread. The
        // picture's reference passes to the list and is given back by ReleaseFrames.
        m_pShared->m_frames.push_back(frame);
    }
    unlock();
    if (m_pShared->m_frames.empty()) return FALSE;
    return PrepareSurface(m_sizePicture.cx, m_sizePicture.cy);
}

BOOL CAnimatedPicture::PrepareSurface(int cx, int cy) {
    SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return FALSE;
    bool made = m_pShared->CreateSurface(dc, cx, cy);
    ::ReleaseDC(m_hWnd, dc);
    if (!made) return FALSE;
    m_sizePicture = {cx, cy};
    // Set last, so that a failure above leaves Start with nothing to do.
    m_bSurfaceReady = true;
    return TRUE;
}

void CAnimatedPicture::Start() {
    if (!m_bSurfaceReady) return;
    if (m_bGif && m_pShared->m_frames.size() >= 2) {
        if (m_hThread) return;  // one animation thread per control
        m_pShared->m_invalidate = MakeRepaintRequest();
        // The thread gets its own reference through a heap copy, which ThreadProc deletes. If no
        // thread was made, nobody else would delete it, hence the delete below.
        auto* parameter = new std::shared_ptr<CAnimationState>(m_pShared);
        HANDLE thread = CreateThread(nullptr, 0, &CAnimationState::ThreadProc, parameter,
                                     CREATE_SUSPENDED, nullptr);
        if (!thread) {
            delete parameter;
            return;
        }
        m_hThread = thread;
        ResumeThread(m_hThread);
    } else if (m_pStill) {
        if (m_pShared->RenderPicture(m_pStill, 0, 0, m_sizePicture.cx, m_sizePicture.cy))
            Invalidate(FALSE);
    }
}

void CAnimatedPicture::Stop() {
    // The flag is set before the event because Run tests the flag as soon as its wait returns.
    m_pShared->m_bStop = true;
    SetEvent(m_pShared->m_hStopEvent);
    if (m_hThread) {
        if (WaitForSingleObject(m_hThread, kStopWaitMs) != WAIT_OBJECT_0) {
            // The thread did not end: it keeps the surface and frames it draws with (its
            // stop flag stays set, so it ends at its next look) and the control goes on
            // with a new, empty state.
            m_pShared = std::make_shared<CAnimationState>();
            m_bSurfaceReady = false;
        }
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    // The event is manual-reset: left signalled, it would end every frame's wait at once after the
    // next Start. If the state was replaced above, this touches the new one only, and the old
    // thread still sees its stop flag.
    ResetEvent(m_pShared->m_hStopEvent);
    m_pShared->m_bStop = false;
}

void CAnimatedPicture::Clear() {
    // Must come first: ReleaseFrames takes no lock, so no thread may still be using the frames of
    // the state that is emptied below.
    Stop();
    if (m_pStill) {
        m_pStill->Release();
        m_pStill = nullptr;
    }
    m_pShared->ReleaseFrames();
    m_pShared->FreeSaved();
    m_pShared->FreeSurface();
    m_pData = nullptr;
    m_bSurfaceReady = false;
    m_pShared->m_bStop = false;
    m_pShared->m_nFrame = 0;
    m_nDataLen = 0;
    m_nParsePos = 0;
    m_nColorTableLen = 0;
    m_bGif = false;
    m_pShared->m_clrBack = RGB(255, 255, 255);
}

std::function<void()> CAnimatedPicture::MakeRepaintRequest() {
    HWND hwnd = m_hWnd;
    return [hwnd] { ::InvalidateRect(hwnd, nullptr, FALSE); };
}

void CAnimatedPicture::OnPaint() {
    // Constructing the paint DC validates the window even when there is no surface to copy;
    // without it Windows would go on sending WM_PAINT.
    CPaintDC dc(this);
    m_pShared->CopyTo(dc.m_hDC);
}

void CAnimatedPicture::OnDestroy() {
    Stop();
    CStatic::OnDestroy();
}

skyglass::platform::gdi::Pixels CAnimatedPicture::SnapshotSurface() {
    std::lock_guard lk(m_pShared->m_lock);
    return skyglass::platform::gdi::dcPixels(m_pShared->m_hdcSurface);
}
