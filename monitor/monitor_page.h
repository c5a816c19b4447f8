#pragma once
// The base of the main dialog's five pages: a modeless child dialog made from its
// template when its tab is selected and destroyed when another is selected; the object
// lives for the whole process. The main frame's poll and the main dialog reach a page
// only through the hooks below, so each page says for itself what they mean to it. Every
// hook has a default that does nothing; a page overrides only what it needs.
//
// The main dialog finds the pages in its own table, by tab index (main_dialog.h).

#include "adapter/device_config_record.h"
#include "adapter/wep_record.h"
#include "platform/afx/cdialog.h"

class CMainDialog;

class CMonitorPage : public CDialog {
  public:
    // A page made from `templateId` for tab `pageIndex` (0 to 4; -1 for a page of no tab).
    CMonitorPage(UINT templateId, int pageIndex);
    CMonitorPage(const CMonitorPage&) = delete;
    CMonitorPage& operator=(const CMonitorPage&) = delete;

    // The template the page is made from, and its tab index.
    UINT TemplateId() const { return m_nIDTemplate; }
    int PageIndex() const { return m_nPageIndex; }

    // The page's window exists.
    bool HasPageWindow() const;

    // ---- The main frame's poll ----

    // The poll ran while this page is shown in the open dialog. The Status page refreshes
    // its link status, the About page its device facts; other pages do nothing.
    virtual void OnPollRefresh() {}

    // A survey being followed must stop (the station reported 240, the dialog closes, OK or
    // Apply): the Site Survey page sets its m_bIdle. Other pages do nothing.
    virtual void StopSurveyFollowing() {}

    // ---- Page changes ----

    // True while a survey is being followed (the Site Survey page's m_bIdle is clear):
    // the main dialog then keeps the Site Survey tab when the user picks another.
    virtual bool IsFollowingSurvey() const { return false; }

    // The page, shown, is about to be left for another page (or made again by the same
    // switch). It takes its edits along: the Configuration page copies its controls into
    // g_pendingConfig (SaveToPending); the Security page validates its keys, and when they
    // pass keeps SavedSecurityState in the main dialog and its four key texts in
    // g_strWepKey.
    // `mayRefuse` is true when the user picked another tab: a page that cannot take its
    // edits along (a key that fails the check) shows its own message, focuses the field at
    // fault and returns false, and the main dialog keeps it shown with its tab selected.
    // When `mayRefuse` is false (the tray's "About...", Apply's switch to the Status page,
    // a join) the switch happens whatever the result: the page shows no message and takes
    // along only edits that are valid. Returns true when the edits were taken.
    virtual bool OnLeavePage(bool mayRefuse) {
        (void)mayRefuse;
        return true;
    }

    // ---- Apply (the main dialog runs its steps in order; see main_dialog.h) ----

    // Apply takes over the page shown before it sends anything: the Configuration page
    // copies its controls into g_pendingConfig; the Security page validates its keys (on
    // failure: its own message and false, and Apply stops) and keeps SavedSecurityState
    // (not the key texts). True lets Apply go on.
    virtual bool TakeOverForApply() { return true; }

    // The WEP step's record (the Security page, called only while g_bWepLoaded is set):
    // fills `wep` with the record to send (the page's last WepRecord with the state of
    // SavedSecurityState and the resolved keys, which it also leaves in g_strWepKey for
    // the registry save). The main dialog sends it (OID_PRIV_WEP) and reports a failed
    // set. False: there is nothing the page can send, and Apply stops without a request.
    virtual bool BuildWepStepRecord(WepRecord* wep) {
        (void)wep;
        return false;
    }

    // The configuration step's record (the Configuration page, called only while
    // g_bConfigLoaded is set): its last DeviceConfigRecord with the fields kept in
    // g_pendingConfig copied in. The main dialog sends it (OID_PRIV_CONFIG). False: the
    // page has no record, and the main dialog falls back as when the page was not loaded.
    virtual bool BuildConfigStepRecord(DeviceConfigRecord* config) {
        (void)config;
        return false;
    }

    // The Status page's last configuration record read from the driver in this run (with
    // what its refresh wrote back into it), the configuration step's fallback. False when
    // the page has read none yet: the main dialog then queries the driver itself.
    virtual bool LastConfigRecord(DeviceConfigRecord* config) const {
        (void)config;
        return false;
    }

    // ---- Adapter change ----

    // The user chose another adapter while this page is shown (its window exists): the
    // page reloads from the new adapter (Status: InitLabels, RefreshStatus;
    // Configuration: its labels, then its record read again; Security: InitLabels,
    // LoadWepInfo; About: InitLabels, RefreshInfo). The Site Survey page stays as it is.
    virtual void ReloadForAdapter() {}

  protected:
    // The one main dialog (g_pMainDialog), whose adapter state and requests the pages use.
    static CMainDialog& Dialog();

  private:
    int m_nPageIndex;
};
