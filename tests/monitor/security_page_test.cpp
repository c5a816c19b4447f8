// The Security page: the key length list by radio type, first and later loads, the key
// boxes' cleaning and checks, key length changes over the stored keys, and the WEP step of
// Apply with the stored, typed and default keys.

#include <gtest/gtest.h>

#include "tests/monitor/pages_run.h"

namespace monitor_test {
namespace {

// A key box holds two hexadecimal digits for each key byte, so the mask of a 5-byte key has 10
// asterisks and that of a 13-byte key has 26. A box showing such a mask stands for the stored key,
// whose digits are never shown.
const std::string kMask10(10, '*');
const std::string kMask26(26, '*');
const std::vector<std::string> k64Only{"40 / 64 Bit"};
const std::vector<std::string> kBoth{"40 / 64 Bit", "128 Bit"};

// Stored keys of the scenarios below: key n is n repeated (0x11.., 0x22.., ...).
Scenario WepScenario(BYTE radio, BYTE level, BYTE index = 0) {
    // The scenario passes the level and the zero-based key index straight into the adapter's
    // record. The authentication type starts as Open System on purpose: Apply sends the automatic
    // type, so a changed type afterwards shows that a WEP record reached the driver.
    return PagesRun::AdapterScenario([&](AdapterSetup& a) {
        a.radioType = radio;
        a.params.encryptionLevel = level;
        a.params.wepIndex = index;
        a.params.authType = AUTH_OPEN_SYSTEM;
        for (int k = 0; k < 4; ++k)
            a.params.keys[static_cast<std::size_t>(k)].fill(
                static_cast<std::uint8_t>(0x11 * (k + 1)));
        // An open network does not matter here: the pages only read and send records.
    });
}

class SecurityPage : public PagesRun {
  protected:
    // A true result from showPage does not prove that the page changed, because a page with a bad
    // key refuses to be left while the tab pick itself still succeeds. The current page is
    // therefore checked as well.
    bool openSecurity(WindowsVersion version, const Scenario& scenario) {
        return open(version, scenario) && showPage(PAGE_SECURITY) && currentPage() == PAGE_SECURITY;
    }
    std::vector<std::uint8_t> sentKey(int k) {
        // sim() returns the status by value, so the key is copied out before that temporary ends.
        // The result has 13 bytes at either level; cases with 40-bit keys compare just the first
        // five.
        const auto key = sim().params.keys[static_cast<std::size_t>(k)];
        return {key.begin(), key.end()};
    }
};

// The lengths are the complete expected list in order, since the vectors are compared as a whole.
struct RadioCase {
    BYTE radio;
    std::vector<std::string> lengths;
};
class KeyLengthList : public SecurityPage, public ::testing::WithParamInterface<RadioCase> {};

TEST_P(KeyLengthList, OffersOneHundredTwentyEightBitsBySomeRadioTypes) {
    // Level 1 is used for each radio type, so a difference between the lists can come from the
    // radio type alone.
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(GetParam().radio, 1)));
    EXPECT_EQ(describe(IDC_SEC_KEY_LENGTH).items, GetParam().lengths);
}

INSTANTIATE_TEST_SUITE_P(Radios, KeyLengthList,
                         ::testing::Values(RadioCase{1, k64Only}, RadioCase{2, kBoth},
                                           RadioCase{3, kBoth}, RadioCase{11, kBoth},
                                           RadioCase{12, kBoth}, RadioCase{13, kBoth},
                                           RadioCase{21, kBoth}, RadioCase{22, kBoth}),
                         [](const auto& info) {
                             // Test names may not contain spaces or punctuation and must differ
                             // within the suite, so the radio number is appended directly, as in
                             // Radio11.
                             return "Radio" + std::to_string(info.param.radio);
                         });

TEST_F(SecurityPage, NoRadioTypeReadYetOffersOnlyFortySixtyFourBits) {
    ASSERT_TRUE(open(WindowsVersion::Win2000, WepScenario(2, 1)));
    // The fault is set after the dialog has opened and before the page loads, so it meets the
    // page's own read. Radio type 2 normally offers both lengths, so the short list here comes
    // from the failed read.
    failNext(OID_PRIV_RADIO_TYPE);
    ASSERT_TRUE(showPage(PAGE_SECURITY));
    EXPECT_EQ(describe(IDC_SEC_KEY_LENGTH).items, k64Only);
}

