// The whole Apply chain against the simulated driver on Windows NT 4, 98 and 2000: the WEP
// set, the configuration set, the driver's parameters in the registry with their types and
// Ndi\params mirrors, the Status page, and the settings read again by a restarted driver.
// And the keys as secrets: never in the console view, the driver's log or a message.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win32/registry_store.h"
#include "platform/win32/state_root.h"

#include "simdriver/sim_driver.h"
#include "tests/monitor/pages_run.h"

namespace monitor_test {
namespace {

struct StoreFaultState {
    sqlite3* other = nullptr;
    bool damaged = false;
    rlimit oldLimit{};
    void (*oldSignal)(int) = SIG_DFL;
};

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using skyglass::platform::StateRoot;
using skyglass::platform::automation::Automation;

struct VersionCase {
    const char* name;
    WindowsVersion version;
    bool dwords;   // numbers as REG_DWORD
    bool mirrors;  // Ndi\params defaults written
};

class ApplyChain : public PagesRun, public ::testing::WithParamInterface<VersionCase> {
  protected:
    static Scenario Wep64() {
        return AdapterScenario([](AdapterSetup& a) {
            a.radioType = 2;
            a.params.encryptionLevel = ENCRYPTION_64;
            for (int k = 0; k < 4; ++k)
                a.params.keys[static_cast<std::size_t>(k)].fill(
                    static_cast<std::uint8_t>(0x11 * (k + 1)));
        });
    }
    void createKey(const std::string& path) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void expectNumber(const char* name, DWORD value) {
        const auto v = param(name);
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->type, GetParam().dwords ? DWORD{REG_DWORD} : DWORD{REG_SZ}) << name;
        EXPECT_EQ(v->text, std::to_string(value)) << name;
        expectMirror(name, std::to_string(value));
    }
    void expectText(const char* name, const std::string& value) {
        const auto v = param(name);
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->type, DWORD{REG_SZ}) << name;
        EXPECT_EQ(v->text, value) << name;
        expectMirror(name, value);
    }
    void expectMirror(const char* name, const std::string& value) {
        const auto m = mirror(name);
        if (GetParam().mirrors) {
            ASSERT_TRUE(m) << name;
            EXPECT_EQ(m->type, DWORD{REG_SZ}) << name;
            EXPECT_EQ(m->text, value) << name;
        } else {
            EXPECT_FALSE(m) << name << " has no mirror on this version";
        }
    }
};

TEST_P(ApplyChain, EveryValueInItsTypeAndTheDriverReadsThemAgainAfterARestart) {
    ASSERT_TRUE(open(GetParam().version, Wep64()));
    // A mirror subkey the driver does not make on the NT family: still not written there.
    if (!GetParam().mirrors) createKey(keyPath() + "\\Ndi\\params\\Channel");

    ASSERT_TRUE(showPage(PAGE_CONFIG));
    ASSERT_TRUE(pick(IDC_CONFIG_MODE, NETWORK_ADHOC));
    ASSERT_TRUE(pick(IDC_CONFIG_CHANNEL, 2));  // "3"
    ASSERT_TRUE(retype(IDC_CONFIG_SSID, "Workshop"));
    ASSERT_TRUE(pick(IDC_CONFIG_RATE, RATE_11MBPS));
    ASSERT_TRUE(pick(IDC_CONFIG_PREAMBLE, PREAMBLE_SHORT));
    ASSERT_TRUE(ui->drag(ctl(IDC_CONFIG_FRAG_SLIDER), 2000));
    ASSERT_TRUE(ui->release(ctl(IDC_CONFIG_FRAG_SLIDER)));
    ASSERT_TRUE(showPage(PAGE_SECURITY));
    ASSERT_TRUE(retype(IDC_SEC_KEY1, "0a1b2c3d4e"));
    ASSERT_TRUE(click(IDC_SEC_RADIO2));
    driver().clearLog();
    ASSERT_TRUE(apply());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(currentPage(), PAGE_STATUS);

    // WEP first, then the configuration.
    std::vector<DWORD> sets;
    for (const auto& entry : driver().log())
        if (entry.what == "set") sets.push_back(entry.oid);
    EXPECT_EQ(sets, (std::vector<DWORD>{OID_PRIV_WEP, OID_PRIV_CONFIG}));

    expectNumber("Operating_Mode", 0);
    expectNumber("Channel", 3);
    expectText("ESSID", "Workshop");
    expectNumber("Rate", RATE_11MBPS);
    expectNumber("PreambleType", 1);
    expectNumber("Frag_Threshold", 2000);
    expectNumber("RTS_Threshold", 2347);
    expectText("WEP_KEY_1", "0A1B2C3D4E");
    expectText("WEP64_KEY_1", "0A1B2C3D4E");
    expectText("WEP_KEY_2", "2222222222");
    expectText("WEP64_KEY_4", "4444444444");
    EXPECT_EQ(param("WEP128_KEY_1")->text, std::string(26, '1')) << "the other length stays";
    expectNumber("WEP_KEY_INDEX", 1);
    expectNumber("WEP_Mode", 0);
    expectNumber("AuthenticationType", AUTH_AUTOMATIC);
    expectNumber("EncryptionLevel", ENCRYPTION_64);

    // The driver starts again and reads its parameters: the settings outlast it.
    driver().restart();
    const auto params = sim().params;
    EXPECT_EQ(params.mode, NETWORK_ADHOC);
    EXPECT_EQ(params.channel, 3);
    EXPECT_EQ(params.ssid, "Workshop");
    EXPECT_EQ(params.rate, RATE_11MBPS);
    EXPECT_EQ(params.preamble, PREAMBLE_SHORT);
    EXPECT_EQ(params.fragThreshold, 2000);
    EXPECT_EQ(params.encryptionLevel, ENCRYPTION_64);
    EXPECT_EQ(params.wepIndex, 1);
    EXPECT_EQ(params.authType, AUTH_AUTOMATIC);
    EXPECT_EQ(std::vector<std::uint8_t>(params.keys[0].begin(), params.keys[0].begin() + 5),
              (std::vector<std::uint8_t>{0x0A, 0x1B, 0x2C, 0x3D, 0x4E}));

    // The monitor goes on with the restarted driver: its next poll reads the new network.
    ui->advance(3 * kTick);
    EXPECT_EQ(read([] { return g_pMainDialog->HasWindow(); }), true);
    EXPECT_EQ(simConfig().GetSsidText(), "Workshop");
}

