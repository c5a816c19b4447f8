// The About page, run whole in the monitor on the test clock with the simulated adapter:
// the driver key's facts, the regional domain, the versions, the MAC address and the
// build date, with what each field keeps when its source cannot be used.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "adapter/driver_codes.h"
#include "monitor/about_page.h"
#include "platform/win32/registry.h"
#include "simdriver/scenario.h"
#include "tests/monitor/monitor_run.h"

namespace {

using namespace monitor_test;
using skyglass::simdriver::Fault;

// Starts the whole monitor on a described adapter, spoils one of the About page's sources where a
// case needs it, opens the page and compares its fields. startWith comes first, then changes to
// the registry or driver faults, then openAbout, because the page reads its sources as it opens
// and again at each poll. "Static" is the dialog template's own text and shows that a field was
// never written. The page object is global and outlives a run, so the fixture restores its build
// date between tests.
constexpr const char* kDriverKey =
    "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\0000";

// The fixture for these tests: it describes the adapter, edits the driver key under the running
// monitor and reads the page through its control ids.
class AboutRun : public MonitorRun {
  protected:
    ~AboutRun() override {
        // The page object outlives the run: the next case starts from the program's text.
        g_aboutPage.m_pszBuildDateText = m_savedBuildDate;
        // The page keeps its last build date here for later windows. Left filled, it would show in
        // the test that expects an empty field before the first successful refresh.
        g_aboutPage.m_strBuildDate.Empty();
    }

    void startWith(const std::string& adapterFields) {
        skyglass::simdriver::Scenario s;
        std::string error;
        // The fields are appended to a line that already gives index, name and radio. A failed
        // ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(skyglass::simdriver::parseScenario(
            "adapter index=0 name=\"Kovix 11Mbps Wireless LAN\" radio=2 " + adapterFields, &s,
            &error))
            << error;
        ASSERT_TRUE(start(WindowsVersion::Win2000, s));
        ui->advance(2 * kTick);
    }
    // "About..." from the tray menu.
    void openAbout() {
        ASSERT_TRUE(ui->trayRightClick());
        ASSERT_TRUE(ui->chooseMenu("About..."));
        // Compares addresses, so it proves that the global page object is the current one and not
        // just that some page opened.
        ASSERT_EQ(read([] { return g_pCurrentPage; }), &g_aboutPage);
    }
    std::string field(int id) const { return ui->text(ui->control(id)); }
    // The main dialog's tab control (the Status page has a control of the same id).
    HWND tabs() const {
        HWND dialog = ui->activeDialog();
        HWND item = nullptr;
        // GetDlgItem looks at the direct children of the main dialog and does not descend into the
        // page, so the page's control with the same id cannot be returned.
        ui->onUiThread([&] { item = GetDlgItem(dialog, IDC_PAGE_TAB); });
        return item;
    }

  public:
    // The driver key's values, written as another program (or a broken install) would.
    void setValue(const char* name, DWORD type, const std::vector<BYTE>& data) {
        HKEY key = nullptr;
        // Opens the key without creating it, so the monitor must have been started first.
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        // EXPECT and not ASSERT: after a failed write the function goes on and still closes the
        // key.
        EXPECT_EQ(RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // This and setValue are public because the case table's lambdas call them through an AboutRun
    // pointer. A test class derived from the fixture may not reach protected members that way.
    void setText(const char* name, const std::string& text) {
        // The closing NUL is stored too: "0503" takes five bytes, and an empty text one byte, so
        // it is a value that exists but is empty, unlike a deleted one.
        setValue(name, REG_SZ, std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1));
    }

  protected:
    void deleteValue(const char* name) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        // The result is not checked, so a name that is not there passes unnoticed.
        RegDeleteValueA(key, name);
        RegCloseKey(key);
    }
    void fault(DWORD oid, Fault::Kind kind) {
        Fault f;
        f.kind = kind;
        f.oid = oid;
        ASSERT_TRUE(driver().addFault(kAdapter, f));
    }

  private:
    // Read when the fixture is built, before a test can replace the text, and put back by the
    // destructor.
    const char* m_savedBuildDate = g_aboutPage.m_pszBuildDateText;
};

