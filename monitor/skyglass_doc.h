#pragma once
// The empty document the single-document template needs.

#include "platform/afx/doc_view.h"

class CSkyglassDoc : public CDocument {
  public:
    BOOL OnNewDocument() override { return CDocument::OnNewDocument(); }
};
