// The main dialog's page changes, adapter list, Apply and OK, run whole in this process on
// the test clock with the simulated adapter. The pages other than Status stand in as
// small pages that record what the dialog asks of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adapter/driver_codes.h"
#include "monitor/status_page.h"
#include "platform/afx/resources.h"
#include "platform/windowing/window_styles.h"
#include "platform/win32/registry.h"
#include "simdriver/scenario.h"
#include "tests/monitor/monitor_run.h"

namespace {

using namespace monitor_test;
using skyglass::simdriver::Fault;
using skyglass::simdriver::LogEntry;

constexpr UINT kStandInTemplate = 9001;
constexpr UINT kMissingTemplate = 9002;  // never registered: the page's window fails

// A page that only records the hooks the dialog calls.
class CStandInPage : public CMonitorPage {
  public:
    // The template is a parameter so that one test can pass kMissingTemplate and get a page whose
    // window cannot be made.
    explicit CStandInPage(UINT templateId = kStandInTemplate) : CMonitorPage(templateId, -1) {}

    BOOL OnInitDialog() override {
        CMonitorPage::OnInitDialog();
        if (m_pLoadedFlag) *m_pLoadedFlag = TRUE;
        return TRUE;
    }
    bool OnLeavePage(bool mayRefuse) override {
        // One entry for each time the dialog asks, so a test can check both how often the page was
        // asked and whether it was allowed to refuse. The answer itself does not depend on
        // mayRefuse.
        m_leaves.push_back(mayRefuse);
        return m_bLeaveOk;
    }
    bool TakeOverForApply() override {
        // Counted before the answer is given, so a refused take-over is counted too.
        ++m_nTakeOvers;
        return m_bTakeOverOk;
    }
    bool BuildWepStepRecord(WepRecord* wep) override {
        *wep = m_wep;
        // Building a record succeeds every time here, so an Apply that fails in these tests failed
        // in the take-over or at the driver.
        return true;
    }
    bool BuildConfigStepRecord(DeviceConfigRecord* config) override {
        *config = m_config;
        return true;
    }
    // While this is true the dialog is expected to keep the survey's tab; a test raises it by
    // hand, and StopSurveyFollowing clears it when OK is pressed.
    bool IsFollowingSurvey() const override { return m_bFollowing; }
    void StopSurveyFollowing() override { m_bFollowing = false; }

    BOOL* m_pLoadedFlag = nullptr;  // set when the page is made (g_bConfigLoaded ...)
    std::vector<bool> m_leaves;
    bool m_bLeaveOk = true;
    int m_nTakeOvers = 0;
    bool m_bTakeOverOk = true;
    bool m_bFollowing = false;
    WepRecord m_wep;
    DeviceConfigRecord m_config;
};

class MainDialogRun : public MonitorRun {
  protected:
    MainDialogRun() {
        for (int i = 0; i < kPageCount; ++i) m_saved[i] = CMonitorPage::PageAt(i);
        m_config.m_pLoadedFlag = &g_bConfigLoaded;
        m_security.m_pLoadedFlag = &g_bWepLoaded;
        CMonitorPage::RegisterPage(PAGE_CONFIG, &m_config);
        CMonitorPage::RegisterPage(PAGE_SECURITY, &m_security);
        CMonitorPage::RegisterPage(PAGE_SITE_SURVEY, &m_survey);
    }
    ~MainDialogRun() override {
        // The stand-ins' windows go with the program before the stand-ins do.
        if (thread && !thread->finished()) closeNormally();
        for (int i = 0; i < kPageCount; ++i) CMonitorPage::RegisterPage(i, m_saved[i]);
    }

    // Starts the monitor with the stand-in template and waits for the adapter.
    void startConnected(
        const skyglass::simdriver::Scenario& scenario = skyglass::simdriver::Scenario::builtIn()) {
        // The ASSERT macros can only be used in functions returning void, which is why this helper
        // and the two that open the dialog report nothing to their caller.
        ASSERT_TRUE(start(skyglass::platform::WindowsVersion::Win2000, scenario));
        skyglass::platform::DialogTemplate page;
        page.style = WS_CHILD | WS_VISIBLE;
        page.x = 15;
        page.y = 30;
        page.cx = 221;
        page.cy = 215;
        // The template is captured by reference, which works because onUiThread returns only after
        // the lambda has run.
        ui->onUiThread([&] {
            skyglass::platform::ResourceTable::instance().addDialog(kStandInTemplate, page);
        });
        ui->advance(3 * kTick);  // found, icon, connected
    }

