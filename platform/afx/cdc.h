#pragma once
// Device context objects of the framework over the drawing layer's HDC functions
// (platform/gdi). A CPaintDC brackets painting of a window (BeginPaint / EndPaint); a
// CClientDC draws on a window's surface outside WM_PAINT.
//
// Text attributes (colour, background colour and mode) are kept per HDC by the layer, so
// that a WM_CTLCOLOR* handler can set them on the control's DC through a temporary CDC
// (CDC::FromHandle) and the control reads them when it paints (textAttributes()).

#include "platform/gdi/gdi.h"
#include "platform/win32/win32_types.h"
#include "platform/windowing/geometry.h"
#include "platform/windowing/text_attributes.h"
#include "platform/windowing/window_functions.h"

class CWnd;

// nCtlColor of OnCtlColor.
inline constexpr UINT CTLCOLOR_MSGBOX = 0;
inline constexpr UINT CTLCOLOR_EDIT = 1;
inline constexpr UINT CTLCOLOR_LISTBOX = 2;
inline constexpr UINT CTLCOLOR_BTN = 3;
inline constexpr UINT CTLCOLOR_DLG = 4;
inline constexpr UINT CTLCOLOR_SCROLLBAR = 5;
inline constexpr UINT CTLCOLOR_STATIC = 6;

namespace skyglass::platform {
// Forgets the DC's text attributes and its temporary CDC (the DC is gone).
void forgetTextAttributes(HDC hdc);
}  // namespace skyglass::platform

class CDC {
  public:
    HDC m_hDC = nullptr;

    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A CDC standing for `hdc`, valid until the current message has been handled.
    static CDC* FromHandle(HDC hdc);
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC hdc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* other);
    BOOL DeleteDC();

    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    HGDIOBJ SelectObject(HBITMAP bitmap) { return ::SelectObject(m_hDC, toGdiObject(bitmap)); }
    HGDIOBJ SelectObject(HBRUSH brush) { return ::SelectObject(m_hDC, toGdiObject(brush)); }
    BOOL BitBlt(int x, int y, int cx, int cy, CDC* src, int xSrc, int ySrc, DWORD rop);
    void FillRect(LPCRECT rect, HBRUSH brush) { ::FillRect(m_hDC, rect, brush); }
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
};

// Painting of a window's WM_PAINT: BeginPaint in the constructor, EndPaint in the
// destructor (which validates the window).
class CPaintDC : public CDC {
  public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

  protected:
    HWND m_hWnd;
};

// A DC on a window's client area outside painting (GetDC / ReleaseDC).
class CClientDC : public CDC {
  public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

  protected:
    HWND m_hWnd;
};