TEST_P(ApplyChain, OnlyTheSecurityPageLoadedWritesNoConfigurationValue) {
    ASSERT_TRUE(open(GetParam().version, Wep64()));
    deleteParam("Channel");
    ASSERT_TRUE(showPage(PAGE_SECURITY));
    ASSERT_TRUE(click(IDC_SEC_ENABLE));  // off
    ASSERT_TRUE(apply());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(param("Channel")) << "the configuration was sent as read, not recorded";
    expectNumber("EncryptionLevel", ENCRYPTION_OFF);
    expectNumber("AuthenticationType", AUTH_AUTOMATIC);
    EXPECT_EQ(simConfig().GetSsidText(), "Kovix Office");
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ApplyChain,
    ::testing::Values(VersionCase{"WindowsNT4", WindowsVersion::NT4, true, false},
                      VersionCase{"Windows98", WindowsVersion::Win98, false, true},
                      VersionCase{"Windows2000", WindowsVersion::Win2000, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

class Secrets : public PagesRun {};

TEST_F(Secrets, TypedKeysAreShownByLengthOnlyOutsideTheBoxes) {
    ASSERT_TRUE(open(WindowsVersion::Win2000, AdapterScenario([](AdapterSetup& a) {
                         a.radioType = 2;
                         a.params.encryptionLevel = ENCRYPTION_128;
                     })));
    ASSERT_TRUE(showPage(PAGE_SECURITY));
    const std::string key = "C0FFEE0123456789ABCDEF0123";
    ASSERT_TRUE(retype(IDC_SEC_KEY3, key));
    EXPECT_EQ(text(IDC_SEC_KEY3), key) << "the box itself shows what was typed";

    bool sawSecret = false;
    for (const auto& line : ui->dialogFields()) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find("**"), std::string::npos) << "not even the masks: " << line;
        if (line.find("[1037] edit <secret: 26 characters>") != std::string::npos) sawSecret = true;
    }
    EXPECT_TRUE(sawSecret);

    ASSERT_TRUE(apply());
    EXPECT_EQ(sim().params.encryptionLevel, ENCRYPTION_128);
    EXPECT_EQ(param("WEP128_KEY_3")->text, key)
        << "the registry keeps the key as the driver reads it";
    for (const auto& entry : driver().log()) {
        const std::string line = skyglass::simdriver::formatLogEntry(entry);
        EXPECT_EQ(line.find("C0FFEE"), std::string::npos) << line;
        EXPECT_EQ(line.find("C0 FF EE"), std::string::npos) << line;
    }
    for (const auto& box : boxTexts()) EXPECT_EQ(box.find(key), std::string::npos);
}

// --- the registry store failing when Apply writes ------------------------------------------

// A store fault put in place for one Apply and taken away again.
struct StoreFault {
    const char* name;
    // What the one line on the error output says of the store.
    const char* condition;
    void (*arrange)(StoreFaultState& state, Automation& ui);
    void (*undo)(StoreFaultState& state, Automation& ui);
};

class StoreFaults : public PagesRun, public ::testing::WithParamInterface<StoreFault> {};

// The settings reach the driver, the screen stays as the design has it (registry writes
// fail silently there), the failure is said once on the error output, the store is not
// changed, and the next start saves again.
TEST_P(StoreFaults, ApplyReachesTheDriverSaysSoAndTheNextStartSaves) {
    const StoreFault& c = GetParam();
    ASSERT_TRUE(open(WindowsVersion::Win2000));
    const auto essidBefore = param("ESSID");
    ASSERT_TRUE(essidBefore);
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    ASSERT_TRUE(retype(IDC_CONFIG_SSID, "Workshop"));
    driver().clearLog();

    StoreFaultState state;
    c.arrange(state, *ui);
    const std::string storeBefore = ReadWholeFile(StateRoot::instance().registryFile());
    ::testing::internal::CaptureStderr();
    const bool applied = apply();
    const std::string said = ::testing::internal::GetCapturedStderr();
    c.undo(state, *ui);
    ASSERT_TRUE(applied);

    int sets = 0;
    for (const auto& entry : driver().log()) sets += entry.what == "set" && entry.oid == OID_PRIV_CONFIG;
    EXPECT_EQ(sets, 1) << "the settings reached the driver";
    EXPECT_EQ(simConfig().GetSsidText(), "Workshop");
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(currentPage(), PAGE_STATUS);
    EXPECT_EQ(said, std::string("The driver's parameters were not saved: the registry store ") +
                        c.condition + "\n");
    // Not made worse: a damaged file is left byte for byte for someone to look at; any
    // other store still holds the value as it was.
    if (state.damaged) {
        EXPECT_TRUE(ReadWholeFile(StateRoot::instance().registryFile()) == storeBefore)
            << "the damaged file is not changed";
    } else {
        ASSERT_TRUE(param("ESSID"));
        EXPECT_EQ(param("ESSID")->text, essidBefore->text);
    }
    EXPECT_FALSE(thread->finished());

    // The fault gone, the next start works and saves.
    if (state.damaged) std::filesystem::remove(StateRoot::instance().registryFile());
    EXPECT_EQ(closeNormally(), 0);
    ASSERT_TRUE(open(WindowsVersion::Win2000));
    ASSERT_TRUE(showPage(PAGE_CONFIG));
    ASSERT_TRUE(retype(IDC_CONFIG_SSID, "Workshop"));
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(apply());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(param("ESSID"));
    EXPECT_EQ(param("ESSID")->text, "Workshop");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreFaults,
    ::testing::Values(
        StoreFault{"LockedByAnotherWriter", "is locked by another program (error 170).",
                   [](StoreFaultState& s, Automation&) {
                       ASSERT_EQ(sqlite3_open(StateRoot::instance().registryFile().c_str(), &s.other),
                                 SQLITE_OK);
                       ASSERT_EQ(sqlite3_exec(s.other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                                 SQLITE_OK);
                       skyglass::platform::RegistryStore::instance().setBusyTimeout(20);
                   },
                   [](StoreFaultState& s, Automation&) {
                       sqlite3_exec(s.other, "ROLLBACK", nullptr, nullptr, nullptr);
                       sqlite3_close(s.other);
                       skyglass::platform::RegistryStore::instance().setBusyTimeout(2000);
                   }},
        // Read-only for the monitor's thread: the superuser writes through any mode bits, so
        // its file system identity on that thread becomes "nobody" meanwhile.
        StoreFault{"ReadOnly", "cannot be opened (error 1011).",
                   [](StoreFaultState&, Automation& ui) {
                       skyglass::platform::RegistryStore::instance().close();
                       const auto root = StateRoot::instance().root();
                       ::chmod(root.c_str(), 0555);
                       ::chmod(StateRoot::instance().registryFile().c_str(), 0444);
                       if (::geteuid() == 0) ui.onUiThread([] { ::setfsuid(65534); });
                   },
                   [](StoreFaultState&, Automation& ui) {
                       if (::geteuid() == 0) ui.onUiThread([] { ::setfsuid(0); });
                       skyglass::platform::RegistryStore::instance().close();
                       ::chmod(StateRoot::instance().root().c_str(), 0700);
                       ::chmod(StateRoot::instance().registryFile().c_str(), 0600);
                   }},
        StoreFault{"Damaged", "is damaged (error 1009).",
                   [](StoreFaultState& s, Automation&) {
                       s.damaged = true;
                       skyglass::platform::RegistryStore::instance().close();  // folds the journal in
                       const auto path = StateRoot::instance().registryFile();
                       std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
                       file.seekp(100);  // the header stays, the pages after it are ruined
                       const std::string junk(std::filesystem::file_size(path) - 100, '\x5a');
                       file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
                   },
                   [](StoreFaultState&, Automation&) {}},
        // No room to grow any file past 4 KiB: the store's journal cannot take a page.
        StoreFault{"DiskFull", "cannot be written (read-only, or the disk is full) (error 1013).",
                   [](StoreFaultState& s, Automation&) {
                       s.oldSignal = ::signal(SIGXFSZ, SIG_IGN);
                       ::getrlimit(RLIMIT_FSIZE, &s.oldLimit);
                       rlimit limit = s.oldLimit;
                       limit.rlim_cur = 4096;
                       ::setrlimit(RLIMIT_FSIZE, &limit);
                   },
                   [](StoreFaultState& s, Automation&) {
                       ::setrlimit(RLIMIT_FSIZE, &s.oldLimit);
                       ::signal(SIGXFSZ, s.oldSignal);
                       skyglass::platform::RegistryStore::instance().close();
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace monitor_test
