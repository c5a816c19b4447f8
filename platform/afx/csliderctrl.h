#pragma once
// CSliderCtrl: the framework's class of the control whose window procedure and
// state live in platform/controls/slider_control.h; it only sends messages to its window,
// so an attached program object and a stand-in behave the same.

#include "platform/afx/cwnd.h"
#include "platform/controls/slider_control.h"

class CSliderCtrl : public CWnd {
  public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetPos() const;
    void SetPos(int pos);
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void GetRange(int& minimum, int& maximum) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetRangeMin(int minimum, BOOL redraw = FALSE);
    void SetRangeMax(int maximum, BOOL redraw = FALSE);
    void SetTicFreq(int frequency);
    BOOL SetTic(int position);
    void ClearTics(BOOL redraw = FALSE);
    int GetNumTics() const;
    int SetPageSize(int size);
    int GetPageSize() const;
    int SetLineSize(int size);
    int GetLineSize() const;
};