TEST_F(SecurityPage, FirstLoadWithEncryptionOff) {
    // The record holds index 3, which would mean the fourth radio button, but with level 0 the
    // page shows the first one instead.
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 0, 3)));
    EXPECT_FALSE(checked(IDC_SEC_ENABLE));
    EXPECT_TRUE(checked(IDC_SEC_RADIO1));
    for (int id : {IDC_SEC_RADIO2, IDC_SEC_RADIO3, IDC_SEC_RADIO4}) EXPECT_FALSE(checked(id));
    for (int id : {IDC_SEC_KEY1, IDC_SEC_KEY2, IDC_SEC_KEY3, IDC_SEC_KEY4, IDC_SEC_KEY_LENGTH,
                   IDC_SEC_RADIO1, IDC_SEC_RADIO2, IDC_SEC_RADIO3, IDC_SEC_RADIO4, IDC_SEC_AUTH})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_EQ(keyTexts(), std::vector<std::string>(4, kMask10));
    EXPECT_EQ(selection(IDC_SEC_KEY_LENGTH), 0);
    // The limit follows the selected length even while the boxes are disabled: 5 bytes at two
    // digits each give 10.
    EXPECT_EQ(describe(IDC_SEC_KEY1).limit, 10);
    EXPECT_FALSE(applyEnabled());
    EXPECT_EQ(text(IDC_SEC_KEY1_LABEL), "Key 1 :");
    EXPECT_EQ(text(IDC_SEC_KEY_LENGTH_LABEL), "Key Length :");
    EXPECT_EQ(describe(IDC_SEC_AUTH).items,
              (std::vector<std::string>{"Open System", "Shared Key", "Auto"}));
    EXPECT_EQ(describe(IDC_SEC_DEFAULT_KEY_LIST).items,
              (std::vector<std::string>{"Key 1 :", "Key 2 :", "Key 3 :", "Key 4 :"}));
    // The labels and lists above are filled in although some of the controls are not visible, so
    // reading their contents says nothing about what a person sees.
    EXPECT_FALSE(ui->visible(ctl(IDC_SEC_AUTH))) << "the hidden controls stay hidden";
}

TEST_F(SecurityPage, FirstLoadAtLevelTwoAndApplySendsTheStoredKeys) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 2, 2)));
    EXPECT_EQ(keyTexts(), std::vector<std::string>(4, kMask26));
    EXPECT_EQ(text(IDC_SEC_KEY_LENGTH), "128 Bit");
    EXPECT_TRUE(checked(IDC_SEC_ENABLE));
    // The index counts from zero, so index 2 in the record checks the third button, and the same 2
    // is expected in the driver and the registry after OK.
    EXPECT_TRUE(checked(IDC_SEC_RADIO3));
    EXPECT_EQ(describe(IDC_SEC_KEY1).limit, 26);
    // The stored key 2 was changed behind the driver's back: the registry's key is sent.
    setParamText("WEP128_KEY_2", "0123456789ABCDEF0123456789");

    // No change made: Apply is disabled, OK applies and closes.
    EXPECT_FALSE(applyEnabled());
    ASSERT_TRUE(click(IDC_OK_BUTTON));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(sim().params.encryptionLevel, 2);
    EXPECT_EQ(sim().params.wepIndex, 2);
    // The scenario started with Open System, so this value can only come from the record that OK
    // sent.
    EXPECT_EQ(sim().params.authType, AUTH_AUTOMATIC);
    EXPECT_EQ(sentKey(0), std::vector<std::uint8_t>(13, 0x11));
    // The driver itself held 0x22 in each byte of key 2. These bytes match the registry text
    // written after the page had loaded, so a masked box is resolved when the keys are applied and
    // not from a copy taken at load. The 26 digits pair up as 01, 23, 45 and so on to 13 bytes.
    EXPECT_EQ(sentKey(1), (std::vector<std::uint8_t>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                                     0x01, 0x23, 0x45, 0x67, 0x89}));
    // WEP128_KEY_2 is the copy kept for one length, while WEP_KEY_2 holds the key in use. Applying
    // carries the former over to the latter.
    EXPECT_EQ(param("WEP_KEY_2")->text, "0123456789ABCDEF0123456789");
    EXPECT_EQ(param("WEP_KEY_INDEX")->text, "2");
}

