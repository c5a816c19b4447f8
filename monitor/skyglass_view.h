#pragma once
// The empty view the single-document template needs; the frame is never shown.

#include "platform/afx/doc_view.h"

class CSkyglassView : public CView {
  public:
    void OnDraw(CDC*) override {}
};