    void openDialog() {
        ASSERT_TRUE(ui->trayDoubleClick());
        ASSERT_TRUE(dialogOpen());
    }
    // Brings the dialog up without going through the Status page. On a fresh run that page has
    // then read no configuration, the state the two ApplyOpenedOnAbout tests need.
    void openOnAbout() {
        ASSERT_TRUE(ui->trayRightClick());
        ASSERT_TRUE(ui->chooseMenu("About..."));
        ASSERT_TRUE(dialogOpen());
    }
    // The tab strip (the Status page's link field has the same id).
    HWND tabs() const {
        return read([] { return g_pMainDialog->m_tabPages.GetSafeHwnd(); });
    }
    bool pickTab(int index) { return ui->pick(tabs(), index); }
    // The tab the control shows. The dialog's own m_nCurrentPage and the global g_pCurrentPage are
    // separate values, so a refused change has to leave all three on the old page.
    int selectedTab() const { return ui->describe(tabs()).selection; }
    int currentPage() const {
        return read([] { return g_pMainDialog->m_nCurrentPage; });
    }

    // The sets the driver received since the log was last cleared, by OID.
    std::vector<LogEntry> sets() {
        // The log's order is kept, so an index into the result tells which set reached the driver
        // first. Queries from the poll are left out.
        std::vector<LogEntry> out;
        for (const auto& e : driver().log())
            if (e.what == "set") out.push_back(e);
        return out;
    }
    void failNext(DWORD oid) {
        Fault fault;
        fault.oid = oid;
        fault.kind = Fault::Kind::kFail;
        // The fault is used up by one request; a test that applies a second time has to call
        // failNext again.
        fault.remaining = 1;
        driver().addFault(kAdapter, fault);
    }
    std::string driverValue(const char* name) {
        // The path comes from the dialog, so the value is looked up under the same key the dialog
        // holds for its current adapter.
        const std::string path = "HKLM\\" + read([] { return g_pMainDialog->m_szDriverKeyPath; });
        std::string value;
        if (skyglass::platform::registry::readString(path, name, &value) != ERROR_SUCCESS)
            return "(none)";
        return value;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        // Boxes pile up over a run: a second failed Apply gives a list of two texts.
        for (const auto& box : ui->messageBoxes()) out.push_back(box.text);
        return out;
    }

    // Members of the derived fixture are destroyed before the MonitorRun base, so the destructor
    // has to end the program itself and cannot leave that to the base.
    CStandInPage m_config;
    CStandInPage m_security;
    CStandInPage m_survey;