TEST_F(SecurityPage, LevelTwoWithoutAOneHundredTwentyEightBitEntryKeepsLevelTwo) {
    // The radio type cannot be read: the list offers 40/64 bits only, the record says 128.
    ASSERT_TRUE(open(WindowsVersion::Win2000, WepScenario(2, 2, 1)));
    failNext(OID_PRIV_RADIO_TYPE);
    ASSERT_TRUE(showPage(PAGE_SECURITY));
    // No list entry matches level 2, so nothing is selected. Code that derives the level from the
    // selection must treat -1 as "keep the level", or OK would shorten the keys or turn encryption
    // off.
    EXPECT_EQ(selection(IDC_SEC_KEY_LENGTH), -1);
    EXPECT_TRUE(checked(IDC_SEC_ENABLE));
    ASSERT_TRUE(click(IDC_OK_BUTTON));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(sim().params.encryptionLevel, 2) << "encryption is never switched off unasked";
    EXPECT_EQ(sim().params.wepIndex, 1);
    EXPECT_EQ(sentKey(3), std::vector<std::uint8_t>(13, 0x44));
    EXPECT_EQ(param("EncryptionLevel")->text, "2");
}

TEST_F(SecurityPage, MasksPassAndMixedMasksFail) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1)));
    struct Case {
        std::string key;
        bool passes;
        const char* message;
    };
    const Case cases[] = {
        {kMask10, true, nullptr},
        {"*****12345", false, "Invalid WEP Key"},
        {"12345*****", false, "Invalid WEP Key"},
        {"12345G7890", false, "Invalid WEP Key"},
        {"abcdef0123", true, nullptr},
        {"123456789", false, "Invalid WEP Key length"},
        {"", false, "Please provide all four key values"},
    };
    // The order of the table matters: the empty key has to stay last, because the check after the
    // loop expects the member to be left empty.
    for (const Case& c : cases) {
        ui->clearMessageBoxes();
        const bool passed = read([&] {
            // The members are set directly because a box would strip a typed G before the check
            // could see it. The other three keys get a valid mask, so a failure can come from the
            // second key alone, which is why the focus is expected in its box.
            for (auto& key : g_securityPage.m_strKey) key = kMask10.c_str();
            g_securityPage.m_strKey[1] = c.key.c_str();
            return g_securityPage.ValidateKeys();
        });
        EXPECT_EQ(passed, c.passes) << c.key;
        if (c.passes) {
            EXPECT_TRUE(boxTexts().empty()) << c.key;
            continue;
        }
        // Both mixed masks have the right length of 10 and still fail on their characters, while
        // nine digits fail on the length. An asterisk is accepted only as part of a full mask.
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.message}) << c.key;
        EXPECT_TRUE(hasFocus(IDC_SEC_KEY2)) << c.key;
    }
    EXPECT_EQ(read([] { return g_securityPage.m_strKey[1].str(); }), "") << "the last case";
    // Upper case is what the check leaves in the member.
    read([] {
        // The fourth key is the one read back, which shows that the check runs through to the last
        // key: abcdef0123 becomes ABCDEF0123.
        for (auto& key : g_securityPage.m_strKey) key = "abcdef0123";
        return g_securityPage.ValidateKeys();
    });
    EXPECT_EQ(read([] { return g_securityPage.m_strKey[3].str(); }), "ABCDEF0123");
}

