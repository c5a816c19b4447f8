/*
 * Wraps device context handles in objects and ties the end of their use to the removal of state
 * kept per handle. The destructors and DeleteDC go through forgetTextAttributes, which drops the
 * text attributes and this thread's temporary object, so that a handle value used again later does
 * not inherit them.
 */
#include "platform/afx/cdc.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/afx/cwnd.h"

namespace {

// Temporary CDC objects of FromHandle, one per DC and thread, kept until the DC goes.
// At the thread's end the objects left are let go of their DCs first: a CDC's destructor
// would otherwise erase itself from the map being destroyed.
struct TemporaryDcs : std::map<HDC, std::unique_ptr<CDC>> {
    ~TemporaryDcs() {
        for (auto& entry : *this)
            if (entry.second) entry.second->m_hDC = nullptr;
    }
};
thread_local TemporaryDcs t_temporary;

}  // namespace

namespace skyglass::platform {

void forgetTextAttributes(HDC hdc) {
    dropTextAttributes(hdc);
    auto it = t_temporary.find(hdc);
    if (it != t_temporary.end()) {
        // Cleared before the erase: with the handle still set, the destructor would call back into
        // this function and erase the same entry again.
        it->second->m_hDC = nullptr;
        t_temporary.erase(it);
    }
}

}  // namespace skyglass::platform

// Does not delete the DC itself; one made by CreateCompatibleDC needs DeleteDC.
CDC::~CDC() {
    if (m_hDC) skyglass::platform::forgetTextAttributes(m_hDC);
}

CDC* CDC::FromHandle(HDC hdc) {
    if (!hdc) return nullptr;
    // Indexing adds an empty slot for a new handle, filled below; later calls return the same
    // object.
    auto& slot = t_temporary[hdc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        slot->m_hDC = hdc;
    }
    return slot.get();
}

BOOL CDC::Attach(HDC hdc) {
    if (m_hDC || !hdc) return FALSE;
    m_hDC = hdc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* other) {
    // Without a source DC the new memory DC matches the screen.
    m_hDC = ::CreateCompatibleDC(other ? other->m_hDC : nullptr);
    return m_hDC ? TRUE : FALSE;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    HDC h = Detach();
    skyglass::platform::forgetTextAttributes(h);
    return ::DeleteDC(h);
}

BOOL CDC::BitBlt(int x, int y, int cx, int cy, CDC* src, int xSrc, int ySrc, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, cx, cy, src ? src->m_hDC : nullptr, xSrc, ySrc, rop);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, rect, brush);
    ::DeleteObject(toGdiObject(brush));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    // RECT holds edges, and FillRect leaves out the right and bottom ones: x 10 with cx 5 fills
    // columns 10 to 14.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() {
    // Detached first so that the base destructor, which runs after this body, finds no handle and
    // leaves the ended DC alone.
    HDC h = Detach();
    skyglass::platform::forgetTextAttributes(h);
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) {
    m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC() {
    HDC h = Detach();
    skyglass::platform::forgetTextAttributes(h);
    ::ReleaseDC(m_hWnd, h);
}
