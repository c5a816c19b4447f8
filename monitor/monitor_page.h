#pragma once
// The base of the main dialog's five pages: a modeless child dialog made from its
// template when its tab is selected and destroyed when another is selected; the object
// lives for the whole process. The main frame's poll and the main dialog reach a page
// only through the hooks below, so each page says for itself what they mean to it.

#include "platform/afx/cdialog.h"

class CMonitorPage : public CDialog {
  public:
    explicit CMonitorPage(UINT templateId) : CDialog(templateId) {}
    ~CMonitorPage() override = default;

    // The template the page is made from.
    UINT TemplateId() const { return m_nIDTemplate; }

    // The poll ran while this page is shown in the open dialog. The Status page refreshes
    // its link status, the About page its device facts; other pages do nothing.
    virtual void OnPollRefresh() {}

    // A survey being followed must stop (the station reported 240, or the dialog closes).
    // Only the Site Survey page follows surveys.
    virtual void StopSurveyFollowing() {}
};
