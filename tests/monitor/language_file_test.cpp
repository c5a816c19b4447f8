/*
 * Checks how the monitor picks its language file and how CLanguageFile turns a key and a default
 * into the text shown. The cases write small files into a run folder of their own and look them up
 * by relative names such as .\res\Wlan.ini. Load reads the list of languages and settles on the
 * first one; later lookups read that language's section and fall back to the default given by the
 * caller. Further cases change the file between lookups to show that no stale text is returned.
 * The last two run the table of monitor texts against the shipped file, in English and in German.
 */
#include "monitor/language_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/monitor/monitor_test_support.h"

namespace {

using monitor_test::ScopedCurrentFolder;
using monitor_test::ScopedRunFolder;

TEST(LanguageFile, NoResFolderGivesEveryDefault) {
    ScopedRunFolder run;
    EXPECT_EQ(ChooseMonitorLanguageFile(), "");

    CLanguageFile lookup;
    // A lookup with no file loaded answers with the default, and a null default comes back as an
    // empty text.
    EXPECT_EQ(lookup.GetUiText("ToolTipText", "Wireless LAN Monitor"), "Wireless LAN Monitor");
    EXPECT_EQ(lookup.GetUiText("TaskBarOkIcon", ""), "");
    EXPECT_EQ(lookup.GetUiText("TaskBarOkIcon", nullptr), "");

    // The firmware utility attaches its file whether or not it exists.
    CLanguageFile firmware(kFirmwareLanguageFile, kLanguageListSection);
    // Constructing with the name of a file that does not exist is no error: the list and the
    // language stay empty, and lookups give their defaults.
    EXPECT_TRUE(firmware.Languages().empty());
    EXPECT_EQ(firmware.GetLanguage(), "");
    EXPECT_EQ(firmware.GetUiText("DlgTitle", "Wireless LAN Firmware Upgrade Utility"),
              "Wireless LAN Firmware Upgrade Utility");
}

TEST(LanguageFile, MonitorPrefersOemFileThenIni) {
    ScopedRunFolder run;
    run.writeFile("res/Wlan.ini", "[Languages]\nLanguage-1=English\n[English]\nDlgTitle=ini\n");
    EXPECT_EQ(ChooseMonitorLanguageFile(), ".\\res\\Wlan.ini");

    // The .ini stays in place, so this choice shows that the .oem wins when both exist.
    run.writeFile("res/Wlan.oem", "[Languages]\nLanguage-1=English\n[English]\nDlgTitle=oem\n");
    const std::string chosen = ChooseMonitorLanguageFile();
    EXPECT_EQ(chosen, ".\\res\\Wlan.oem");

    CLanguageFile lookup;
    EXPECT_TRUE(lookup.Load(chosen.c_str(), kLanguageListSection));
    EXPECT_EQ(lookup.GetUiText("DlgTitle", "default"), "oem");
}

// The name returned is the fixed spelling, not the one on disk, and must still open RES/WLAN.INI.
// Section names and keys are matched without regard to case as well: "DlgTitle" finds "dlgtitle".
TEST(LanguageFile, FileNamesMatchWithoutRegardToCase) {
    ScopedRunFolder run;
    run.writeFile("RES/WLAN.INI", "[languages]\nLANGUAGE-1=English\n[english]\ndlgtitle=Found\n");
    const std::string chosen = ChooseMonitorLanguageFile();
    ASSERT_EQ(chosen, ".\\res\\Wlan.ini");
    CLanguageFile lookup;
    ASSERT_TRUE(lookup.Load(chosen.c_str(), kLanguageListSection));
    EXPECT_EQ(lookup.GetUiText("DlgTitle", "default"), "Found");
}

TEST(LanguageFile, AFolderNamedLikeTheFileIsNotAttached) {
    ScopedRunFolder run;
    // A test for mere existence would pick this folder, since the .oem name is preferred.
    std::filesystem::create_directories(run.folder() / "res" / "Wlan.oem");
    run.writeFile("res/Wlan.ini", "[Languages]\nLanguage-1=English\n");
    EXPECT_EQ(ChooseMonitorLanguageFile(), ".\\res\\Wlan.ini");
}

// Entries are numbered from 1 and read until one is absent or empty. In a.ini Language-2 is
// absent, so Deutsch under number 3 is not listed although its section exists; in b.ini the empty
// Language-2 hides English in the same way.
TEST(LanguageFile, ListEndsAtFirstMissingOrEmptyEntry) {
    ScopedRunFolder run;
    run.writeFile("res/a.ini",
                  "[Languages]\nLanguage-1=English\nLanguage-3=Deutsch\n"
                  "[English]\nTab1=State\n[Deutsch]\nTab1=Zustand\n");
    run.writeFile("res/b.ini",
                  "[Languages]\nLanguage-1=Deutsch\nLanguage-2=\nLanguage-3=English\n");

    CLanguageFile lookup;
    EXPECT_TRUE(lookup.Load(".\\res\\a.ini", "Languages"));
    EXPECT_EQ(lookup.Languages(), std::vector<std::string>{"English"});
    EXPECT_EQ(lookup.GetLanguage(), "English");
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "State");

