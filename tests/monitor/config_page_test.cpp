// The Configuration page: loading, the lists by regulatory domain, the sliders and their
// texts, the pending edits across page switches, Apply's configuration step and Enter.

#include <gtest/gtest.h>

#include "platform/afx/cstatic.h"
#include "tests/monitor/pages_run.h"

namespace monitor_test {
namespace {

// Drives the Configuration page of a running monitor against a simulated adapter. The tests open
// the dialog, work the page's controls through the UI helpers, then compare what the controls show
// with the record the device holds and the parameters stored for it. Edits gather in a pending
// record when the page is left or applied, and g_bConfigLoaded says whether that record is in
// force. Apply sends the pending record, clears the flag and goes to the Status page, while Enter
// sends only the preamble and thresholds and leaves the flag set.
class ConfigPage : public PagesRun {};

TEST_F(ConfigPage, ShowsTheRecordWithLabelsAndApplyDisabled) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    EXPECT_EQ(currentPage(), PAGE_CONFIG);
    EXPECT_EQ(describe(IDC_CONFIG_MODE).items,
              (std::vector<std::string>{"802.11 Ad-Hoc", "Infrastructure"}));
    // The list index is also the mode's value, so other tests pick and compare with NETWORK_ADHOC
    // and NETWORK_INFRASTRUCTURE directly.
    EXPECT_EQ(selection(IDC_CONFIG_MODE), 1);
    EXPECT_FALSE(enabled(IDC_CONFIG_CHANNEL)) << "infrastructure: the channel is the network's";
    EXPECT_EQ(text(IDC_CONFIG_SSID), "Kovix Office");
    EXPECT_EQ(describe(IDC_CONFIG_SSID).limit, 32);
    EXPECT_EQ(describe(IDC_CONFIG_RATE).items,
              (std::vector<std::string>{"1 Mbps", "2 Mbps", "5.5 Mbps", "11 Mbps", "Auto"}));
    // Index 4 is "Auto", the same number that is stored as the Rate parameter.
    EXPECT_EQ(selection(IDC_CONFIG_RATE), 4);
    EXPECT_EQ(describe(IDC_CONFIG_PREAMBLE).items, (std::vector<std::string>{"Long", "Short"}));
    EXPECT_EQ(text(IDC_CONFIG_PREAMBLE_LABEL), "Preamble Type :");
    EXPECT_EQ(text(IDC_CONFIG_FRAG_LABEL), "Fragmentation Threshold :");
    EXPECT_EQ(text(IDC_CONFIG_RTS_LABEL), "RTS/CTS Threshold :");
    const auto frag = describe(IDC_CONFIG_FRAG_SLIDER);
    EXPECT_EQ(frag.rangeMin, 256);
    EXPECT_EQ(frag.rangeMax, 2346);
    // The thumb stands at the top of its range, which is the one position whose text is
    // "(Disabled)".
    EXPECT_EQ(frag.position, 2346);
    EXPECT_EQ(frag.extra.at("tic-frequency"), "100");
    const auto rts = describe(IDC_CONFIG_RTS_SLIDER);
    EXPECT_EQ(rts.rangeMin, 1);
    EXPECT_EQ(rts.rangeMax, 2347);
    EXPECT_EQ(text(IDC_CONFIG_FRAG_VALUE), "2346");
    EXPECT_EQ(text(IDC_CONFIG_FRAG_ONOFF), "(Disabled)");
    EXPECT_EQ(text(IDC_CONFIG_RTS_ONOFF), "(Disabled)");
    EXPECT_FALSE(applyEnabled()) << "filling the page is no change of the user's";
    // Showing the page is what marks the pending record as loaded. A successful Apply clears the
    // mark again.
    EXPECT_TRUE(read([] { return g_bConfigLoaded != FALSE; }));
}

// One regulatory domain with the channel the adapter starts on, and what the page must list,
// select and send for it.
struct DomainCase {
    BYTE domain;
    BYTE channel;
    std::vector<std::string> items;
    // Index into items, or -1 when the adapter's channel is not in the domain's list.
    int selection;
    BYTE sent;  // the channel Apply sends without a change
};

class ChannelsByDomain : public ConfigPage, public ::testing::WithParamInterface<DomainCase> {};

TEST_P(ChannelsByDomain, ListAndApplyKeepTheChannel) {
    const DomainCase& c = GetParam();
    ASSERT_TRUE(open(WindowsVersion::Win2000, AdapterScenario([&](AdapterSetup& a) {
                         a.regDomain = c.domain;
                         // Ad hoc mode is set before the dialog opens, because in infrastructure
                         // mode the channel list is disabled.
                         a.params.mode = NETWORK_ADHOC;
                         a.params.ssid = "Own Cell";
                         a.params.channel = c.channel;
                     })));
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    // The rate is changed and the channel list is left alone, so whatever channel arrives must
    // have come from the record and not from a pick.
    ASSERT_TRUE(pick(IDC_CONFIG_RATE, RATE_2MBPS));  // a change: Apply is enabled
    EXPECT_EQ(describe(IDC_CONFIG_CHANNEL).items, c.items);
    EXPECT_EQ(selection(IDC_CONFIG_CHANNEL), c.selection);
    EXPECT_TRUE(enabled(IDC_CONFIG_CHANNEL)) << "ad hoc: the channel is chosen here";
    ASSERT_TRUE(apply());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(simConfig().GetChannel(), c.sent);
    EXPECT_EQ(sim().params.channel, c.sent);
}

// Domain 0x31 lists 10 and 11, so channel 11 is index 1; in 0x32 the list starts at 10, so 12 is
// index 2. In 0x30 channel 14 lies outside 1 to 13: nothing is selected, yet Apply must still send
// 14 rather than fall back to a listed channel.
INSTANTIATE_TEST_SUITE_P(Domains, ChannelsByDomain,
                         ::testing::Values(DomainCase{0x31, 11, {"10", "11"}, 1, 11},
                                           DomainCase{0x30,
                                                      14,
                                                      {"1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                       "10", "11", "12", "13"},
                                                      -1,
                                                      14},
                                           DomainCase{0x40, 14, {"14"}, 0, 14},
                                           DomainCase{0x32, 12, {"10", "11", "12", "13"}, 2, 12}),
                         [](const auto& info) {
                             // The domain is printed in decimal, so 0x31 gives the test name
                             // Domain49.
                             return "Domain" + std::to_string(info.param.domain);
                         });

// A slider position with the number and the on/off text that must appear beside it.
struct SliderCase {
    int id;
    int position;
    const char* value;
    const char* onOff;
};

class SliderTexts : public ConfigPage, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderTexts, FollowThePositionInBlue) {
    const SliderCase& c = GetParam();
    ASSERT_TRUE(open());
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    // Drag and release are separate steps: the texts must follow while the thumb moves, but only
    // the release counts as an edit.
    ASSERT_TRUE(ui->drag(ctl(c.id), c.position));
    const bool frag = c.id == IDC_CONFIG_FRAG_SLIDER;
    EXPECT_EQ(text(frag ? IDC_CONFIG_FRAG_VALUE : IDC_CONFIG_RTS_VALUE), c.value);
    EXPECT_EQ(text(frag ? IDC_CONFIG_FRAG_ONOFF : IDC_CONFIG_RTS_ONOFF), c.onOff);
    EXPECT_FALSE(applyEnabled()) << "a drag is no change until the thumb is let go";
    ASSERT_TRUE(ui->release(ctl(c.id)));
    EXPECT_TRUE(applyEnabled());
    EXPECT_TRUE(read([] { return g_bSettingsModified != FALSE; }));
    // The on/off texts are drawn pure blue on a transparent background.
    HWND onOff = ctl(frag ? IDC_CONFIG_FRAG_ONOFF : IDC_CONFIG_RTS_ONOFF);
    // A forced repaint followed by waitIdle makes sure the static has been painted again before
    // its colour and background mode are read.
    ui->onUiThread([&] { ::InvalidateRect(onOff, nullptr, TRUE); });
    ui->waitIdle();
    COLORREF colour = 0;
    bool transparent = false;
    ui->onUiThread([&] {
        const auto* s = skyglass::platform::staticState(onOff);
        colour = s->textColor;
        transparent = s->transparent;
    });
    EXPECT_EQ(colour, RGB(0, 0, 255));
    EXPECT_TRUE(transparent);
}

// Each slider is tried at its maximum, one below it and at its minimum. Only the maximum reads as
// disabled, and it differs by one: 2346 is disabled for fragmentation but enabled for RTS, whose
// top is 2347.
INSTANTIATE_TEST_SUITE_P(
    Ends, SliderTexts,
    ::testing::Values(SliderCase{IDC_CONFIG_FRAG_SLIDER, 2346, "2346", "(Disabled)"},
                      SliderCase{IDC_CONFIG_FRAG_SLIDER, 2345, "2345", "(Enabled)"},
                      SliderCase{IDC_CONFIG_FRAG_SLIDER, 256, "256", "(Enabled)"},
                      SliderCase{IDC_CONFIG_RTS_SLIDER, 2347, "2347", "(Disabled)"},
                      SliderCase{IDC_CONFIG_RTS_SLIDER, 2346, "2346", "(Enabled)"},
                      SliderCase{IDC_CONFIG_RTS_SLIDER, 1, "1", "(Enabled)"}),
    [](const auto& info) {
        // The prefix is needed because position 2346 occurs for both sliders, and test names in a
        // suite must be unique.
        return std::string(info.param.id == IDC_CONFIG_FRAG_SLIDER ? "Frag" : "Rts") +
               std::to_string(info.param.position);
    });

TEST_F(ConfigPage, InfrastructureDisablesTheChannelListAndAdHocEnablesIt) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    ASSERT_TRUE(pick(IDC_CONFIG_MODE, NETWORK_ADHOC));
    EXPECT_TRUE(enabled(IDC_CONFIG_CHANNEL));
    EXPECT_TRUE(applyEnabled());
    ASSERT_TRUE(pick(IDC_CONFIG_MODE, NETWORK_INFRASTRUCTURE));
    EXPECT_FALSE(enabled(IDC_CONFIG_CHANNEL));
}