  private:
    CMonitorPage* m_saved[kPageCount] = {};
};

TEST_F(MainDialogRun, EnterDoesNothingAndEscapeClosesOnTheStatusPage) {
    startConnected();
    openDialog();
    EXPECT_EQ(read([] { return g_pCurrentPage; }), static_cast<CMonitorPage*>(&g_statusPage));
    ASSERT_TRUE(pressKey(VK_RETURN));
    EXPECT_TRUE(dialogOpen());
    ASSERT_TRUE(pressEscape());
    EXPECT_FALSE(dialogOpen());
}

TEST_F(MainDialogRun, ApplyWithNothingLoadedSendsNothing) {
    startConnected();
    openDialog();
    driver().clearLog();
    // Nothing was edited, so the button is enabled by hand to make the click possible. Only the
    // Status page has been shown, and neither loaded flag is set.
    ui->onUiThread([] { g_pMainDialog->EnableApply(0); });
    ASSERT_TRUE(ui->click(IDC_APPLY));
    EXPECT_TRUE(sets().empty());
    // Apply still finishes normally: it disables its button and shows no message.
    EXPECT_FALSE(ui->enabled(ui->control(IDC_APPLY)));
    EXPECT_TRUE(messages().empty());
}

TEST_F(MainDialogRun, ApplyAfterOnlySecuritySendsWepThenTheStatusRecord) {
    startConnected();
    openDialog();
    // Copied before the tab changes, since with no Configuration page loaded this is the record
    // Apply has to send after the WEP step.
    const DeviceConfigRecord statusRecord = read([] { return g_statusPage.m_config; });
    ASSERT_TRUE(pickTab(PAGE_SECURITY));
    ASSERT_TRUE(read([] { return g_bWepLoaded; }));
    m_security.m_wep.SetEncryptionLevel(ENCRYPTION_OFF);
    m_security.m_wep.SetAuthType(AUTH_AUTOMATIC);
    m_security.m_wep.SetDefaultKey(2);
    driver().clearLog();

    ui->onUiThread([] { g_pMainDialog->EnableApply(0); });
    ASSERT_TRUE(ui->click(IDC_APPLY));

    const auto sent = sets();
    // WEP goes first and the configuration second. The Configuration page was never opened, yet
    // its step is not skipped.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].oid, OID_PRIV_WEP);
    EXPECT_EQ(sent[0].length, WepRecord::kSize);
    EXPECT_EQ(sent[1].oid, OID_PRIV_CONFIG);
    EXPECT_EQ(read([] { return g_pMainDialog->m_applyConfig; }), statusRecord);
    EXPECT_EQ(m_security.m_nTakeOvers, 1);
    EXPECT_EQ(driverValue("AuthenticationType"), "2") << "the driver started with 0";
    EXPECT_EQ(selectedTab(), PAGE_STATUS);
    EXPECT_EQ(read([] { return g_pCurrentPage; }), static_cast<CMonitorPage*>(&g_statusPage));
    // A successful Apply drops both flags, so another Apply sends nothing until a page has been
    // loaded again.
    EXPECT_FALSE(read([] { return g_bWepLoaded || g_bConfigLoaded; }));
    EXPECT_TRUE(messages().empty());
}

TEST_F(MainDialogRun, ApplySendsTheConfigurationPagesRecordWhenLoaded) {
    startConnected();
    openDialog();
    ASSERT_TRUE(pickTab(PAGE_CONFIG));
    // Starting from the Status page's record leaves the channel as the one value set by the test;
    // 11 then has to show up in the registry.
    m_config.m_config = read([] { return g_statusPage.m_config; });
    m_config.m_config.SetChannel(11);
    driver().clearLog();
    // OnApply is called directly here because a button click would not give its return value.
    EXPECT_TRUE(read([] { return g_pMainDialog->OnApply(); }));
    const auto sent = sets();
    ASSERT_EQ(sent.size(), 1u) << "no WEP step without the Security page";
    EXPECT_EQ(sent[0].oid, OID_PRIV_CONFIG);
    EXPECT_EQ(driverValue("Channel"), "11");
    EXPECT_EQ(selectedTab(), PAGE_STATUS);
    // Exactly one entry, false: after a successful Apply the switch back to Status does not let
    // the page refuse.
    EXPECT_EQ(m_config.m_leaves, std::vector<bool>{false}) << "Apply's switch takes the edits";
}

TEST_F(MainDialogRun, FailedConfigurationSetKeepsThePageAndOkStillCloses) {
    startConnected();
    openDialog();
    ASSERT_TRUE(pickTab(PAGE_SECURITY));
    driver().clearLog();
    // Only the configuration request is made to fail, so the WEP set ahead of it still goes
    // through.
    failNext(OID_PRIV_CONFIG);
    ui->onUiThread([] { g_pMainDialog->EnableApply(0); });
    ASSERT_TRUE(ui->click(IDC_APPLY));

    EXPECT_EQ(messages(), std::vector<std::string>{"Failed to set device configuration"});
    EXPECT_EQ(selectedTab(), PAGE_SECURITY);
    EXPECT_EQ(read([] { return g_pCurrentPage; }), static_cast<CMonitorPage*>(&m_security));
    EXPECT_TRUE(read([] { return g_bWepLoaded; })) << "the edits stay pending";
    // The WEP set succeeded, but its values are not in the registry either: they are written only
    // when the configuration set has succeeded as well.
    EXPECT_EQ(driverValue("EncryptionLevel"), "(none)") << "no registry write";

    // OK applies again (the set fails again) and closes all the same.
    failNext(OID_PRIV_CONFIG);
    ASSERT_TRUE(ui->click(IDC_OK_BUTTON));
    EXPECT_FALSE(dialogOpen());
    // The second box shows that OK really tried the Apply again and did not just close.
    EXPECT_EQ(messages().size(), 2u);
    // Closing drops the pending state even though the edits never reached the driver.
    EXPECT_FALSE(read([] { return g_bWepLoaded || g_bSettingsModified; }));
}

TEST_F(MainDialogRun, FailedWepSetSendsNoConfiguration) {
    startConnected();
    openDialog();
    ASSERT_TRUE(pickTab(PAGE_SECURITY));
    driver().clearLog();
    failNext(OID_PRIV_WEP);
    EXPECT_FALSE(read([] { return g_pMainDialog->OnApply(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Failed to set WEP information"});
    const auto sent = sets();
    // The log ends with the failed WEP set; the configuration is not tried after it.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].oid, OID_PRIV_WEP);
    EXPECT_EQ(selectedTab(), PAGE_SECURITY);
}

TEST_F(MainDialogRun, ApplyOpenedOnAboutSendsTheDriversOwnRecordNotZeros) {
    startConnected();
    // A fresh run: the Status page has read nothing yet.
    ASSERT_FALSE(read([] {
        DeviceConfigRecord unused;
        return g_statusPage.LastConfigRecord(&unused);
    }));
    openOnAbout();
    ASSERT_TRUE(pickTab(PAGE_SECURITY));
    BYTE reply[DeviceConfigRecord::kSize] = {};
    DWORD written = 0;
    ui->onUiThread([&] {
        // The reference reply is read through the dialog's own channel, on its thread, before the
        // log is cleared, so it is not mixed up with Apply's requests.
        g_pMainDialog->m_channel.QueryOid(g_pMainDialog->m_pCurAdapter, OID_PRIV_CONFIG, reply,
                                          sizeof reply, &written);
    });
    // A shorter reply would leave zeros from the initialiser in the buffer, and the comparison
    // below would no longer prove anything.
    ASSERT_EQ(written, DeviceConfigRecord::kSize);
    driver().clearLog();
    EXPECT_TRUE(read([] { return g_pMainDialog->OnApply(); }));
    const auto sent = sets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].oid, OID_PRIV_CONFIG);
    const DeviceConfigRecord applied = read([] { return g_pMainDialog->m_applyConfig; });
    EXPECT_TRUE(std::equal(reply, reply + 42, applied.data())) << "the driver's configuration";
    // A record of zeros would have no network name, so this text shows that the driver's values
    // were used.
    EXPECT_EQ(applied.GetSsidText(), "Kovix Office");
}

TEST_F(MainDialogRun, ApplyOpenedOnAboutSendsNothingWhenTheRecordCannotBeRead) {
    startConnected();
    openOnAbout();
    ASSERT_TRUE(pickTab(PAGE_SECURITY));
    driver().clearLog();
    Fault fault;
    fault.oid = OID_PRIV_CONFIG;
    // Reads of the configuration come back short, so the dialog has no record to send in place of
    // the one Status never read.
    fault.kind = Fault::Kind::kShort;
    driver().addFault(kAdapter, fault);
    EXPECT_FALSE(read([] { return g_pMainDialog->OnApply(); }));
    EXPECT_EQ(messages(), std::vector<std::string>{"Failed to set device configuration"});
    const auto sent = sets();
    // The WEP step runs before the record is needed, so its set is already in the log when Apply
    // gives up. The user sees the same message as for a refused configuration set.
    ASSERT_EQ(sent.size(), 1u) << "the WEP record only";
    EXPECT_EQ(sent[0].oid, OID_PRIV_WEP);
}

TEST_F(MainDialogRun, SiteSurveyBeingFollowedKeepsItsTab) {
    startConnected();
    openDialog();
    ASSERT_TRUE(pickTab(PAGE_SITE_SURVEY));
    m_survey.m_bFollowing = true;
    // pickTab succeeds because the pick was delivered; the dialog then puts the strip back, as the
    // next check shows.
    ASSERT_TRUE(pickTab(PAGE_STATUS));
    EXPECT_EQ(selectedTab(), PAGE_SITE_SURVEY);
    EXPECT_EQ(read([] { return g_pCurrentPage; }), static_cast<CMonitorPage*>(&m_survey));
    // The survey page is not even asked to leave: following is checked before OnLeavePage.
    EXPECT_TRUE(m_survey.m_leaves.empty());
    // OK stops following before it applies, then closes.
    ASSERT_TRUE(ui->click(IDC_OK_BUTTON));
    EXPECT_FALSE(m_survey.m_bFollowing);
    EXPECT_FALSE(dialogOpen());
}

TEST_F(MainDialogRun, RefusedLeaveKeepsTheSecurityTab) {
    startConnected();
    openDialog();
    ui->onUiThread([] { g_bSettingsModified = TRUE; });
    ASSERT_TRUE(pickTab(PAGE_SECURITY));
    EXPECT_TRUE(read([] { return g_bModifiedAtTabChange; })) << "copied at the change";
    m_security.m_bLeaveOk = false;
    ASSERT_TRUE(pickTab(PAGE_ABOUT));
    EXPECT_EQ(m_security.m_leaves, std::vector<bool>{true}) << "the user's pick may be refused";
    // The control had already moved to About when the page refused, so the dialog must set it back
    // to Security.
    EXPECT_EQ(selectedTab(), PAGE_SECURITY);
    EXPECT_EQ(currentPage(), PAGE_SECURITY);
    EXPECT_TRUE(read([this] { return m_security.HasPageWindow(); }));
    m_security.m_bLeaveOk = true;
    // The same page now agrees, and its window goes with the change.
    ASSERT_TRUE(pickTab(PAGE_STATUS));
    EXPECT_EQ(selectedTab(), PAGE_STATUS);
    EXPECT_FALSE(read([this] { return m_security.HasPageWindow(); }));
}

TEST_F(MainDialogRun, ApplyStopsWhenTheShownPageRefusesTheTakeOver) {
    startConnected();
    openDialog();
    ASSERT_TRUE(pickTab(PAGE_SECURITY));
    m_security.m_bTakeOverOk = false;
    driver().clearLog();
    EXPECT_FALSE(read([] { return g_pMainDialog->OnApply(); }));
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(selectedTab(), PAGE_SECURITY);
    // The flag stays set, so the edits can still be applied after the user has put the page right.
    EXPECT_TRUE(read([] { return g_bWepLoaded; }));
}

TEST_F(MainDialogRun, TrayAboutTakesTheShownPagesEditsAlong) {
    startConnected();
    openDialog();
    ASSERT_TRUE(pickTab(PAGE_CONFIG));
    ASSERT_TRUE(ui->trayRightClick());
    ASSERT_TRUE(ui->chooseMenu("About..."));
    EXPECT_EQ(m_config.m_leaves, std::vector<bool>{false}) << "a switch that cannot wait";
    EXPECT_EQ(selectedTab(), PAGE_ABOUT);
}

TEST_F(MainDialogRun, PageWhoseWindowFailsIsNotThePageShown) {
    CStandInPage broken(kMissingTemplate);
    // Done after the fixture's constructor saved the slots, so its destructor puts the real page
    // back, not this one.
    CMonitorPage::RegisterPage(PAGE_CONFIG, &broken);
    startConnected();
    openDialog();
    ASSERT_TRUE(pickTab(PAGE_CONFIG));
    EXPECT_EQ(read([] { return g_pCurrentPage; }), nullptr);
    // The strip's index moves to the picked tab although there is no page behind it; code using
    // g_pCurrentPage has to expect null.
    EXPECT_EQ(currentPage(), PAGE_CONFIG);
    ui->advance(2 * kTick);  // the poll finds no page to refresh
    EXPECT_TRUE(dialogOpen());
    ASSERT_TRUE(pickTab(PAGE_STATUS));
    EXPECT_EQ(read([] { return g_pCurrentPage; }), static_cast<CMonitorPage*>(&g_statusPage));
    // Closes the dialog while the local page still exists; the fixture's destructor runs only
    // after the test body has ended.
    ASSERT_TRUE(pressEscape());
}

skyglass::simdriver::Scenario TwoAdapters() {
    auto scenario = skyglass::simdriver::Scenario::builtIn();
    // The second adapter sits at index 1 both in the dialog's list and in the log's adapter field.
    // Its 12 is what the Status page later reads as the radio type, against 1 for the first
    // adapter.
    auto second = skyglass::simdriver::AdapterSetup::make(1, "Kovix PCI AirQuill", 12);
    second.params.ssid = "Kovix Office";
    scenario.adapters.push_back(second);
    return scenario;
}

TEST_F(MainDialogRun, AdapterListIsHiddenWithOneAdapterAndOffersTwo) {
    startConnected();
    openDialog();
    HWND list = ui->control(IDC_ADAPTER_COMBO);
    EXPECT_FALSE(ui->visible(list));
    EXPECT_FALSE(ui->enabled(list));
    ASSERT_TRUE(pressEscape());
    // The scenario is given at the start, so a run with two adapters needs the first one ended.
    EXPECT_EQ(closeNormally(), 0);

    startConnected(TwoAdapters());
    openDialog();
    // Fetched again, because the earlier handle belonged to a dialog of the previous run.
    list = ui->control(IDC_ADAPTER_COMBO);
    EXPECT_TRUE(ui->visible(list));
    EXPECT_TRUE(ui->enabled(list));
    EXPECT_EQ(ui->describe(list).items,
              (std::vector<std::string>{"Kovix 11Mbps Wireless LAN", "Kovix PCI AirQuill"}));
    EXPECT_EQ(read([] { return g_statusPage.m_radioType; }), 1);

    // Choosing the second adapter makes it current and the Status page reloads for it.
    driver().clearLog();
    ASSERT_TRUE(ui->pick(list, 1));
    EXPECT_EQ(read([] { return g_pMainDialog->m_nCurAdapter; }), 1);
    EXPECT_EQ(read([] { return g_pMainDialog->m_pCurAdapter == g_pMainDialog->GetAdapter(1); }),
              true);
    EXPECT_EQ(read([] { return g_statusPage.m_radioType; }), 12) << "InitLabels read it";
    EXPECT_EQ(ui->describe(ui->control(IDC_STATUS_SIGNAL_BAR)).rangeMax, 100);
    const auto log = driver().log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const LogEntry& e) {
        return e.adapter == 1 && e.oid == OID_PRIV_REG_DOMAIN;
    })) << "the regulatory domain of the new adapter";
}