    // Loading into the same object replaces the list instead of adding to it.
    EXPECT_TRUE(lookup.Load(".\\res\\b.ini", "Languages"));
    EXPECT_EQ(lookup.Languages(), std::vector<std::string>{"Deutsch"});
}

// Load reports failure when no language is listed, even though the file itself can be read. With
// no language chosen there is no section to look in, so the Tab1 under [English] is not used.
TEST(LanguageFile, MissingListSectionLeavesLanguageEmpty) {
    ScopedRunFolder run;
    run.writeFile("res/Wlan.ini", "[English]\nTab1=State\n");
    CLanguageFile lookup;
    EXPECT_FALSE(lookup.Load(".\\res\\Wlan.ini", "Languages"));
    EXPECT_EQ(lookup.GetLanguage(), "");
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "Status");
    // A reload forgets the languages of the file loaded before.
    run.writeFile("res/other.ini", "[Languages]\nLanguage-1=English\n[English]\nTab1=State\n");
    EXPECT_TRUE(lookup.Load(".\\res\\other.ini", "Languages"));
    // The failed load must also drop English from the load before; otherwise Tab1 would be found
    // in this file's [English] section and give "State".
    EXPECT_FALSE(lookup.Load(".\\res\\Wlan.ini", "Languages"));
    EXPECT_TRUE(lookup.Languages().empty());
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "Status");
}

TEST(LanguageFile, SetLanguageChoosesTheSectionRead) {
    ScopedRunFolder run;
    run.writeFile("res/dfu.oem",
                  "[Languages]\nLanguage-1=English\nLanguage-2=Deutsch\n"
                  "[English]\nDlgTitle=Upgrade\n[Deutsch]\nDlgTitle=Aktualisierung\n");
    // The constructor loads the file at once, so the first listed language is already chosen
    // without a call to Load.
    CLanguageFile lookup(kFirmwareLanguageFile, kLanguageListSection);
    EXPECT_EQ(lookup.GetLanguage(), "English");
    // The name is kept as it was given, here in lower case, and still finds the [Deutsch] section.
    lookup.SetLanguage("deutsch");
    EXPECT_EQ(lookup.GetLanguage(), "deutsch");
    EXPECT_EQ(lookup.GetUiText("DlgTitle", "x"), "Aktualisierung");
    EXPECT_EQ(lookup.GetUiText("BusType", "Bus Type"), "Bus Type");
    // The name is not checked against the list: an unknown language is accepted, and its lookups
    // give the default because no section matches. A null name clears the choice.
    lookup.SetLanguage("Klingon");
    EXPECT_EQ(lookup.GetUiText("DlgTitle", "x"), "x");
    lookup.SetLanguage(nullptr);
    EXPECT_EQ(lookup.GetLanguage(), "");
}

// The limit holds for list entries as well as for texts: 2100 characters and 2500 characters both
// come back as the first 1999, with no failure reported.
TEST(LanguageFile, LongValueIsCutTo1999Characters) {
    ScopedRunFolder run;
    const std::string value(2500, 'w');
    run.writeFile("res/Wlan.ini",
                  "[Languages]\nLanguage-1=English\nLanguage-2=" + std::string(2100, 'L') +
                      "\n[English]\nDlgTitle=" + value + "\n");
    CLanguageFile lookup;
    ASSERT_TRUE(lookup.Load(".\\res\\Wlan.ini", "Languages"));
    ASSERT_EQ(lookup.Languages().size(), 2u);
    EXPECT_EQ(lookup.Languages()[1], std::string(1999, 'L'));
    EXPECT_EQ(lookup.GetUiText("DlgTitle", "default"), value.substr(0, 1999));
}