TEST_F(AboutRun, ShowsTheAdaptersFactsAndTheProgramsOwn) {
    startWith("mac=00:A0:C5:4E:11:01 regdomain=0x30 driver=2.0.5.1234 firmware=1.2.3.4 "
              "date=05032002 rev=A");
    // Set before the page opens, since opening it formats this text. The two dates come out
    // differently: the driver's is padded with a zero, the build date keeps its blanks.
    g_aboutPage.m_pszBuildDateText = "May  3 2002";
    openAbout();
    EXPECT_EQ(ui->describe(tabs()).selection, PAGE_ABOUT);
    EXPECT_EQ(field(IDC_ABOUT_DEVICE_NAME), "Kovix 11Mbps Wireless LAN");
    EXPECT_EQ(field(IDC_ABOUT_HW_REVISION), "Rev. A");
    EXPECT_EQ(field(IDC_ABOUT_DRV_DATE), "May. 03, 2002");
    EXPECT_EQ(field(IDC_ABOUT_REG_DOMAIN), "ETSI");
    // The version record's bytes 2, 0, 5, D2 04, then 1 0, 2 0, 3 0, 4 0.
    EXPECT_EQ(field(IDC_ABOUT_DRV_VERSION), "2.0.5.1234");
    EXPECT_EQ(field(IDC_ABOUT_FW_VERSION), "1.2.3.4");
    EXPECT_EQ(field(IDC_ABOUT_APP_VERSION), "3.1.4.8");
    EXPECT_EQ(field(IDC_ABOUT_MAC), "00-A0-C5-4E-11-01");
    EXPECT_EQ(field(IDC_ABOUT_BUILD_DATE), "May.  3 , 2002");
    EXPECT_EQ(field(IDC_ABOUT_DRV_VERSION_LABEL), "Driver Version :");
    EXPECT_EQ(field(IDC_ABOUT_FW_VERSION_LABEL), "Firmware Version :");
    EXPECT_EQ(field(IDC_ABOUT_APP_VERSION_LABEL), "Version :");
    EXPECT_TRUE(ui->visible(ui->control(IDC_ABOUT_MAC)));
    EXPECT_TRUE(ui->messageBoxes().empty());
}

