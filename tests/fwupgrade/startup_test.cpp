// The utility's start: exactly one adapter of radio type 1 or 2, its bus type and MAC
// address, the texts and logo of the language file, the language written back to the
// profile, the About item.

#include "tests/fwupgrade/upgrade_run.h"

#include "platform/afx/cmenu.h"
#include "platform/win32/profile.h"

namespace upgrade_test {
namespace {

// One way for the start to be refused. `arrange` edits the built-in scenario before the utility
// sees it, so a row holds just its difference from a start that works, and `message` is compared
// with the text of the single box shown.
struct StartCase {
    const char* name;
    std::function<void(Scenario&)> arrange;
    const char* message;  // the message box shown before the utility ends
};

class StartRefused : public UpgradeRun, public ::testing::WithParamInterface<StartCase> {};

// A refusal counts as a normal end: the thread must still return 0. Joining comes before `boxes()`
// is read, so the utility has finished by the time its messages are counted.
TEST_P(StartRefused, ShowsItsMessageAndEnds) {
    Scenario s = Scenario::builtIn();
    GetParam().arrange(s);
    EXPECT_FALSE(start(s)) << "the dialog closes before anyone can act on it";
    EXPECT_EQ(thread->join(), 0);
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, GetParam().message);
    // The lookup may give nothing, as when a case has removed the adapters, so the handle count is
    // checked just where there is a status to ask.
    if (auto status = driver().status(kAdapter)) {
        EXPECT_EQ(status->openHandles, 0u) << "every probe and request closed";
    }
}

const StartCase kRefused[] = {
    {"NoAdapter", [](Scenario& s) { s.adapters.clear(); },
     "No wireless adapter detected. Plug in the adapter that must be upgraded"},
    {"OnlyRadioType3", [](Scenario& s) { s.adapters[0].radioType = 3; },
     "No wireless adapter detected. Plug in the adapter that must be upgraded"},
    {"TwoAdapters",
     [](Scenario& s) {
         // Added to the list rather than put in place of an entry, so the built-in scenario's own
         // adapter stays and the count passes one.
         s.adapters.push_back(skyglass::simdriver::AdapterSetup::make(1, "Kovix USB AirQuill", 2));
     },
     "More than one WLAN adapters detected. Only the adapter that must be upgraded must be "
     "present. Please remove all other adapters."},
};
// GoogleTest builds the test's name from this text, so a row's name must be unique and hold
// nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Adapters, StartRefused, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers the caption and icon, which the table of refused starts leaves unchecked. The mask drops
// the button bits from the box's type, so the comparison is of the icon alone.
TEST_F(UpgradeRun, NoAdapterMessageHasTheStartCaptionAndTheInformationIcon) {
    Scenario s = Scenario::builtIn();
    s.adapters.clear();
    start(s);
    thread->join();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "WLAN F/W Utility");
    EXPECT_EQ(boxes()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
}

struct MacReplyCase {
    const char* name;
    Fault::Kind kind;
    // Empty means that no count is claimed, which is not the same as 0: the NoBytes row claims a
    // reply of zero length.
    std::optional<std::uint32_t> count;  // the byte count the reply claims
    std::vector<std::uint8_t> bytes;     // kValue: the reply itself
};

class MacReply : public UpgradeRun, public ::testing::WithParamInterface<MacReplyCase> {};

// A MAC address is six bytes: a failed request and any other length alike mean the
// device did not answer as it must, and no address is made up from the missing bytes.
TEST_P(MacReply, OtherThanSixBytesEndsWithACommunicationFailure) {
    const MacReplyCase& c = GetParam();
    // The fault goes in through the callback of `start`, not after it returns: the utility asks
    // for the address while starting, and by then the refusal would already be decided.
    const bool started = start(Scenario::builtIn(), [&] {
        addFault(c.kind, OID_802_3_CURRENT_ADDRESS, c.bytes, -1, c.count);
    });
    EXPECT_FALSE(started) << "the dialog closes before anyone can act on it";
    // Reached when the expectation above has failed and the dialog is open. Closing it lets the
    // thread end; otherwise the join below would wait on a dialog nobody answers.
    if (started) ui->click(IDCANCEL);
    thread->join();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Failed to communicate with device");
}

// Both sides of the rule are here: a request that fails outright, and replies of four, five and
// zero bytes, which must all lead to the same message.
const MacReplyCase kMacReplies[] = {
    {"Failed", Fault::Kind::kFail, std::nullopt, {}},
    {"FourBytes", Fault::Kind::kValue, std::nullopt, {0x00, 0x0A, 0xBC, 0xDE}},
    {"FiveBytesCounted", Fault::Kind::kShort, 5, {}},
    {"NoBytes", Fault::Kind::kShort, 0, {}},
};
INSTANTIATE_TEST_SUITE_P(Replies, MacReply, ::testing::ValuesIn(kMacReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradeRun, UsbAdapterShowsUsbAndItsMacAddress) {
    Scenario s = UsbScenario();
    // Bytes below 0x10 show that leading zeros are kept: 0x00 must read "00" and 0x0A must read
    // "0A", in upper case with hyphens between.
    s.adapters[0].mac = {0x00, 0x0A, 0xBC, 0xDE, 0xF0, 0x12};
    ASSERT_TRUE(start(s));
    EXPECT_EQ(text(IDC_BUS_TYPE), "USB");
    EXPECT_EQ(text(IDC_MAC_ADDRESS), "00-0A-BC-DE-F0-12");
    EXPECT_EQ(text(IDC_STATUS), "Press Upgrade to select file...");
    EXPECT_TRUE(boxes().empty());
}

// No language file is written for this test, so the texts compared are the utility's own defaults.
TEST_F(UpgradeRun, PcmciaAdapterShowsPcmciaAndEveryDefaultText) {
    ASSERT_TRUE(start());
    EXPECT_EQ(ui->text(ui->activeDialog()), "Wireless LAN Firmware Upgrade Utility");
    EXPECT_EQ(text(IDC_BUS_TYPE), "PCMCIA");
    EXPECT_EQ(text(IDC_BUS_TYPE_LABEL), "Bus Type");
    EXPECT_EQ(text(IDC_MAC_ADDRESS_LABEL), "MAC address");
    EXPECT_EQ(text(IDC_CARD_INFO_BORDER), "Card Info");
    EXPECT_EQ(text(IDC_STATUS_BORDER), "Status");
    EXPECT_EQ(text(IDOK), "Upgrade");
    EXPECT_EQ(text(IDCANCEL), "Exit");
    // Nothing stays open between requests.
    EXPECT_EQ(driver().status(kAdapter)->openHandles, 0u);
    // Begins as true so that the test fails if the lambda never sets it. Either a handle or an
    // event still held counts as open, and the dialog's object is read on its own thread.
    bool channelOpen = true;
    ui->onUiThread([&] {
        const CRequestChannel& channel = dialog()->m_adapter.Channel();
        channelOpen = channel.GetHandle() != INVALID_HANDLE_VALUE || channel.GetEvent() != nullptr;
    });
    EXPECT_FALSE(channelOpen);
}

struct LanguageCase {
    const char* name;
    const char* profileLanguage;  // null: no profile value
    const char* languageFile;     // null: no file
    const char* title;
    // The language expected in the profile after the utility ends. It can name a language that the
    // file does not have.
    const char* writtenBack;
};

class LanguageChoice : public UpgradeRun, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoice, TitleComesFromTheProfilesLanguageWhichIsWrittenBack) {
    const LanguageCase& c = GetParam();
    // The file and the profile value must be in place before `start`, since the title is already
    // chosen when the dialog appears.
    if (c.languageFile) folder.writeFile("res/dfu.oem", c.languageFile);
    if (c.profileLanguage)
        WritePrivateProfileStringA("Settings", "Language", c.profileLanguage, "flashwise.INI");
    ASSERT_TRUE(start());
    EXPECT_EQ(ui->text(ui->activeDialog()), c.title);
    ui->click(IDCANCEL);
    EXPECT_EQ(thread->join(), 0);
    char value[64] = {};
    // Read after the join, so that the write has happened. The default "(none)" tells a value that
    // was never written from one that was.
    GetPrivateProfileStringA("Settings", "Language", "(none)", value, sizeof value, "flashwise.INI");
    EXPECT_STREQ(value, c.writtenBack);
}

// The two sections differ in their title, so the window's title shows which section was used.
constexpr const char* kTwoLanguages =
    "[Languages]\nLanguage-1=English\nLanguage-2=Deutsch\n"
    "[English]\nDlgTitle=English title\n[Deutsch]\nDlgTitle=Deutscher Titel\n";

// The last row separates the two results: "Klingon" has no section, so the default title appears,
// yet the name goes back to the profile unchanged instead of becoming "English".
const LanguageCase kLanguages[] = {
    {"NoFileNoValue", nullptr, nullptr, "Wireless LAN Firmware Upgrade Utility", "English"},
    {"NoValueTakesEnglish", nullptr, kTwoLanguages, "English title", "English"},
    {"ValueChoosesTheSection", "Deutsch", kTwoLanguages, "Deutscher Titel", "Deutsch"},
    {"UnknownLanguageShowsDefaults", "Klingon", kTwoLanguages,
     "Wireless LAN Firmware Upgrade Utility", "Klingon"},
};
INSTANTIATE_TEST_SUITE_P(Profile, LanguageChoice, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

// The logo is the bitmap LogoBmp names in the res folder; without the key the path is the
// folder itself, and the picture stays empty.
TEST_F(UpgradeRun, LogoComesFromLogoBmpAndStaysEmptyWithoutIt) {
    struct Case {
        const char* name;
        const char* file;
        bool image;
    };
    const std::string bmp = [] {
        std::ifstream in(std::string(SKYGLASS_SOURCE_DIR_DEFAULT) + "/res/dfulogo.bmp",
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // A file that cannot be read gives an empty string, which would make the "named" case fail for
    // a reason unrelated to the utility.
    ASSERT_FALSE(bmp.empty());
    const Case cases[] = {
        {"named", "[Languages]\nLanguage-1=English\n[English]\nLogoBmp=logo.bmp\n", true},
        {"missing key", "[Languages]\nLanguage-1=English\n[English]\nDlgTitle=x\n", false},
        {"missing file", "[Languages]\nLanguage-1=English\n[English]\nLogoBmp=none.bmp\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.writeFile("res/dfu.oem", c.file);
        // Written for every case, so the two cases that expect no picture have a good bitmap lying
        // in the folder and must still not show it.
        folder.writeFile("res/logo.bmp", bmp);
        ASSERT_TRUE(start());
        const auto description = ui->describe(ui->control(IDC_LOGO));
        const auto image = description.extra.find("image");
        // A missing "image" entry and an empty one both count as no picture.
        EXPECT_EQ(image != description.extra.end() && !image->second.empty(), c.image);
        ui->click(IDCANCEL);
        // Each pass starts the utility again, so the previous one must have ended first.
        thread->join();
    }
}

TEST_F(UpgradeRun, AboutIsTheLastSystemMenuItemAfterASeparator) {
    ASSERT_TRUE(start());
    HWND dialogWindow = ui->activeDialog();
    std::vector<std::pair<UINT, std::string>> items;
    ui->onUiThread([&] {
        // FALSE asks for the window's own copy of the menu, with the items added to it; TRUE would
        // reset it to the standard one.
        HMENU menu = GetSystemMenu(dialogWindow, FALSE);
        const int count = GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i) {
            // Cleared on each pass, so a separator, which has no text, is recorded as an empty
            // label.
            char label[64] = {};
            GetMenuStringA(menu, i, label, sizeof label, MF_BYPOSITION);
            items.emplace_back(GetMenuItemID(menu, i), label);
        }
    });
    // Guards the `size() - 2` index below, which would wrap round on a shorter list.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items.back(), std::make_pair(IDM_ABOUTBOX, std::string("&About Flashwise...")));
    EXPECT_EQ(items[items.size() - 2].second, "") << "a separator before it";
    ASSERT_TRUE(ui->systemCommand(dialogWindow, IDM_ABOUTBOX));
    EXPECT_EQ(ui->text(ui->activeDialog()), "About Flashwise");
    ui->click(IDOK);
    // Closing the About box must give control back to the same main dialog, not end the utility.
    EXPECT_EQ(ui->activeDialog(), dialogWindow);
}

}  // namespace
}  // namespace upgrade_test
