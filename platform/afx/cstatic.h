#pragma once
// CStatic: the framework's class of the control whose window procedure and
// state live in platform/controls/static_control.h; it only sends messages to its window,
// so an attached program object and a stand-in behave the same.

#include "platform/afx/cwnd.h"
#include "platform/controls/static_control.h"

class CStatic : public CWnd {
  public:
    using CWnd::Create;
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;

    // Owner drawing (SS_OWNERDRAW) when the parent leaves it to the control.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

  private:
    void drawOwnItem(UINT controlType, DRAWITEMSTRUCT* item) override;
};