TEST_F(ConfigPage, SwitchingPagesAndBackKeepsTheEdits) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    // The values picked from here on differ from the adapter's record, so a page refilled from the
    // record instead of the pending edits would be noticed.
    ASSERT_TRUE(pick(IDC_CONFIG_MODE, NETWORK_ADHOC));
    // Index 2 of a list that starts at channel 1, which is why the text is "3" after coming back.
    ASSERT_TRUE(pick(IDC_CONFIG_CHANNEL, 2));
    ASSERT_TRUE(retype(IDC_CONFIG_SSID, "Typed Not Applied"));
    ASSERT_TRUE(pick(IDC_CONFIG_RATE, 1));
    ASSERT_TRUE(pick(IDC_CONFIG_PREAMBLE, 1));
    ASSERT_TRUE(ui->drag(ctl(IDC_CONFIG_FRAG_SLIDER), 1000));
    ASSERT_TRUE(ui->release(ctl(IDC_CONFIG_FRAG_SLIDER)));

    // Leaving the page moves its edits into the pending record, and coming back fills the controls
    // from there.
    ASSERT_TRUE(showPage(PAGE_SECURITY));
    ASSERT_EQ(currentPage(), PAGE_SECURITY);
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    EXPECT_EQ(selection(IDC_CONFIG_MODE), NETWORK_ADHOC);
    EXPECT_TRUE(enabled(IDC_CONFIG_CHANNEL));
    EXPECT_EQ(text(IDC_CONFIG_CHANNEL), "3");
    EXPECT_EQ(text(IDC_CONFIG_SSID), "Typed Not Applied");
    EXPECT_EQ(selection(IDC_CONFIG_RATE), 1);
    EXPECT_EQ(selection(IDC_CONFIG_PREAMBLE), 1);
    EXPECT_EQ(describe(IDC_CONFIG_FRAG_SLIDER).position, 1000);
    EXPECT_EQ(text(IDC_CONFIG_FRAG_VALUE), "1000");
    EXPECT_TRUE(applyEnabled()) << "the change is carried across the switch";
    EXPECT_EQ(sim().params.channel, 6) << "nothing sent yet";
}