TEST_F(SecurityPage, SelectionsOfTheFailedChecksInTheBox) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1)));
    // A 9-digit key typed, then the page left: the caret after its last character.
    ASSERT_TRUE(retype(IDC_SEC_KEY3, "123456789"));
    // Picking another tab runs the key checks, and a failed check keeps the page.
    ASSERT_TRUE(showPage(PAGE_STATUS));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Invalid WEP Key length"});
    EXPECT_EQ(currentPage(), PAGE_SECURITY);
    // The tab strip has to go back as well, otherwise it would point at Status while the Security
    // page is still shown.
    EXPECT_EQ(selectedTab(), PAGE_SECURITY);
    EXPECT_TRUE(hasFocus(IDC_SEC_KEY3));
    // Equal start and end mean a caret with nothing selected, here behind the ninth digit, so
    // typing can go on and complete the key.
    EXPECT_EQ(selectionOf(IDC_SEC_KEY3), std::make_pair(9, 9));
}

TEST_F(SecurityPage, ElevenCharactersCannotBeTypedIntoATenCharacterBox) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1)));
    // The eleventh character is a valid digit, so it is the limit of 10 that refuses it and not
    // the cleaning.
    ASSERT_TRUE(retype(IDC_SEC_KEY1, "0123456789A"));
    EXPECT_EQ(text(IDC_SEC_KEY1), "0123456789");
}

TEST_F(SecurityPage, TypedCharactersAreCleanedAtOnce) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1)));
    ASSERT_TRUE(retype(IDC_SEC_KEY2, ""));
    EXPECT_EQ(text(IDC_SEC_KEY2), "");
    ASSERT_TRUE(ui->type("G"));
    EXPECT_EQ(text(IDC_SEC_KEY2), "") << "G is no hexadecimal digit";
    // Cleaning replaces the text of the box, so the caret must be put back to where it was before
    // the refused character.
    EXPECT_EQ(selectionOf(IDC_SEC_KEY2), std::make_pair(0, 0));
    ASSERT_TRUE(ui->type("1a"));
    ASSERT_TRUE(ui->type("x"));
    EXPECT_EQ(text(IDC_SEC_KEY2), "1a") << "lower-case digits stay while typing";
    EXPECT_EQ(selectionOf(IDC_SEC_KEY2), std::make_pair(2, 2));
    // A character typed into a mask leaves only what was typed.
    HWND box = ctl(IDC_SEC_KEY3);
    skyglass::platform::PersonAction select;
    select.kind = skyglass::platform::PersonActionKind::Custom;
    select.text = "select";
    // The two numbers are the start and end of the selection, so one asterisk in the middle is
    // replaced. The box is full at 10 characters and would take no typing without a selection. The
    // text becomes four asterisks, b and five asterisks, and cleaning leaves b.
    select.index = 4;
    select.value = 5;
    ASSERT_TRUE(ui->act(box, select));
    ASSERT_TRUE(ui->type("b"));
    EXPECT_EQ(text(IDC_SEC_KEY3), "b");
    EXPECT_TRUE(applyEnabled());
}

TEST_F(SecurityPage, AnEmptyBoxBlocksLeavingEvenWithEncryptionOff) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1)));
    // The box is emptied first because switching encryption off disables it, and then nothing
    // could be typed there.
    ASSERT_TRUE(retype(IDC_SEC_KEY4, ""));
    ASSERT_TRUE(click(IDC_SEC_ENABLE));
    ASSERT_FALSE(checked(IDC_SEC_ENABLE));
    EXPECT_FALSE(enabled(IDC_SEC_KEY4));
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    // The checks run over the four boxes whatever the state of the encryption box, so an empty key
    // never gets as far as the other page.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Please provide all four key values"});
    EXPECT_EQ(currentPage(), PAGE_SECURITY);
    EXPECT_EQ(selectedTab(), PAGE_SECURITY);
}

