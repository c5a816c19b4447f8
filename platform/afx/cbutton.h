#pragma once
// CButton: the framework's class of the control whose window procedure and
// state live in platform/controls/button_control.h; it only sends messages to its window,
// so an attached program object and a stand-in behave the same.

#include "platform/afx/cwnd.h"
#include "platform/controls/button_control.h"

class CButton : public CWnd {
  public:
    using CWnd::Create;
    BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;

    // Owner drawing (BS_OWNERDRAW) when the parent leaves it to the control.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

  private:
    void drawOwnItem(UINT controlType, DRAWITEMSTRUCT* item) override;
};
