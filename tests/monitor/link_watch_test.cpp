// The link log and the tray balloons: the JSON writer, the log file's rules, the figures
// as the Status page shows them, and whole monitor runs on the test clock that read the
// log back, count the driver's requests and compare the tray calls.

#include "monitor/link_watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "history/json_value.h"
#include "history/link_history.h"
#include "monitor/json_writer.h"
#include "monitor/link_log.h"
#include "monitor/site_survey_page.h"
#include "platform/win32/registry.h"
#include "tests/monitor/monitor_run.h"

namespace {

using namespace monitor_test;
using skyglass::platform::TrayCallRecord;

// Checks the link log and the tray balloons from the parts up to the whole. The JSON writer, the
// time stamps, the log file and the shown percentages are tried alone first, then complete monitor
// runs follow. A run sets its options before start, moves the test clock in ticks, changes the
// link through the simulated driver, and reads the results from the log file and the recorded tray
// calls. What is written is parsed with the history reader, which holds writer and reader to one
// format.
constexpr const char* kSettingsKey = "HKCU\\Software\\Kovix\\Skyglass\\Settings";

// Raw bytes and the JSON string they must become, quotes included.
struct QuoteCase {
    std::string bytes;
    std::string json;
};

TEST(JsonQuote, EscapesControlsAndInvalidBytesKeepsValidUtf8) {
    // The control-character row gives its length of 4, because a literal that starts with a zero
    // byte would otherwise be taken as empty.
    const QuoteCase cases[] = {
        {"Office", "\"Office\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
        {"Caf\xC3\xA9", "\"Caf\xC3\xA9\""},                        // valid two-byte character
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},              // valid four-byte character
        {"\xFF\xFE", "\"\\u00ff\\u00fe\""},                        // never UTF-8
        {"x\xC3", "\"x\\u00c3\""},                                 // cut at the end
        {"\xC0\xAF", "\"\\u00c0\\u00af\""},                        // overlong '/'
        {"\xED\xA0\x80", "\"\\u00ed\\u00a0\\u0080\""},             // a surrogate
        {"\xE2\x82", "\"\\u00e2\\u0082\""},                        // three-byte start, two bytes
        {"\xF4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonQuote(c.bytes), c.json);
        // The reader gives the bytes back exactly.
        const auto back = history::ParseJson(JsonQuote(c.bytes));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->text, c.bytes);
    }
}

TEST(JsonWriter, MembersAndArraysAreSeparatedOnce) {
    CJsonWriter json;
    json.BeginObject();
    json.Key("a").Int(-1);
    // The array mixes plain values with an empty object, so the comma must be right after a nested
    // container as well as after a number.
    json.Key("b").BeginArray().Int(1).Null().Bool(false).BeginObject().EndObject().EndArray();
    json.Key("c").BeginObject().Key("d").String("e").EndObject();
    json.EndObject();
    EXPECT_EQ(json.Text(), "{\"a\":-1,\"b\":[1,null,false,{}],\"c\":{\"d\":\"e\"}}");
    EXPECT_TRUE(history::ParseJson(json.Text()));
}

TEST(LinkLogTime, Iso8601WithTheOffset) {
    // Milliseconds since 1970 in UTC, the local offset in seconds east of UTC, and the text for
    // both.
    struct Case {
        std::int64_t ms;
        int offset;
        const char* text;
    };
    // 1798761600250 is midnight UTC plus 250 ms on 1 January 2027. With +3600 it reads 01:00, and
    // with -19800, five and a half hours west, it falls back to 18:30 on the last day of 2026.
    const Case cases[] = {
        {0, 0, "1970-01-01T00:00:00.000+00:00"},
        {1798761600250, 3600, "2027-01-01T01:00:00.250+01:00"},
        {1798761600250, -19800, "2026-12-31T18:30:00.250-05:30"},
        {951782400000, 0, "2000-02-29T00:00:00.000+00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatIsoTime(c.ms, c.offset), c.text);
        // Parsing takes the offset off again, so the same instant comes back whichever offset was
        // written.
        EXPECT_EQ(history::ParseIsoTime(c.text), c.ms) << c.text;
    }
    // Refused in turn: no offset, month 13, a space in place of the T, an offset hour of one
    // digit, and a decimal point with no digits after it.
    for (const char* bad : {"2027-01-01T01:00:00", "2027-13-01T00:00:00Z", "2027-01-01 00:00:00Z",
                            "2027-01-01T00:00:00+1:00", "2027-01-01T00:00:00.Z"})
        EXPECT_FALSE(history::ParseIsoTime(bad)) << bad;
}

// A missing file gives no lines, and a last line without a newline still counts as one.
std::vector<std::string> LinesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Keeps the newlines, so a comparison also shows whether the last line was finished.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LinkLogFile, OwnerOnlyWholeLinesAndOneOlderFileAtTheLimit) {
    ScopedCurrentFolder folder;
    const auto path = folder.folder() / "link.log";
    {
        // The inner block closes this stream before the file's mode is changed and the log opens
        // it. The file starts out readable by others to show that opening tightens it.
        std::ofstream existing(path);
        existing << "old\n";
    }
    ::chmod(path.c_str(), 0644);
    CLinkLogFile log(100);
    ASSERT_TRUE(log.Open(path.string()));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "an existing file is made owner-only too";

    const std::string line(39, 'x');  // 40 bytes with its newline
    // A line is 39 x's and a digit, 41 bytes with the newline. After "old" two lines bring the
    // file to 4 + 82 = 86 bytes, and a third would make 127, so the file changes there and then
    // after every second line.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(log.WriteLine(line + std::to_string(i % 10)));
    // Each file stays at or below the limit and holds only whole lines; the oldest went.
    const auto current = Slurp(path), older = Slurp(path.string() + ".1");
    EXPECT_LE(current.size(), 100u);
    EXPECT_LE(older.size(), 100u);
    // "old" and lines 0 and 1 fill the first 100 bytes; lines 2 and 3, then 4 and 5 the
    // next files; line 6 starts the last one.
    EXPECT_EQ(current, line + "6\n");
    EXPECT_EQ(older, line + "4\n" + line + "5\n");
    ASSERT_EQ(::stat((path.string() + ".1").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".2"));
}

TEST(LinkLogFile, AFileThatCannotBeOpenedIsRefused) {
    CLinkLogFile log;
    EXPECT_FALSE(log.Open("/nonexistent-folder/link.log"));
    // After a refused open a write must report failure too.
    EXPECT_FALSE(log.WriteLine("x"));
}

// Raw bytes of a record and the percentages expected from them, with nullopt where the page shows
// N/A.
struct PercentCase {
    BYTE radio, mode, linkState, signal, quality;
    std::optional<int> signalShown, qualityShown;
};

TEST(ShownPercents, AsTheStatusPageShowsThem) {
    // The two figures run opposite ways on a scale of 40: a larger signal is better, while a
    // larger raw quality is worse. So raw quality 40 gives 0 percent, and 200 is held at 0 instead
    // of going negative.
    const PercentCase cases[] = {
        {11, 1, LINK_CONNECTED, 20, 10, 50, 75},   // scales 40: 20/40, (40-10)/40
        {11, 1, LINK_CONNECTED, 55, 0, 100, 100},  // clamped; raw 0 is the best quality
        {11, 1, LINK_CONNECTED, 0, 40, 0, 0},
        {11, 1, LINK_CONNECTED, 0, 200, 0, 0},
        {12, 1, LINK_CONNECTED, 50, 120, 50, 120},  // RFMD: quality as read, above 100 too
        {21, 1, LINK_CONNECTED, 150, 30, 100, 30},
        {11, 0, LINK_CONNECTED, 30, 10, std::nullopt, std::nullopt},  // ad hoc: N/A
        {11, 2, LINK_CONNECTED, 20, 10, 50, std::nullopt},            // other mode
        {11, 1, LINK_AUTHENTICATING, 20, 10, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        DeviceConfigRecord config;
        config.SetNetworkMode(c.mode);
        config.SetSignal(c.signal);
        config.SetLinkQuality(c.quality);
        // The link state is written straight into the record's bytes at its offset.
        config.data()[DeviceConfigRecord::kLinkState] = c.linkState;
        // The scale depends on the radio, 100 for RFMD and 40 for the others, and serves for both
        // signal and quality.
        const BYTE scale = IsRfmdRadio(c.radio) ? 100 : 40;
        const ShownPercents shown = ComputeShownPercents(config, c.radio, scale, scale);
        EXPECT_EQ(shown.signal, c.signalShown) << int(c.radio) << " " << int(c.signal);
        EXPECT_EQ(shown.quality, c.qualityShown) << int(c.radio) << " " << int(c.quality);
    }
}

// Adds to a monitor run the log's path, readers for its results, and a fixed story with comparable
// lists of requests and tray calls.
class LinkWatchRun : public MonitorRun {
  protected:
    // The options are global and outlive a test, so they are put back to their defaults for the
    // next one.
    ~LinkWatchRun() override { g_linkWatchOptions = LinkWatchOptions{}; }

    std::filesystem::path logPath() const { return folder.folder() / "link.log"; }
    // Called before the monitor is started, which is when the log is to be opened.
    void withLog() { g_linkWatchOptions.linkLogPath = logPath().string(); }

    // A line that does not parse fails the test with its number and text and is left out, so the
    // count of values falls short as well.
    std::vector<history::JsonValue> parsedLines() const {
        std::vector<history::JsonValue> values;
        int number = 0;
        for (const auto& line : LinesOf(logPath())) {
            ++number;
            std::string error;
            auto value = history::ParseJson(line, &error);
            EXPECT_TRUE(value) << "line " << number << ": " << error << "\n" << line;
            if (value) values.push_back(std::move(*value));
        }
        return values;
    }
    std::vector<std::string> balloons() const {
        std::vector<std::string> texts;
        // NIF_INFO marks the calls that carry a balloon. Their order is kept, so the texts read as
        // the sequence a user would see.
        for (const auto& call : skyglass::platform::recordedTrayCalls())
            if (call.flags & NIF_INFO) texts.push_back(call.info);
        return texts;
    }
    // The same story for every run that compares: connected, weaker, out of range, a
    // management error, back, the adapter out and in.
    void story() {
        ui->advance(10 * kTick);
        // A weaker signal alone must cause no balloon, which the expected list in
        // BalloonsSayWhatHappenedOnce shows.
        driver().setSignal(kAdapter, 20);
        ui->advance(10 * kTick);
        driver().forceStationState(kAdapter, LINK_OUT_OF_RANGE);
        ui->advance(3 * kTick);
        driver().forceStationState(kAdapter, LINK_MANAGEMENT_ERROR, 13);
        ui->advance(3 * kTick);
        // nullopt ends the forcing, for the state here and for the signal below, and lets the
        // simulation decide again.
        driver().forceStationState(kAdapter, std::nullopt);
        driver().setSignal(kAdapter, std::nullopt);
        ui->advance(5 * kTick);
        driver().unplug(kAdapter);
        ui->advance(3 * kTick);
        driver().plug(kAdapter);
        ui->advance(6 * kTick);
    }
    // One driver request with its time since the start of the run. The comparison covers the time
    // too, so equal lists mean the same requests at the same moments.
    struct Request {
        std::string what;
        std::uint32_t oid;
        std::uint64_t at;
        bool operator==(const Request&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Request& r) {
            return out << r.at << " " << r.what << " 0x" << std::hex << r.oid << std::dec;
        }
    };
    // A run from its start, its clock times counted from then.
    void startRun() {
        ASSERT_TRUE(start());
        // The start time is noted and both recordings are emptied only after start has succeeded,
        // so that runs are compared from the same point.
        m_startedAt = ui->now();
        driver().clearLog();
        skyglass::platform::clearRecordedTrayCalls();
    }
    std::uint64_t m_startedAt = 0;
    std::vector<Request> requestsMade() {
        std::vector<Request> made;
        // Times are made relative to the start because one run follows another on a clock that has
        // moved on.
        for (const auto& entry : driver().log())
            made.push_back({entry.what, entry.oid, entry.timeMs - m_startedAt});
        return made;
    }
    // A recorded tray call without its balloon text and title; what remains is compared field by
    // field.
    struct TrayCall {
        DWORD message, size;
        UINT flags;
        std::string tip;
        bool result;
        std::uint64_t at;
        bool operator==(const TrayCall&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const TrayCall& c) {
            return out << c.at << " NIM " << c.message << " flags " << c.flags << " size " << c.size
                       << " " << c.result;
        }
    };
    // With false, calls that carry a balloon are dropped, which leaves the icon and tip traffic to
    // compare with a run without notifications.
    std::vector<TrayCall> trayCalls(bool withBalloons = true) {
        std::vector<TrayCall> calls;
        for (const auto& c : skyglass::platform::recordedTrayCalls())
            if (withBalloons || !(c.flags & NIF_INFO))
                calls.push_back({c.message, c.size, c.flags, c.tip, c.result, c.at - m_startedAt});
        return calls;
    }
};

TEST_F(LinkWatchRun, AScriptedHourWritesOneParsableLinePerTick) {
    withLog();
    ASSERT_TRUE(start());
    constexpr int kTicks = 3600 * 1000 / kTick;
    // Changes are made at the start of a minute, and the clock then moves 60 seconds, so a state
    // set at minute 10 and replaced at 12 lasts two minutes.
    for (int minute = 0; minute < 60; ++minute) {
        switch (minute) {
            case 5:
                driver().setSignal(kAdapter, 15);
                break;
            case 10:
                driver().forceStationState(kAdapter, LINK_MANAGEMENT_ERROR, 13);
                break;
            case 12:
                // The state stays a management error and only its code changes, which must show in
                // the log as well.
                driver().forceStationState(kAdapter, LINK_MANAGEMENT_ERROR, 0x2A);
                break;
            case 14:
                driver().forceStationState(kAdapter, std::nullopt);
                break;
            case 20:
                driver().unplug(kAdapter);
                break;
            case 22:
                driver().plug(kAdapter);
                break;
            case 30:
                driver().forceStationState(kAdapter, LINK_UPGRADING_FIRMWARE);
                break;
            case 32:
                driver().forceStationState(kAdapter, std::nullopt);
                break;
            case 40:
                driver().setSignal(kAdapter, std::nullopt);
                break;
            default:
                break;
        }
        ui->advance(60 * 1000);
    }
    const auto lines = parsedLines();
    // Unplugging and the firmware upgrade are part of the hour, so this also proves that ticks
    // without a usable adapter are logged.
    ASSERT_EQ(static_cast<int>(lines.size()), kTicks) << "one line per tick of the hour";

    std::optional<std::int64_t> previous;
    std::map<std::string, int> kinds;
    std::set<long long> managementCodes;
    for (const auto& line : lines) {
        EXPECT_EQ(line.String("event"), "poll");
        const auto time = history::ParseIsoTime(line.String("time").value_or(""));
        ASSERT_TRUE(time);
        // Holds across every pair of neighbouring lines, including those around the unplugging and
        // the upgrade.
        if (previous) EXPECT_EQ(*time - *previous, kTick) << "the log's time is the clock's";
        previous = time;
        const auto tick = line.String("tick").value_or("?");
        ++kinds[tick];
        const auto* adapter = line.Find("adapter");
        ASSERT_TRUE(adapter);
        // The adapter is null on "no-adapter" ticks and on no others.
        EXPECT_EQ(adapter->IsNull(), tick == "no-adapter") << tick;
        if (!adapter->IsNull()) {
            EXPECT_EQ(adapter->String("description"), "Kovix 11Mbps Wireless LAN");
            EXPECT_EQ(adapter->String("device"), "\\Device\\KVXW0");
        }
        const auto* config = line.Find("config");
        ASSERT_TRUE(config);
        // Without a record there is nothing more to check on this line.
        if (config->IsNull()) continue;
        for (const char* key : {"signal_percent", "link_quality_percent"}) {
            const auto* v = config->Find(key);
            ASSERT_TRUE(v);
            // A percentage is either null or within 0 to 100 on this adapter.
            if (!v->IsNull()) EXPECT_TRUE(v->number >= 0 && v->number <= 100) << key;
        }
        // The code is present only when the state is a management error, so finding one with any
        // state but 241 is a failure.
        if (auto code = config->Number("management_status")) {
            managementCodes.insert(static_cast<long long>(*code));
            EXPECT_EQ(line.Number("state"), 241);
        }
        if (line.Number("state") == 5) {
            EXPECT_EQ(config->String("ssid"), "Kovix Office");
            EXPECT_EQ(line.String("state_text"), config->String("link_text"));
        }
    }
    // Both forced codes were logged, and no other value slipped in.
    EXPECT_EQ(managementCodes, (std::set<long long>{13, 0x2A}));
    // Lower bounds are enough here; the exact total has been checked above.
    EXPECT_GT(kinds["polled"], 1000);
    EXPECT_GT(kinds["released"], 10) << "two minutes of upgrade";
    EXPECT_GE(kinds["adapter-lost"], 1);
    EXPECT_GE(kinds["no-adapter"], 2) << "the start, and while unplugged";
    // The reader of skyglass-history takes every line.
    const auto read = history::ReadLinkHistory(Slurp(logPath()));
    // A warning would mean that the reader had doubts about some line.
    EXPECT_TRUE(read.warnings.empty());
    EXPECT_EQ(static_cast<int>(read.samples.size()), kTicks);
}

TEST_F(LinkWatchRun, TheLogAndTheBalloonsAddNoRequestAndLeaveTheTrayCallsAlone) {
    startRun();
    story();
    // The first run has neither log nor balloons and is the yardstick for the other two.
    const auto requestsWithout = requestsMade();
    const auto trayWithout = trayCalls();
    closeNormally();

    // The log stays switched on for the third run too, which therefore has log and balloons
    // together.
    withLog();
    startRun();
    story();
    EXPECT_EQ(requestsMade(), requestsWithout) << "the same requests on the same ticks";
    EXPECT_EQ(trayCalls(), trayWithout) << "notifications off: the tray calls as before";
    // The story takes 40 ticks, so a log with more than 30 lines shows that logging really was on
    // while the requests stayed the same.
    EXPECT_GT(LinesOf(logPath()).size(), 30u);
    closeNormally();

    g_linkWatchOptions.notifications = true;
    startRun();
    story();
    EXPECT_EQ(requestsMade(), requestsWithout);
    // Without its balloon calls the list must equal the first run's, times included.
    EXPECT_EQ(trayCalls(false), trayWithout) << "only the balloons are added";
    EXPECT_FALSE(balloons().empty());
    for (const auto& c : skyglass::platform::recordedTrayCalls())
        if (c.flags & NIF_INFO) {
            EXPECT_EQ(c.message, NIM_MODIFY);
            // Equality, not a bit test: the call may carry the balloon flag and no other.
            EXPECT_EQ(c.flags, NIF_INFO) << "a balloon changes neither icon nor tip";
            EXPECT_EQ(c.size, sizeof(NOTIFYICONDATA));
        }
}

TEST_F(LinkWatchRun, BalloonsSayWhatHappenedOnce) {
    g_linkWatchOptions.notifications = true;
    ASSERT_TRUE(start());
    story();
    // A firmware upgrade is added after the story, when the adapter is back and connected.
    driver().forceStationState(kAdapter, LINK_UPGRADING_FIRMWARE);
    ui->advance(3 * kTick);
    EXPECT_TRUE(icons().empty()) << "the upgrade holds the adapter";
    driver().forceStationState(kAdapter, std::nullopt);
    ui->advance(3 * kTick);
    // One text per change, however many ticks a state lasts. The management error follows a link
    // that was already down, so it reads "failed" and not "lost".
    EXPECT_EQ(balloons(), (std::vector<std::string>{
                              "Connected to Kovix Office",
                              "Connection lost: Out Of Range...",
                              "Connection failed: Authentication Error. Check Encryption Settings",
                              "Connected to Kovix Office",
                              "The wireless adapter was removed.",
                              "Connected to Kovix Office",
                              "A firmware upgrade is using the wireless adapter.",
                              "Connected to Kovix Office",
                          }));
    for (const auto& c : skyglass::platform::recordedTrayCalls())
        if (c.flags & NIF_INFO) EXPECT_EQ(c.infoTitle, "Wireless LAN Monitor");
}

TEST_F(LinkWatchRun, AStateWithoutWordsIsNamedByItsCode) {
    g_linkWatchOptions.notifications = true;
    ASSERT_TRUE(start());
    // The monitor gets time to connect first, so the odd state is reported as the loss of a link.
    ui->advance(3 * kTick);
    // No text exists for this state, so its number stands in the balloon.
    driver().forceStationState(kAdapter, 200);
    ui->advance(2 * kTick);
    EXPECT_EQ(balloons(), (std::vector<std::string>{"Connected to Kovix Office",
                                                    "Connection lost: 200"}));
}

TEST_F(LinkWatchRun, BalloonTextsComeFromTheLanguageFileInGerman) {
    std::string ini =
        Slurp(std::filesystem::path(std::getenv("SKYGLASS_SOURCE_DIR")) / "res" / "Wlan.ini");
    // Replaces the first occurrence and fails if there is none, so a change in the language file
    // is reported here and not as a puzzling English balloon.
    const auto swap = [&](const std::string& from, const std::string& to) {
        const auto at = ini.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        ini.replace(at, from.size(), to);
    };
    // The order of the entries decides the language, so German is moved to first place.
    swap("Language-1=English\nLanguage-2=Deutsch", "Language-1=Deutsch\nLanguage-2=English");
    // The changed file goes into the run's own folder before the start, and the source file is
    // left as it is.
    folder.writeFile("res/Wlan.ini", ini);
    g_linkWatchOptions.notifications = true;
    ASSERT_TRUE(start());
    ui->advance(5 * kTick);
    driver().forceStationState(kAdapter, LINK_OUT_OF_RANGE);
    ui->advance(2 * kTick);
    const auto shown = balloons();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Verbunden mit Kovix Office");
    // Only the sentence around it is German; the link state's own text stays as the monitor words
    // it.
    EXPECT_EQ(shown[1], "Verbindung verloren: Out Of Range...");
    EXPECT_EQ(skyglass::platform::recordedTrayCalls().back().infoTitle, "WLAN-Monitor");
}

TEST_F(LinkWatchRun, TheRegistrySettingsTurnBothOnAndAreOffByDefault) {
    ASSERT_TRUE(start());
    // Long enough for a connection, so the absence of a balloon is due to the setting and not to
    // an idle link.
    ui->advance(5 * kTick);
    EXPECT_TRUE(balloons().empty());
    EXPECT_FALSE(read([] { return g_linkWatch.Logging(); }));
    closeNormally();

    // Both values are written between two runs, as the settings are expected to take effect at the
    // next start.
    ASSERT_EQ(
        skyglass::platform::registry::writeString(kSettingsKey, "LinkLog", logPath().string()),
        ERROR_SUCCESS);
    ASSERT_EQ(skyglass::platform::registry::writeDword(kSettingsKey, "Notifications", 1),
              ERROR_SUCCESS);
    ASSERT_TRUE(start());
    ui->advance(5 * kTick);
    EXPECT_EQ(balloons(), (std::vector<std::string>{"Connected to Kovix Office"}));
    // Five ticks have passed since the start, hence five lines.
    EXPECT_EQ(LinesOf(logPath()).size(), 5u);
}

TEST_F(LinkWatchRun, TheLoggedPercentagesAreTheStatusPagesTexts) {
    withLog();
    ASSERT_TRUE(start());
    ui->advance(3 * kTick);
    // The dialog must be open for the Status page to have texts to compare with.
    ASSERT_TRUE(ui->trayDoubleClick());
    ASSERT_TRUE(dialogOpen());
    for (int signal : {0, 11, 20, 33, 64, 100}) {
        driver().setSignal(kAdapter, signal);
        // One tick after the change, the newest log line and the page both come from the same
        // poll.
        ui->advance(kTick);
        const auto last = parsedLines().back();
        const auto* config = last.Find("config");
        ASSERT_TRUE(config && !config->IsNull());
        // Rebuilds the page's text from the logged value: null or missing becomes "N/A", a number
        // becomes for example "50 %".
        const auto percentText = [](const history::JsonValue* v) {
            return !v || v->IsNull() ? std::string("N/A")
                                     : std::to_string(static_cast<int>(v->number)) + " %";
        };
        EXPECT_EQ(percentText(config->Find("signal_percent")),
                  ui->text(ui->control(IDC_STATUS_SIGNAL_TEXT)))
            << signal;
        EXPECT_EQ(percentText(config->Find("link_quality_percent")),
                  ui->text(ui->control(IDC_STATUS_QUALITY_TEXT)))
            << signal;
    }
}

TEST_F(LinkWatchRun, ACompletedSurveyAddsOneLineWithItsNetworks) {
    withLog();
    ASSERT_TRUE(start());
    ui->advance(3 * kTick);
    ASSERT_TRUE(ui->trayDoubleClick());
    HWND dialog = ui->activeDialog();
    HWND tabs = nullptr;
    ui->onUiThread([&] { tabs = GetDlgItem(dialog, IDC_PAGE_TAB); });
    ASSERT_TRUE(ui->pick(tabs, PAGE_SITE_SURVEY));
    // The click starts the survey, and by the time the list is read the results are in it.
    ASSERT_TRUE(ui->click(ui->control(IDC_SURVEY_RESCAN)));
    const auto rows = ui->describe(ui->control(IDC_SURVEY_LIST)).rows;
    ASSERT_FALSE(rows.empty());

    std::vector<history::JsonValue> surveys;
    // Poll lines go on in the same file, so the survey's line is picked out by its event name.
    for (auto& line : parsedLines())
        if (line.String("event") == "survey") surveys.push_back(line);
    ASSERT_EQ(surveys.size(), 1u);
    const auto* networks = surveys[0].Find("networks");
    ASSERT_TRUE(networks);
    // Checked before the loop, which uses one index for both lists and relies on the log keeping
    // the order of the rows.
    ASSERT_EQ(networks->items.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& n = networks->items[i];
        EXPECT_EQ(n.String("ssid"), rows[i][SURVEY_COLUMN_SSID]);
        EXPECT_EQ(n.String("bssid"), rows[i][SURVEY_COLUMN_BSSID]);
        // A missing number becomes -1, which matches no channel shown in the list and so fails the
        // comparison.
        EXPECT_EQ(std::to_string(static_cast<int>(n.Number("channel").value_or(-1))),
                  rows[i][SURVEY_COLUMN_CHANNEL]);
        EXPECT_EQ(std::to_string(static_cast<int>(n.Number("signal_percent").value_or(-1))) + " %",
                  rows[i][SURVEY_COLUMN_SIGNAL]);
    }
}

}  // namespace