TEST_F(SecurityPage, SwitchingToOneHundredTwentyEightBitsMasksTheStoredKeys) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1)));
    EXPECT_EQ(keyTexts(), std::vector<std::string>(4, kMask10));
    deleteParam("WEP128_KEY_3");  // none stored: the default 128-bit key stands in
    ASSERT_TRUE(pick(IDC_SEC_KEY_LENGTH, 1));
    // The third box shows a full mask too, although its stored key is gone. A mask therefore does
    // not prove that a stored key exists.
    EXPECT_EQ(keyTexts(), std::vector<std::string>(4, kMask26));
    EXPECT_TRUE(applyEnabled());
    ASSERT_TRUE(apply());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(sim().params.encryptionLevel, 2);
    EXPECT_EQ(sentKey(0), std::vector<std::uint8_t>(13, 0x11));
    // The driver held 0x33 in this key, so the bytes come from the default key and not from the
    // old record. The default is then stored like a typed key.
    EXPECT_EQ(sentKey(2), (std::vector<std::uint8_t>{0xB4, 0xE2, 0xC7, 0xA9, 0xD1, 0xF3, 0x8E, 0x6B,
                                                     0x2C, 0x5A, 0x7D, 0x9E, 0x1F}));
    EXPECT_EQ(param("WEP128_KEY_3")->text, "B4E2C7A9D1F38E6B2C5A7D9E1F");
    EXPECT_EQ(param("WEP64_KEY_1")->text, "1111111111") << "the other length's keys stay";
}

TEST_F(SecurityPage, TheDefaultKeysAreASetting) {
    // The file is written before the monitor starts, so it is in place whenever the settings are
    // read. The second value has neither 26 characters nor hexadecimal digits alone, so the
    // built-in default is expected for level 2.
    folder.writeFile("res/Wlan.ini",
                     "[Languages]\nLanguage-1=English\n[English]\n"
                     "DefaultWepKey64=A1B2C3D4E5\nDefaultWepKey128=not a key\n");
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1)));
    EXPECT_EQ(read([] { return DefaultWepKeyText(1).str(); }), "A1B2C3D4E5");
    EXPECT_EQ(read([] { return DefaultWepKeyText(2).str(); }), "B4E2C7A9D1F38E6B2C5A7D9E1F")
        << "a setting that is no key of that length is ignored";
    deleteParam("WEP64_KEY_2");
    ASSERT_TRUE(click(IDC_OK_BUTTON));
    const auto key = sentKey(1);
    // At level 1 only the first 5 of the 13 bytes belong to the key, so the rest is left out of
    // the comparison.
    EXPECT_EQ(std::vector<std::uint8_t>(key.begin(), key.begin() + 5),
              (std::vector<std::uint8_t>{0xA1, 0xB2, 0xC3, 0xD4, 0xE5}));
    EXPECT_EQ(param("WEP64_KEY_2")->text, "A1B2C3D4E5");
}

TEST_F(SecurityPage, LowerCaseKeysAreSentAsTheirBytes) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1)));
    ASSERT_TRUE(retype(IDC_SEC_KEY1, "abcdef0123"));
    EXPECT_EQ(text(IDC_SEC_KEY1), "abcdef0123");
    ASSERT_TRUE(apply());
    EXPECT_TRUE(boxTexts().empty());
    const auto key = sentKey(0);
    EXPECT_EQ(std::vector<std::uint8_t>(key.begin(), key.begin() + 5),
              (std::vector<std::uint8_t>{0xAB, 0xCD, 0xEF, 0x01, 0x23}));
    // The box kept the lower-case letters; the check made by Apply turns them into upper case, and
    // that form is stored under both names.
    EXPECT_EQ(param("WEP_KEY_1")->text, "ABCDEF0123");
    EXPECT_EQ(param("WEP64_KEY_1")->text, "ABCDEF0123");
    EXPECT_EQ(param("WEP_KEY_2")->text, "2222222222") << "a mask keeps the stored key";
}

TEST_F(SecurityPage, EncryptionOffAppliedKeepsEveryKeyByte) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1, 3)));
    // The keys are copied before the change, so the later comparison covers all bytes, including
    // those beyond a 40-bit key.
    const auto before = sim().params.keys;
    ASSERT_TRUE(click(IDC_SEC_ENABLE));
    ASSERT_FALSE(checked(IDC_SEC_ENABLE));
    ASSERT_TRUE(apply());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(sim().params.encryptionLevel, 0);
    EXPECT_EQ(sim().params.authType, AUTH_AUTOMATIC);
    EXPECT_EQ(sim().params.wepIndex, 3);
    // Level 0 must not blank the key material: the keys stay in the record so that encryption can
    // be switched on again with them.
    EXPECT_EQ(sim().params.keys, before);
    EXPECT_EQ(param("EncryptionLevel")->text, "0");
    EXPECT_EQ(param("AuthenticationType")->text, "2");
    EXPECT_EQ(param("WEP_KEY_INDEX")->text, "3") << "as the driver wrote it; not rewritten";
}