// A poll that loses the current adapter and finds the adapters again makes the first of
// them current in the same tick: an Apply before the next tick goes to it.
TEST_F(MainDialogRun, AdapterFoundAgainInTheSameTickIsCurrentAtOnce) {
    startConnected(TwoAdapters());
    openDialog();
    HWND list = ui->control(IDC_ADAPTER_COMBO);
    ASSERT_TRUE(ui->pick(list, 1));
    ASSERT_TRUE(pickTab(PAGE_CONFIG));
    m_config.m_config = read([] { return g_statusPage.m_config; });
    m_config.m_config.SetChannel(11);

    Fault lost;
    lost.oid = OID_PRIV_STATION_STATE;
    lost.kind = Fault::Kind::kFail;
    lost.remaining = 1;
    // The fault is for adapter 1, the current one, and lasts for a single state request, so the
    // search in the same tick finds both adapters.
    driver().addFault(1, lost);
    driver().clearLog();
    ui->advance(kTick);
    ASSERT_EQ(read([] { return g_pMainDialog->GetAdapterCount(); }), 2) << "found again";
    // The selection does not go back to the second adapter: after the loss the first one found
    // becomes current, here index 0.
    EXPECT_EQ(read([] { return g_pMainDialog->m_nCurAdapter; }), 0);
    EXPECT_TRUE(read([] { return g_pMainDialog->m_pCurAdapter == g_pMainDialog->GetAdapter(0); }));
    EXPECT_EQ(ui->describe(list).selection, 0);
    const auto log = driver().log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const LogEntry& e) {
        return e.adapter == 0 && e.oid == OID_PRIV_REG_DOMAIN;
    })) << "its regulatory domain read in the same tick";

    driver().clearLog();
    EXPECT_TRUE(read([] { return g_pMainDialog->OnApply(); }));
    EXPECT_TRUE(messages().empty());
    const auto sent = sets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].oid, OID_PRIV_CONFIG);
    // The record was prepared while adapter 1 was current, but Apply sends it to the adapter that
    // is current now.
    EXPECT_EQ(sent[0].adapter, 0u);
}

}  // namespace