TEST_F(ConfigPage, AnyAsTheNameIsAnEmptySsidAndShowsTheRecordsNameAgain) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    // The odd capitals check that the word is recognised whatever its case.
    ASSERT_TRUE(retype(IDC_CONFIG_SSID, "aNy"));
    // Switching pages is enough to take the name over; nothing has to be applied.
    ASSERT_TRUE(showPage(PAGE_ABOUT));
    EXPECT_EQ(read([] { return int(g_pendingConfig.GetSsidLength()); }), 0);
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    EXPECT_EQ(text(IDC_CONFIG_SSID), "Kovix Office") << "an empty pending name shows the record's";
}

TEST_F(ConfigPage, AnyAppliedSendsLengthZeroAndEmptiesTheBox) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    ASSERT_TRUE(retype(IDC_CONFIG_SSID, "any"));
    // First a refused set: the page stays, with its box emptied by the take-over.
    failNext(OID_PRIV_CONFIG, 1);
    ASSERT_TRUE(apply());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Failed to set device configuration"}));
    EXPECT_EQ(currentPage(), PAGE_CONFIG);
    EXPECT_EQ(text(IDC_CONFIG_SSID), "");
    // A refused set leaves the device with its old name, although the box is already empty.
    EXPECT_EQ(simConfig().GetSsidText(), "Kovix Office");
    // Only one failure was queued, so this second Apply goes through. It starts from the emptied
    // box and still has to send length zero.
    ASSERT_TRUE(apply());
    EXPECT_EQ(currentPage(), PAGE_STATUS);
    EXPECT_EQ(simConfig().GetSsidLength(), 0);
    EXPECT_EQ(param("ESSID")->text, "");
}