TEST_F(SecurityPage, LeavingAndComingBackShowsTheStateAsLeft) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1)));
    ASSERT_TRUE(retype(IDC_SEC_KEY2, "0A0B0C0D0E"));
    ASSERT_TRUE(click(IDC_SEC_RADIO4));
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    ASSERT_EQ(currentPage(), PAGE_CONFIG);
    ASSERT_TRUE(showPage(PAGE_SECURITY));
    // A typed key beside masked ones is fine, since a mask may not be mixed with digits only
    // within one box. The typed key is complete, so the page could be left.
    EXPECT_EQ(keyTexts(), (std::vector<std::string>{kMask10, "0A0B0C0D0E", kMask10, kMask10}));
    EXPECT_TRUE(checked(IDC_SEC_RADIO4));
    EXPECT_FALSE(checked(IDC_SEC_RADIO1));
    EXPECT_TRUE(checked(IDC_SEC_ENABLE));
    EXPECT_EQ(selection(IDC_SEC_KEY_LENGTH), 0);
    EXPECT_TRUE(applyEnabled());
    EXPECT_EQ(sim().params.wepIndex, 0) << "the driver has not been told yet";
}

TEST_F(SecurityPage, FailedWepQueryHidesThePageWithItsMessage) {
    ASSERT_TRUE(open(WindowsVersion::Win2000, WepScenario(2, 1)));
    failNext(OID_PRIV_WEP);
    // The pick succeeds although the load fails; the failure shows in the message, the loaded flag
    // and the hidden page.
    ASSERT_TRUE(showPage(PAGE_SECURITY));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Failed to get WEP information"});
    EXPECT_FALSE(read([] { return g_bWepLoaded != FALSE; }));
    // Hidden it stays: no unchecked box and empty keys in its place.
    const HWND page = read([] { return g_securityPage.m_hWnd; });
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(ui->visible(page));
    // Two ticks let the monitor's periodic work run, which must not bring the page back.
    ui->advance(2 * kTick);
    EXPECT_FALSE(ui->visible(page));
}

// A Security page that could not read the WEP record was never loaded: neither OK nor
// Apply sends a WEP record built from its empty boxes, and encryption stays as the driver
// has it; whether the read failed at the first visit or at a later one.
TEST_F(SecurityPage, AFailedWepReadSendsNoWepStepOnOkOrApply) {
    enum class Press { kOkElsewhere, kApplyElsewhere, kOkOnThePage };
    const struct {
        const char* name;
        bool loadedBefore;  // a good visit of the page came first
        Press press;
    } cases[] = {
        {"first visit, OK on Configuration", false, Press::kOkElsewhere},
        {"first visit, Apply on Configuration", false, Press::kApplyElsewhere},
        {"first visit, OK on the page", false, Press::kOkOnThePage},
        {"later visit, OK on Configuration", true, Press::kOkElsewhere},
        {"later visit, Apply on Configuration", true, Press::kApplyElsewhere},
        {"later visit, OK on the page", true, Press::kOkOnThePage},
    };
    // Each case runs a whole monitor from start to close, so a case has to end with the monitor
    // closed before the next one opens.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(WindowsVersion::Win2000, WepScenario(2, ENCRYPTION_64)));
        ui->clearMessageBoxes();
        ASSERT_TRUE(showPage(PAGE_CONFIG));
        if (c.loadedBefore) {
            ASSERT_TRUE(showPage(PAGE_SECURITY));
            ASSERT_TRUE(showPage(PAGE_CONFIG));
        }
        // One failure is enough for the page's read and is used up by it. A WEP record sent by
        // mistake afterwards would go through and appear in the log instead of being hidden by the
        // fault.
        failNext(OID_PRIV_WEP, 1);
        ASSERT_TRUE(showPage(PAGE_SECURITY));
        ASSERT_EQ(boxTexts(), std::vector<std::string>{"Failed to get WEP information"});
        if (c.press != Press::kOkOnThePage) ASSERT_TRUE(showPage(PAGE_CONFIG));
        // The log is cleared after the page visits, so it holds only what OK or Apply causes.
        driver().clearLog();
        if (c.press == Press::kApplyElsewhere) {
            // Nothing was edited, and Apply is not enabled without a change, so its handler is
            // called directly.
            read([] { return g_pMainDialog->OnApply(); });
        } else {
            ASSERT_TRUE(click(IDC_OK_BUTTON));
            EXPECT_FALSE(dialogOpen());
        }
        for (const auto& e : driver().log())
            EXPECT_FALSE(e.what == "set" && e.oid == OID_PRIV_WEP) << "a WEP record was sent";
        EXPECT_EQ(sim().params.encryptionLevel, ENCRYPTION_64) << "encryption stays on";
        EXPECT_EQ(boxTexts().size(), 1u) << "nothing else to report";
        // OK has closed the dialog already, but Apply leaves it open, so it is closed here before
        // the monitor is.
        if (dialogOpen()) ASSERT_TRUE(pressEscape());
        EXPECT_EQ(closeNormally(), 0);
    }
}