// Some keys in the monitor's table end in a blank. The file has the blank before the equals sign
// and the caller passes it too; the pair must still meet, or the translation would be lost and the
// default shown.
TEST(LanguageFile, KeyWithTrailingBlankIsPassedAndFound) {
    ScopedRunFolder run;
    run.writeFile("res/Wlan.ini",
                  "[Languages]\nLanguage-1=English\n[English]\n"
                  "FailedToGetConfigurationErrorMessage =Configuration unreadable\n");
    CLanguageFile lookup;
    ASSERT_TRUE(lookup.Load(".\\res\\Wlan.ini", "Languages"));
    EXPECT_EQ(
        lookup.GetUiText("FailedToGetConfigurationErrorMessage ", "Failed to get configuration"),
        "Configuration unreadable");
}

// One Load is enough: later edits show without loading again, and a file that has since been
// removed gives the default, not the last text read.
TEST(LanguageFile, EveryLookupReadsTheFileAsItIsNow) {
    ScopedRunFolder run;
    run.writeFile("res/Wlan.ini", "[Languages]\nLanguage-1=English\n[English]\nTab1=One\n");
    CLanguageFile lookup;
    ASSERT_TRUE(lookup.Load(".\\res\\Wlan.ini", "Languages"));
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "One");
    // A longer text, so that an unchanged size cannot hide the edit.
    run.writeFile("res/Wlan.ini", "[Languages]\nLanguage-1=English\n[English]\nTab1=Other one\n");
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "Other one");
    std::filesystem::remove(run.folder() / "res" / "Wlan.ini");
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "Status");
}

// Every way a file changes on disk shows at the very next lookup, though unchanged files
// are answered from memory: rewritten in place at the same size, replaced by a rename
// (as editors and the profile writer do), removed, its folder renamed away and back.
TEST(LanguageFile, EveryKindOfChangeShowsAtTheNextLookup) {
    ScopedRunFolder run;
    const auto file = run.folder() / "res" / "Wlan.ini";
    // The value comes last, so texts of equal length give files of equal size and the edit below
    // can find its place by counting.
    auto text = [](const char* value) {
        return std::string("[Languages]\nLanguage-1=English\n[English]\nTab1=") + value + "\n";
    };
    run.writeFile("res/Wlan.ini", text("AAAA"));
    CLanguageFile lookup;
    ASSERT_TRUE(lookup.Load(".\\res\\Wlan.ini", "Languages"));
    // Asked three times, so that a remembered answer is in use before the file changes.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "AAAA");

    {  // in place, same size, within the same clock tick as the read before
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        // text("") ends in "Tab1=" and a line break, so its size less 1 is where the value starts:
        // 47 - 1 = 46. Writing "BBBB" and the line break there covers the old five bytes exactly.
        // The stream closes at the end of this block, which puts the bytes in the file before the
        // next lookup.
        out.seekp(static_cast<std::streamoff>(text("").size() - 1));
        out << "BBBB\n";
    }
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "BBBB");

    run.writeFile("res/new.tmp", text("CCCC"));
    // The new file takes over the old name at the same size, so neither the name nor the size
    // gives the change away.
    std::filesystem::rename(run.folder() / "res" / "new.tmp", file);
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "CCCC");

    std::filesystem::remove(file);
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "Status");
    // The lookup before found no file, and that answer must not be remembered either.
    run.writeFile("res/WLAN.INI", text("DDDD"));  // back, in another case
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "DDDD");

    // Here the file itself stays untouched and only the path to it breaks, so watching the file
    // alone would miss it.
    std::filesystem::rename(run.folder() / "res", run.folder() / "away");
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "Status");
    std::filesystem::rename(run.folder() / "away", run.folder() / "res");
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "DDDD");
}

// The same name in another current folder is another file.
TEST(LanguageFile, AnotherCurrentFolderIsAnotherFile) {
    ScopedRunFolder first;
    first.writeFile("res/Wlan.ini", "[Languages]\nLanguage-1=English\n[English]\nTab1=First\n");
    CLanguageFile lookup;
    ASSERT_TRUE(lookup.Load(".\\res\\Wlan.ini", "Languages"));
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "First");
    // The name given to Load is relative and is resolved anew at each lookup, so changing the
    // current folder switches files without another Load. The language chosen from the first file
    // stays in force.
    ScopedCurrentFolder second;
    second.writeFile("res/Wlan.ini", "[Languages]\nLanguage-1=English\n[English]\nTab1=Second\n");
    EXPECT_EQ(lookup.GetUiText("Tab1", "Status"), "Second");
}