TEST_F(ConfigPage, EnterSendsOnlyPreambleAndThresholds) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    ASSERT_TRUE(pick(IDC_CONFIG_PREAMBLE, PREAMBLE_SHORT));
    ASSERT_TRUE(ui->drag(ctl(IDC_CONFIG_FRAG_SLIDER), 1500));
    ASSERT_TRUE(ui->release(ctl(IDC_CONFIG_FRAG_SLIDER)));
    ASSERT_TRUE(ui->drag(ctl(IDC_CONFIG_RTS_SLIDER), 500));
    ASSERT_TRUE(ui->release(ctl(IDC_CONFIG_RTS_SLIDER)));
    // The rate and the name are edited too, so that the checks below can show Enter leaves them
    // out of what it sends.
    ASSERT_TRUE(pick(IDC_CONFIG_RATE, RATE_2MBPS));
    ASSERT_TRUE(retype(IDC_CONFIG_SSID, "Kovix Guest"));
    ASSERT_TRUE(ui->key(VK_RETURN));  // the focus is in the page's name box

    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(currentPage(), PAGE_CONFIG);
    const DeviceConfigRecord sent = simConfig();
    EXPECT_EQ(sent.GetPreamble(), PREAMBLE_SHORT);
    EXPECT_EQ(sent.GetFragThreshold(), 1500);
    EXPECT_EQ(sent.GetRtsThreshold(), 500);
    EXPECT_EQ(sent.GetSsidText(), "Kovix Office") << "the network group as last read";
    EXPECT_EQ(sent.GetRate(), RATE_AUTO);
    // The stored parameters must match the record that was sent: the new preamble and thresholds,
    // but the old name and rate.
    EXPECT_EQ(param("PreambleType")->text, "1");
    EXPECT_EQ(param("Frag_Threshold")->text, "1500");
    EXPECT_EQ(param("RTS_Threshold")->text, "500");
    EXPECT_EQ(param("ESSID")->text, "Kovix Office");
    EXPECT_EQ(param("Rate")->text, "4");
    EXPECT_TRUE(read([] { return g_bConfigLoaded != FALSE; })) << "the pending state stays";
    EXPECT_EQ(text(IDC_CONFIG_SSID), "Kovix Guest");
}

TEST_F(ConfigPage, EnterWhoseSetFailsSaysSoAndWritesNothing) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    ASSERT_TRUE(pick(IDC_CONFIG_PREAMBLE, PREAMBLE_SHORT));
    failNext(OID_PRIV_CONFIG, 1);
    // The pick was made in another control, so the focus is put in the name box before Enter is
    // pressed.
    ASSERT_TRUE(ui->setFocus(ctl(IDC_CONFIG_SSID)));
    ASSERT_TRUE(ui->key(VK_RETURN));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Failed to set parameters"}));
    // The parameters are stored only after the device has accepted the set, so the old preamble
    // value must still be there.
    EXPECT_EQ(param("PreambleType")->text, "0");
}

TEST_F(ConfigPage, ApplySendsThePendingNetworkAndTheStatusPageFollowsIt) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    ASSERT_TRUE(retype(IDC_CONFIG_SSID, "Kovix Guest"));
    ASSERT_TRUE(pick(IDC_CONFIG_RATE, RATE_11MBPS));
    ASSERT_TRUE(apply());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(currentPage(), PAGE_STATUS);
    EXPECT_EQ(selectedTab(), PAGE_STATUS);
    // A successful Apply drops the pending record, so the next visit to the page starts from the
    // device's record again.
    EXPECT_FALSE(read([] { return g_bConfigLoaded != FALSE; }));
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(simConfig().GetSsidText(), "Kovix Guest");
    EXPECT_EQ(simConfig().GetRate(), RATE_11MBPS);

    ui->advance(3 * kTick);  // the link starts over, the poll refreshes the Status page
    const std::string link = ui->text(ui->control(1003));  // the Status page's link field
    EXPECT_EQ(link, "Kovix Guest : 00-90-4B-10-20-03");
}

TEST_F(ConfigPage, ApplyWithNothingLoadedSendsNothing) {
    ASSERT_TRUE(open());
    // Opening the dialog talks to the driver as well, so the log is emptied to leave only what
    // OnApply causes.
    driver().clearLog();
    EXPECT_FALSE(applyEnabled());
    // The handler is called directly because the disabled button cannot be clicked. The
    // Configuration page was not shown, so there is no pending record to send.
    EXPECT_FALSE(read([] { return g_pMainDialog->OnApply(); }));
    for (const auto& entry : driver().log()) EXPECT_NE(entry.what, "set");
}

}  // namespace
}  // namespace monitor_test