TEST_F(SecurityPage, FailedWepSetStopsApplyAndKeepsTheEdits) {
    ASSERT_TRUE(openSecurity(WindowsVersion::Win2000, WepScenario(2, 1)));
    ASSERT_TRUE(retype(IDC_SEC_KEY1, "0102030405"));
    driver().clearLog();
    // The fault is set after the page has loaded, so the one failing request is the set made by
    // Apply.
    failNext(OID_PRIV_WEP, 1);
    ASSERT_TRUE(apply());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Failed to set WEP information"});
    EXPECT_EQ(currentPage(), PAGE_SECURITY);
    EXPECT_EQ(text(IDC_SEC_KEY1), "0102030405");
    // The WEP step comes before the configuration step, and its failure ends Apply, so no half of
    // the changes is sent.
    for (const auto& entry : driver().log())
        EXPECT_FALSE(entry.what == "set" && entry.oid == OID_PRIV_CONFIG)
            << "no configuration step";
    // The registry still has the old key: it is updated only once the driver has accepted the
    // record.
    EXPECT_EQ(param("WEP_KEY_1")->text, "1111111111");
}

TEST(KeyTextToBytesTable, DigitPairsUpToTheLevelsLength) {
    struct Case {
        const char* text;
        BYTE level;
        std::vector<BYTE> field;  // all 13 bytes afterwards, from 0xEE
    };
    // The filler 0xEE differs from the zero padding, so a byte the conversion wrote as zero can be
    // told from one it never touched.
    const std::vector<BYTE> e(13, 0xEE);
    auto with = [&](std::vector<BYTE> head) {
        std::vector<BYTE> out = e;
        std::copy(head.begin(), head.end(), out.begin());
        return out;
    };
    // Level 1 writes 5 bytes and leaves the other 8 alone; level 2 writes all 13. In "123" the
    // pair 12 gives 0x12, the single 3 gives 0x03, and zeros follow. In "1G2345" the pair 1G stops
    // at the G and gives 0x01, yet the next pairs still start at 23 and 45. Ten digits at level 2
    // give 5 bytes and 8 zeros.
    const Case cases[] = {
        {"0123456789", 1, with({0x01, 0x23, 0x45, 0x67, 0x89})},
        {"abcdefABCD", 1, with({0xAB, 0xCD, 0xEF, 0xAB, 0xCD})},
        {"B4E2C7A9D1F38E6B2C5A7D9E1F",
         2,
         {0xB4, 0xE2, 0xC7, 0xA9, 0xD1, 0xF3, 0x8E, 0x6B, 0x2C, 0x5A, 0x7D, 0x9E, 0x1F}},
        {"123", 1, with({0x12, 0x03, 0x00, 0x00, 0x00})},
        {"1G2345", 1, with({0x01, 0x23, 0x45, 0x00, 0x00})},
        {"0123456789", 2, with({0x01, 0x23, 0x45, 0x67, 0x89, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> field = e;
        CSecurityPage::KeyTextToBytes(c.text, c.level, field.data());
        EXPECT_EQ(field, c.field) << c.text;
    }
}

}  // namespace
}  // namespace monitor_test