// An unknown domain code or device ending leaves the field alone, but an unknown month does not:
// 13032002 is still shown, with 000 for the month.
TEST_F(AboutRun, UnknownCodesAndEndingsKeepTheTemplatesText) {
    struct Case {
        const char* fields;
        int id;
        const char* shown;
    };
    const Case cases[] = {
        {"regdomain=0x35", IDC_ABOUT_REG_DOMAIN, "Static"},
        {"regdomain=0x10", IDC_ABOUT_REG_DOMAIN, "FCC"},
        {"regdomain=0x41", IDC_ABOUT_REG_DOMAIN, "MKK1"},
        {"deviceid=USB\\VID_1A3D&PID_4101", IDC_ABOUT_HW_REVISION, "Static"},
        {"deviceid=USB\\VID_1A3D&PID_4102", IDC_ABOUT_HW_REVISION, "Rev. B"},
        {"date=13032002", IDC_ABOUT_DRV_DATE, "000. 03, 2002"},
        {"date=12312001", IDC_ABOUT_DRV_DATE, "Dec. 31, 2001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        startWith(c.fields);
        openAbout();
        EXPECT_EQ(field(c.id), c.shown);
        // Every row starts a monitor of its own, so this one has to be closed before the next
        // begins.
        closeNormally();
    }
}

TEST_F(AboutRun, RegistryValuesThatCannotBeUsedLeaveTheirField) {
    struct Case {
        const char* what;
        const char* name;
        int id;
        // Writes the value; null deletes it.
        std::function<void(AboutRun*)> write;
    };
    const Case cases[] = {
        {"missing name", "DriverDesc", IDC_ABOUT_DEVICE_NAME, nullptr},
        {"number name", "DriverDesc", IDC_ABOUT_DEVICE_NAME,
         [](AboutRun* t) { t->setValue("DriverDesc", REG_DWORD, {1, 0, 0, 0}); }},
        {"empty name", "DriverDesc", IDC_ABOUT_DEVICE_NAME,
         [](AboutRun* t) { t->setText("DriverDesc", ""); }},
        {"missing id", "MatchingDeviceId", IDC_ABOUT_HW_REVISION, nullptr},
        {"binary id", "MatchingDeviceId", IDC_ABOUT_HW_REVISION,
         [](AboutRun* t) { t->setValue("MatchingDeviceId", REG_BINARY, {'4', '1', '0', '2'}); }},
        {"short id", "MatchingDeviceId", IDC_ABOUT_HW_REVISION,
         [](AboutRun* t) { t->setText("MatchingDeviceId", "102"); }},
        {"missing date", "Date", IDC_ABOUT_DRV_DATE, nullptr},
        {"number date", "Date", IDC_ABOUT_DRV_DATE,
         [](AboutRun* t) { t->setValue("Date", REG_DWORD, {0x32, 0x30, 0x30, 0x32}); }},
        {"short date", "Date", IDC_ABOUT_DRV_DATE, [](AboutRun* t) { t->setText("Date", "0503"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The values start out usable, so a field left at "Static" can only come from the change
        // made below, before the page opens.
        startWith("rev=B date=05032002");
        if (c.write) {
            c.write(this);
        } else {
            deleteValue(c.name);
        }
        openAbout();
        EXPECT_EQ(field(c.id), "Static");
        // The other facts are shown all the same.
        EXPECT_EQ(field(IDC_ABOUT_DRV_VERSION), "2.1.0.17");
        // A value that becomes usable shows at the next poll.
        if (c.id == IDC_ABOUT_DRV_DATE) {
            // Writing the text replaces the type as well as the data, so this repairs the deleted,
            // the numeric and the short date alike.
            setText("Date", "07042003");
            ui->advance(kTick);
            EXPECT_EQ(field(c.id), "Jul. 04, 2003");
        }
        closeNormally();
    }
}

TEST_F(AboutRun, ALongDeviceNameShowsWhatItsBufferHolds) {
    startWith("");
    setText("DriverDesc", "Kovix PCMCIA AirQuill-R (5V) with a longer name");
    openAbout();
    // The first 29 of 47 characters, the last one a blank: a long name is cut, not refused.
    EXPECT_EQ(field(IDC_ABOUT_DEVICE_NAME), "Kovix PCMCIA AirQuill-R (5V) ");
}

TEST_F(AboutRun, AnUnreadableVersionHidesThePageAndSaysSo) {
    startWith("");
    fault(OID_PRIV_VERSION, Fault::Kind::kShort);
    openAbout();
    const auto boxes = ui->messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to get version information");
    EXPECT_EQ(field(IDC_ABOUT_DRV_VERSION), "Static");
    // The address has no fault of its own. It stays unset because the page gives up at the version
    // record, which it reads first.
    EXPECT_EQ(field(IDC_ABOUT_MAC), "Static");
    // The page hid itself during its initialisation and is not shown for its template;
    // the poll's refresh cannot read the record either and keeps it hidden.
    EXPECT_FALSE(ui->visible(read([] { return g_aboutPage.m_hWnd; })));
    EXPECT_FALSE(ui->visible(ui->control(IDC_ABOUT_DRV_VERSION)));
    ui->advance(kTick);
    EXPECT_FALSE(ui->visible(ui->control(IDC_ABOUT_DRV_VERSION)));
    ui->advance(kTick);
    EXPECT_FALSE(ui->visible(ui->control(IDC_ABOUT_DRV_VERSION)));
    EXPECT_EQ(ui->messageBoxes().size(), 1u) << "the poll's refresh shows no message";
}

TEST_F(AboutRun, AnUnreadableMacLeavesTheBuildDateAsItStood) {
    startWith("driver=2.0.5.1234");
    g_aboutPage.m_pszBuildDateText = "May  3 2002";
    fault(OID_802_3_CURRENT_ADDRESS, Fault::Kind::kFail);
    openAbout();
    const auto boxes = ui->messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to get version information");
    EXPECT_TRUE(ui->visible(ui->control(IDC_ABOUT_DRV_VERSION)));
    // The version is read before the address, so it is already in place when the address fails.
    // The build date comes after the address and is not reached.
    EXPECT_EQ(field(IDC_ABOUT_DRV_VERSION), "2.0.5.1234");
    EXPECT_EQ(field(IDC_ABOUT_MAC), "Static");
    EXPECT_EQ(field(IDC_ABOUT_BUILD_DATE), "") << "no refresh has succeeded yet";

    // Once the address reads, the build date is set and kept for the next window.
    driver().clearFaults(kAdapter);
    ui->advance(kTick);
    EXPECT_EQ(field(IDC_ABOUT_BUILD_DATE), "May.  3 , 2002");
    fault(OID_802_3_CURRENT_ADDRESS, Fault::Kind::kFail);
    // Leaving the tab and returning makes the page build its window again. The address fails once
    // more, so the date shown can only be the one kept in the page object.
    ASSERT_TRUE(ui->pick(tabs(), PAGE_STATUS));
    ASSERT_TRUE(ui->pick(tabs(), PAGE_ABOUT));
    EXPECT_EQ(field(IDC_ABOUT_BUILD_DATE), "May.  3 , 2002");
}

TEST_F(AboutRun, ItsOkCommandHidesThePageAndItsCancelDoesNothing) {
    startWith("");
    openAbout();
    HWND mac = ui->control(IDC_ABOUT_MAC);
    HWND page = read([] { return g_aboutPage.GetSafeHwnd(); });
    ASSERT_TRUE(ui->visible(mac));
    // What Enter and Escape send when the focus is within the page.
    ui->onUiThread([&] { PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    ui->waitIdle();
    EXPECT_TRUE(dialogOpen());
    EXPECT_TRUE(ui->visible(mac));
    ui->onUiThread([&] { PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); });
    ui->waitIdle();
    EXPECT_TRUE(dialogOpen());
    // The address field disappears along with its page, while the main dialog stays open.
    EXPECT_FALSE(ui->visible(mac));
    EXPECT_EQ(field(IDC_ABOUT_BUILD_DATE), read([] { return std::string(g_aboutPage.m_strBuildDate); }));
}

}  // namespace