// The monitor's key and default pairs, as the code passes them.
struct KeyDefault {
    // Passed exactly as written, with trailing blanks and odd spellings; a language file has to
    // use the same key to be found.
    const char* key;
    const char* text;
};
// AdHoc appears twice with different defaults. One stored text could not equal both, so the
// English check below can pass only while the shipped English section leaves that key out.
constexpr KeyDefault kMonitorTexts[] = {
    {"TaskBarOkIcon", ""},
    {"TaskBarNotOkIcon", ""},
    {"ToolTipText", "Wireless LAN Monitor"},
    {"DeviceDescription-1", ""},
    {"LanguageChangeTimerMsec", "2000"},
    {"Tab1", "Status"},
    {"Tab2", "Configuration"},
    {"Tab3", "Security"},
    {"Tab4", "Site Survey"},
    {"Tab5", "About"},
    {"DlgTitle", "Solvane QX300 USB Adapter Utility"},
    {"CancelButon", "Cancel"},
    {"ShowAdaptersList", "1"},
    {"FailedToSetWepInfoErrorMessage", "Failed to set WEP information"},
    {"FailedToSetConfigurationErrorMessage", "Failed to set device configuration"},
    {"FailedToGetConfigurationErrorMessage ", "Failed to get configuration"},
    {"OperatingMode", "Network Mode :"},
    {"Channel", "Channel :"},
    {"TxRate", "Transmit Rate :"},
    {"Status", "Connected to :"},
    {"SignalStrength", "Signal Strength :"},
    {"MaxRssi", "40"},
    {"MaxRssiRFMD", "100"},
    {"LinkQuality", "Link Quality :"},
    {"MaxLinkQuality", "40"},
    {"MaxLinkQualityRFMD", "100"},
    {"AdHoc", "802.11 Ad-Hoc"},
    {"Infrastructure", "Infrastructure"},
    {"FailedToResetStatisticsErrorMessage", "Failed to reset statistics"},
    {"ErrorMessage_C80211_MGMT_SC_AuthAlgNotSupported ",
     "Authentication Error. Check Encryption Settings"},
    {"ErrorMessage_C80211_MGMT_SC_AuthRejectChallenge",
     "Authentication Error. Check Encryption Settings"},
    {"ErrorMessage_C80211_MGMT_SC_AssDeniedBSSRate", "Association Denied. Check Supported Rates."},
    {"ErrorMessage_C80211_MGMT_SC_SupportCapabilities", "Association Denied. Check Capabilities."},
    {"ErrorMessage_C80211_MGMT_SC_Unspecified", "Association Denied. Unspecified Error."},
    {"ErrorMessage_C80211_MGMT_SC_ReassDenied", "Re-Association Denied."},
    {"ErrorMessage_C80211_MGMT_SC_AssDenied", "Association Denied."},
    {"ErrorMessage_C80211_MGMT_SC_AuthTransSeqNumError", "Authentication Error. Lost Sequence."},
    {"ErrorMessage_C80211_MGMT_SC_AuthRejectTimeout", "Authentication Error. Timeout."},
    {"ErrorMessage_C80211_MGMT_SC_AssDeniedHandleAP", "Association Denied. Maximum Capacity."},
    {"ErrorMessage_WEP_Required", "Enable Encryption to join this BSS"},
    {"ErrorMessage_WEP_Not_Required", "Disable Encryption to join this BSS"},
    {"ErrorUnknown", "Management Error"},
    {"Disabled", "(Disabled)"},
    {"Enabled", "(Enabled)"},
    {"PreambleType", "Preamble Type :"},
    {"FragThresh", "Fragmentation Threshold :"},
    {"RTSThresh", "RTS/CTS Threshold :"},
    {"Long", "Long"},
    {"Short", "Short"},
    {"1Mbps", "1 Mbps"},
    {"2Mbps", "2 Mbps"},
    {"55Mbps", "5.5 Mbps"},
    {"11Mbps", "11 Mbps"},
    {"Auto", "Auto"},
    {"FailedToSetErrorMessage", "Failed to set parameters"},
    {"WEPkey1", "Key 1 :"},
    {"WEPkey2", "Key 2 :"},
    {"WEPkey3", "Key 3 :"},
    {"WEPkey4", "Key 4 :"},
    {"WEPKeyToUse", "Default Key"},
    {"WEPMode", "Mode"},
    {"WEPModeMandatory", "Mandatory"},
    {"WEPModeOptional", "Optional"},
    {"AuthenticationType", "Authentication Type :"},
    {"AythTypeOpenSystem", "Open System"},
    {"AythTypeSharedKey", "Shared Key"},
    {"AythTypeAuto", "Auto"},
    {"WEP", "Key Length :"},
    {"WEP64Bit", "40 / 64 Bit"},
    {"WEP128Bit", "128 Bit"},
    {"FailedToGetWepInfoErrorMessage", "Failed to get WEP information"},
    {"InvalidWEPkeyMessage", "Invalid WEP Key"},
    {"InvalidWEPkeyLengthMessage", "Invalid WEP Key length"},
    {"Pleaseprovideallfourkeys", "Please provide all four key values"},
    {"ButtonRescan", "Re-Scan"},
    {"ColumnSSID", "SSID"},
    {"ColumnBSSID", "MAC Address"},
    {"ColumnChannel", "Channel"},
    {"ColumnSignal", "Signal"},
    {"ColumnWEP", "WEP"},
    {"ColumnBSStype", "Mode"},
    {"Yes", "Yes"},
    {"No", "No"},
    {"AdHoc", "Ad-Hoc"},
    {"FailedToCancelSiteSurveyErrorMessage", "Failed to cancel Site Survey"},
    {"FailedToInitiateSiteSurveyErrorMessage", "Failed to initiate Site Survey"},
    {"FailedToGetSiteSurveyStateErrorMessage", "Failed to get Site Survey state"},
    {"FailedToSelectAccessPointErrorMessage", "Failed to select Access Point"},
    {"FailedToGetVersionInfoErrorMessage", "Failed to get version information"},
    {"DriverVer", "Driver Version :"},
    {"FwVer", "Firmware Version :"},
    {"AppVer", "Version :"},
};

// The shipped res/Wlan.ini, copied into this case's run folder.
class ShippedLanguageFile : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running. The run folder is built before this,
    // so a relative SKYGLASS_SOURCE_DIR would be looked up from there and not from where the tests
    // were started.
    void SetUp() override {
        const char* source = std::getenv("SKYGLASS_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "SKYGLASS_SOURCE_DIR names the source tree";
        std::ifstream in(std::filesystem::path(source) / "res" / "Wlan.ini", std::ios::binary);
        ASSERT_TRUE(in) << "res/Wlan.ini is shipped";
        std::stringstream text;
        text << in.rdbuf();
        m_text = text.str();
        run.writeFile("res/Wlan.ini", m_text);
    }
    // The fixture is built anew for each test, so the cases do not share a folder.
    ScopedRunFolder run;
    std::string m_text;
};

TEST_F(ShippedLanguageFile, EnglishChangesNothingVisible) {
    CLanguageFile lookup;
    // Only Wlan.ini is copied into the folder, so that is the file chosen.
    ASSERT_TRUE(lookup.Load(ChooseMonitorLanguageFile().c_str(), kLanguageListSection));
    ASSERT_EQ(lookup.GetLanguage(), "English");
    // A key missing from the file passes as well, since the default then comes back; what fails is
    // an English entry that differs from the text built into the code.
    for (const auto& entry : kMonitorTexts)
        EXPECT_EQ(lookup.GetUiText(entry.key, entry.text), entry.text) << '"' << entry.key << '"';
}

TEST_F(ShippedLanguageFile, GermanTranslatesEveryText) {
    CLanguageFile lookup;
    ASSERT_TRUE(lookup.Load(ChooseMonitorLanguageFile().c_str(), kLanguageListSection));
    ASSERT_EQ(lookup.Languages(), (std::vector<std::string>{"English", "Deutsch"}));
    // Load has settled on English, the first in the list, so German must be asked for.
    lookup.SetLanguage("Deutsch");
    // Every key is present in the German section: a sentinel default never comes back.
    for (const auto& entry : kMonitorTexts) {
        const std::string key = entry.key;
        if (key.starts_with("DeviceDescription-")) continue;  // none listed: the built-ins
        // This proves only that the key is there, not that its text is translated. The leading
        // control character keeps the sentinel from matching a real entry.
        EXPECT_NE(lookup.GetUiText(entry.key, "\x01missing"), "\x01missing") << '"' << key << '"';
    }
    EXPECT_EQ(lookup.GetUiText("Tab2", "Configuration"), "Konfiguration");
    // This value is a number kept among the texts, and it must come through the German section
    // unchanged.
    EXPECT_EQ(lookup.GetUiText("LanguageChangeTimerMsec", "2000"), "2000");
}

}  // namespace
