// skyglass-history: the reader on good and broken logs, the time scale, and pictures of
// generated logs (written with the monitor's own line builders) looked at pixel by pixel.

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/device_config_record.h"
#include "history/history_chart.h"
#include "history/link_history.h"
#include "monitor/link_log.h"

namespace {

using namespace history;

// Builds link logs as text, has ReadLinkHistory read them, and checks the result first as samples,
// surveys and warnings, then as drawn charts, and last through the command-line program. Tick and
// SurveyLine make the lines, stamped as offsets from kStart, and LayoutFor turns the same offsets
// into chart positions. The picture tests draw into a TempDir, load the PNG again as a Picture and
// compare single pixels with Near. RunHistory starts the built program as a child process and
// returns its exit code and text. The environment at the end frees the drawing caches after the
// last test.
constexpr std::int64_t kStart = 1798761600000;  // 2027-01-01T00:00:00Z
constexpr std::int64_t kMinute = 60000;

// A log line of one tick, as the monitor writes it.
std::string Tick(std::int64_t at, bool connected, int signal = 0, int quality = 0,
                 std::optional<DWORD> management = std::nullopt) {
    LinkTick tick;
    tick.kind = LinkTick::Kind::Polled;
    tick.unixMs = at;
    tick.utcOffset = 3600;
    tick.haveAdapter = true;
    tick.description = "Kovix PCI AirQuill";
    tick.deviceName = "\\Device\\KVXW0";
    DeviceConfigRecord config;
    config.SetNetworkMode(1);
    config.SetSsid("Harbour Lab");
    // A management code wins over `connected`: with one given the state byte is 241, otherwise 5
    // for connected and 1 for not connected.
    const BYTE state = management ? 241 : connected ? 5 : 1;
    config.data()[DeviceConfigRecord::kLinkState] = state;
    if (management) {
        const DWORD code = *management;
        // The code goes in lowest byte first, so 13 is stored as 0D 00 00 00 and the reader has to
        // give back 13.
        for (int i = 0; i < 4; ++i)
            config.data()[DeviceConfigRecord::kManagementStatus + i] =
                static_cast<BYTE>(code >> (8 * i));
    }
    tick.state = state;
    tick.config = config;
    // Without a connection the percentages stay unset instead of 0, which is why the reader's
    // sample for such a line must have no signal at all.
    if (connected) {
        tick.signalPercent = signal;
        tick.qualityPercent = quality;
    }
    return LinkTickLine(tick) + "\n";
}

// A fresh directory for one test, removed with all its contents at the end. Declare it before
// whatever uses its files, so that it is destroyed after them.
struct TempDir {
    TempDir() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "history-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// Owns the cairo surface of a PNG read back from disk. Cairo returns an error surface, not null,
// when the file cannot be loaded, so the destructor can always destroy it, and ok() must be
// checked before pixels are read.
struct Picture {
    explicit Picture(const std::string& file)
        : surface(cairo_image_surface_create_from_png(file.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface); }
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // Takes chart coordinates, cuts them to whole pixels and returns channels from 0 to 1. The
    // point must lie inside the picture, as nothing here checks it.
    Rgb at(double x, double y) const {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Each pixel is one 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in 0
        // to 7. The stride counts bytes and may exceed width times 4, so rows are stepped by it.
        const auto* px = reinterpret_cast<const std::uint32_t*>(
            data + static_cast<int>(y) * stride + static_cast<int>(x) * 4);
        return {((*px >> 16) & 0xFF) / 255.0, ((*px >> 8) & 0xFF) / 255.0, (*px & 0xFF) / 255.0};
    }
    cairo_surface_t* surface;
};

::testing::AssertionResult Near(Rgb seen, Rgb wanted) {
    // The three channel differences are added up, so the tolerance is for the whole colour. One
    // channel may be 15 steps of 255 off (0.059), but 16 steps (0.063) fail. A stored 0.35 comes
    // back as 89/255, about 0.349, and passes.
    const double d =
        std::abs(seen.r - wanted.r) + std::abs(seen.g - wanted.g) + std::abs(seen.b - wanted.b);
    if (d < 0.06) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour " << seen.r << "," << seen.g << "," << seen.b << " wanted " << wanted.r << ","
           << wanted.g << "," << wanted.b;
}
// What the probes expect wherever the chart has drawn no fill, line, mark or bar.
constexpr Rgb kWhite{1, 1, 1};

// Holds a NUL in the middle of the line. The test passes it with its length, sizeof less the
// closing NUL, because a string built from the bare pointer would end at the embedded one and lose
// the line break too.
constexpr char kWithNul[] = "{\"time\":\"2027-01-01T00:00:06Z\",\"ev\0\"}\n";

TEST(LinkHistoryReader, MalformedLinesAreSkippedWithTheirLineNumbers) {
    const std::string text = Tick(kStart, true, 50, 60) +                       // 1
                             "not json\n" +                                     // 2
                             "\n" +                                             // 3 (blank)
                             "[1,2]\n" +                                        // 4
                             "{\"event\":\"poll\"}\n" +                         // 5
                             "{\"time\":\"yesterday\",\"event\":\"poll\"}\n" +  // 6
                             "{\"time\":\"2027-01-01T00:00:04Z\",\"event\":\"x\"}\r\n" +  // 7
                             Tick(kStart + 2000, false) +                                 // 8
                             std::string(kWithNul, sizeof kWithNul - 1) +                 // 9
                             "{\"time\":\"2027-01-01T00:00:08Z\",\"event\":\"poll\"";     // 10, cut
    const LinkHistory h = ReadLinkHistory(text);
    ASSERT_EQ(h.samples.size(), 2u);
    EXPECT_TRUE(h.samples[0].connected);
    EXPECT_EQ(h.samples[0].ssid, "Harbour Lab");
    EXPECT_EQ(h.samples[0].signal, 50);
    EXPECT_EQ(h.samples[0].quality, 60);
    EXPECT_FALSE(h.samples[1].connected);
    EXPECT_FALSE(h.samples[1].signal);
    std::vector<int> numbers;
    // A warning starts with "line N:". Dropping the first five characters leaves "2: ...", and
    // stoi stops at the colon.
    for (const auto& w : h.warnings) numbers.push_back(std::stoi(w.substr(5)));
    EXPECT_EQ(numbers, (std::vector<int>{2, 4, 5, 6, 7, 9, 10}));
}

// Two lines go in, but they land in different lists: the poll becomes the one sample and the
// survey the one entry in `surveys`.
TEST(LinkHistoryReader, ManagementErrorsAndSurveysAreRead) {
    std::vector<::SurveyNetwork> networks(2);
    // C3 A9 is a valid UTF-8 pair, while the FF after it is never valid UTF-8. The name must pass
    // through the JSON line and back without a byte being replaced or lost.
    networks[0].ssid = "Caf\xC3\xA9\xFF";
    networks[0].signalPercent = 90;
    networks[0].channel = 6;
    networks[1].ssid = "B";
    networks[1].signalPercent = 150;  // out of range: held at 100
    const std::string text =
        Tick(kStart, false, 0, 0, 13) + SurveyLine(kStart + 1000, 0, "x", "y", networks) + "\n";
    const LinkHistory h = ReadLinkHistory(text);
    ASSERT_EQ(h.samples.size(), 1u);
    EXPECT_EQ(h.samples[0].managementStatus, 13u);
    ASSERT_EQ(h.surveys.size(), 1u);
    ASSERT_EQ(h.surveys[0].networks.size(), 2u);
    EXPECT_EQ(h.surveys[0].networks[0].ssid, "Caf\xC3\xA9\xFF") << "bytes come back exactly";
    EXPECT_EQ(h.surveys[0].networks[0].channel, 6);
    EXPECT_EQ(h.surveys[0].networks[1].signal, 100);
    EXPECT_TRUE(h.warnings.empty());
}

// The expected steps divide these spans into 5 to 12 parts: an hour by 5 minutes gives 12, two
// days by 6 hours 8, and 60 days by 8 days 7.5. In these rows `days` is set exactly where the step
// is a day or longer.
TEST(HistoryScale, HoursForShortSpansDaysForLongOnes) {
    struct Case {
        std::int64_t span;
        std::int64_t step;
        bool days;
    };
    const std::int64_t hour = 60 * kMinute, day = 24 * hour;
    const Case cases[] = {
        {5 * kMinute, kMinute, false}, {hour, 5 * kMinute, false}, {24 * hour, 2 * hour, false},
        {2 * day, 6 * hour, false},    {7 * day, day, true},       {60 * day, 8 * day, true},
    };
    for (const auto& c : cases) {
        const TimeScale scale = ScaleFor(c.span);
        EXPECT_EQ(scale.stepMs, c.step) << c.span;
        EXPECT_EQ(scale.days, c.days) << c.span;
    }
}

TEST(HistoryPicture, PeriodsLinesGapsErrorsAndTheSurveyAreWhereTheyBelong) {
    // An hour: connected for 20 minutes (signal 50, quality 80), no line for ten minutes,
    // connected again until 40, then scanning with a management error at minute 45.
    std::string log;
    // One tick every two seconds, both ends included. The comparisons for the gap are strict, so
    // the ticks at minutes 20 and 30 are written and bound a hole of 299 missing ticks.
    for (std::int64_t t = 0; t <= 60 * kMinute; t += 2000) {
        if (t > 20 * kMinute && t < 30 * kMinute) continue;
        const bool connected = t <= 40 * kMinute;
        std::optional<DWORD> error;
        // The error stands in 30 ticks in a row, from 45:00 to 45:58, and the chart is expected to
        // mark its start at minute 45.
        if (t >= 45 * kMinute && t < 46 * kMinute) error = 13;
        log += Tick(kStart + t, connected, 50, 80, error);
    }
    std::vector<::SurveyNetwork> networks(2);
    networks[0].ssid = "Strong";
    networks[0].signalPercent = 100;
    networks[1].ssid = "Weak";
    networks[1].signalPercent = 40;
    log += SurveyLine(kStart + 61 * kMinute, 0, "x", "y", networks) + "\n";
    const LinkHistory h = ReadLinkHistory(log);
    // A generated line that the reader refused would leave an unplanned hole in the chart, so this
    // is settled before any pixel is looked at.
    ASSERT_TRUE(h.warnings.empty());

    TempDir dir;
    const std::string file = (dir.path / "h.png").string();
    std::string error;
    ASSERT_TRUE(DrawHistory(h, file, Format::Png, &error)) << error;
    Picture picture(file);
    ASSERT_TRUE(picture.ok());
    // The probes below take their positions from the layout of the same history, so they move
    // along when the chart's margins or size change.
    const ChartLayout l = LayoutFor(h);
    EXPECT_EQ(picture.width(), l.width);
    EXPECT_EQ(picture.height(), l.height);
    const auto x = [&](std::int64_t minutes) { return l.XFor(kStart + minutes * kMinute); };
    EXPECT_TRUE(Near(picture.at(x(10), l.YFor(50)), kSignalColour));
    EXPECT_TRUE(Near(picture.at(x(10), l.YFor(80)), kQualityColour));
    // Height 30 is below both lines, which run at 50 and 80, so the fill of the connected period
    // shows there. Height 65 in the next check lies between the lines for the same reason.
    EXPECT_TRUE(Near(picture.at(x(10), l.YFor(30)), kConnectedColour));
    EXPECT_TRUE(Near(picture.at(x(35), l.YFor(65)), kConnectedColour));
    EXPECT_TRUE(Near(picture.at(x(25), l.YFor(30)), kWhite)) << "the gap is neither";
    EXPECT_TRUE(Near(picture.at(x(25), l.YFor(55)), kWhite)) << "no line across the gap";
    EXPECT_TRUE(Near(picture.at(x(42), l.YFor(30)), kWhite)) << "not connected";
    EXPECT_TRUE(Near(picture.at(x(45), l.YFor(60)), kErrorColour));
    EXPECT_TRUE(Near(picture.at(x(50), l.YFor(60)), kWhite)) << "one mark per error";
    // The survey: the strong network's bar reaches the end, the weak one's 40 %.
    const double width = l.plotRight - l.surveyBarLeft;
    // Six units below the top of a row falls inside its bar. Row 0 is "Strong" and row 1 "Weak".
    const double row0 = l.SurveyRowTop(0) + 6, row1 = l.SurveyRowTop(1) + 6;
    EXPECT_TRUE(Near(picture.at(l.surveyBarLeft + 0.95 * width, row0), kSurveyColour));
    EXPECT_TRUE(Near(picture.at(l.surveyBarLeft + 0.3 * width, row1), kSurveyColour));
    EXPECT_TRUE(Near(picture.at(l.surveyBarLeft + 0.5 * width, row1), kWhite));
}

// The two extremes of the time axis: a history with no samples, which must still give a usable
// layout and a readable picture, and one long enough for an axis in days.
TEST(HistoryPicture, AnEmptyLogAndAWeekAreDrawn) {
    TempDir dir;
    std::string error;
    const std::string empty = (dir.path / "empty.png").string();
    const LinkHistory none = ReadLinkHistory("");
    ASSERT_TRUE(DrawHistory(none, empty, Format::Png, &error)) << error;
    Picture blank(empty);
    ASSERT_TRUE(blank.ok());
    const ChartLayout el = LayoutFor(none);
    EXPECT_TRUE(Near(blank.at(el.plotRight - 20, el.YFor(60)), kWhite));

    // A week, one tick a minute, connected on the even days only.
    std::string log;
    // Runs to minute 10080 inclusive, which gives 10081 samples and a span of exactly seven days.
    // The last tick falls on day 7, an odd day, and so is not connected.
    for (std::int64_t t = 0; t <= 7 * 24 * 60; ++t) {
        const bool connected = (t / (24 * 60)) % 2 == 0;
        log += Tick(kStart + t * kMinute, connected, 70, 30);
    }
    const LinkHistory week = ReadLinkHistory(log);
    EXPECT_EQ(week.samples.size(), 7u * 24 * 60 + 1);
    EXPECT_TRUE(ScaleFor(week.samples.back().unixMs - week.samples.front().unixMs).days);
    const std::string file = (dir.path / "week.png").string();
    ASSERT_TRUE(DrawHistory(week, file, Format::Png, &error)) << error;
    Picture picture(file);
    ASSERT_TRUE(picture.ok());
    const ChartLayout l = LayoutFor(week);
    const auto x = [&](double days) {
        return l.XFor(kStart + static_cast<std::int64_t>(days * 24 * 60 * kMinute));
    };
    // Day 2.5 is in a connected day, and height 50 lies between quality at 30 and signal at 70, so
    // the fill shows. Day 3.5 is in an unconnected day and must be white.
    EXPECT_TRUE(Near(picture.at(x(2.5), l.YFor(50)), kConnectedColour));
    EXPECT_TRUE(Near(picture.at(x(2.5), l.YFor(70)), kSignalColour));
    EXPECT_TRUE(Near(picture.at(x(3.5), l.YFor(55)), kWhite));
}

TEST(HistoryPicture, SvgHoldsTheSameMarks) {
    // Two connected ticks are needed to give the signal and quality lines a length; the third tick
    // brings the error mark.
    std::string log = Tick(kStart, true, 50, 80) + Tick(kStart + 2000, true, 50, 80) +
                      Tick(kStart + 4000, false, 0, 0, 17);
    TempDir dir;
    const std::string file = (dir.path / "h.svg").string();
    std::string error;
    ASSERT_TRUE(DrawHistory(ReadLinkHistory(log), file, Format::Svg, &error)) << error;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string svg = text.str();
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 1000 640\""), std::string::npos);
    // These are the colours as cairo writes them into the SVG, in percent, so 0.35 reads 35%. A
    // changed chart colour needs a changed string here.
    EXPECT_NE(svg.find("stroke:rgb(0%,35%,80%)"), std::string::npos) << "the signal line";
    EXPECT_NE(svg.find("stroke:rgb(90%,50%,0%)"), std::string::npos) << "the quality line";
    EXPECT_NE(svg.find("stroke:rgb(85%,0%,0%)"), std::string::npos) << "the error mark";
    // "</svg>" is six characters and one line break follows, which puts its start seven from the
    // end. A file cut short fails here even if its marks are all present.
    EXPECT_EQ(svg.rfind("</svg>"), svg.size() - 7) << "a whole document";
    // The directory does not exist, so drawing must return false and put a reason in `error`.
    EXPECT_FALSE(DrawHistory(ReadLinkHistory(log), (dir.path / "no/such/h.svg").string(),
                             Format::Svg, &error));
    EXPECT_FALSE(error.empty());
}

// `status` is the program's exit code, or -1 when it could not be started or did not exit
// normally. `output` holds standard output and standard error mixed together.
struct ProgramRun {
    int status;
    std::string output;
};
// The arguments go to the shell as written, so they are split at blanks. SKYGLASS_BIN_DIR must be
// set, because the string cannot be built from a null pointer.
ProgramRun RunHistory(const std::string& args) {
    const std::string program = std::string(std::getenv("SKYGLASS_BIN_DIR")) + "/skyglass-history";
    FILE* pipe = ::popen((program + " " + args + " 2>&1").c_str(), "r");
    ProgramRun run{-1, {}};
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    // The output is read to its end before pclose waits for the child, so the program never blocks
    // on a full pipe. The wait status is not the exit code itself: an exit with 2 arrives as 512
    // and WEXITSTATUS turns it back.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The exit codes are a contract: 0 for help and for a drawn chart even with warnings, 2 for a
// wrong command line, 1 for a file that cannot be read or written.
TEST(HistoryProgram, HelpBadInputAndAWarningPerBrokenLine) {
    const ProgramRun help = RunHistory("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("usage: skyglass-history LOG"), std::string::npos);
    EXPECT_EQ(RunHistory("").status, 2);
    EXPECT_EQ(RunHistory("--frobnicate x.log").status, 2);
    EXPECT_EQ(RunHistory("/nonexistent/link.log").status, 1);

    TempDir dir;
    const auto log = dir.path / "link.log";
    {
        std::ofstream out(log, std::ios::binary);
        out << Tick(kStart, true, 40, 40) << "{\"time\":\n" << Tick(kStart + 2000, true, 40, 40);
    }
    const auto png = dir.path / "out.png";
    const ProgramRun drawn = RunHistory(log.string() + " -o " + png.string());
    EXPECT_EQ(drawn.status, 0) << drawn.output;
    EXPECT_NE(drawn.output.find("line 2:"), std::string::npos) << drawn.output;
    EXPECT_EQ(drawn.output.find("line 1:"), std::string::npos) << drawn.output;
    EXPECT_TRUE(Picture(png.string()).ok());
    // Nothing but the ending of the output name differs from the PNG run.
    const ProgramRun svg = RunHistory(log.string() + " -o " + (dir.path / "out.svg").string());
    EXPECT_EQ(svg.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path / "out.svg"));
    EXPECT_EQ(RunHistory(log.string() + " -o /nonexistent/out.png").status, 1);
    // The rotated file and the current one, read as one: a warning names its file.
    const auto older = dir.path / "link.log.1";
    {
        std::ofstream out(older, std::ios::binary);
        out << Tick(kStart - 2000, true, 40, 40) << "garbage\n";
    }
    const ProgramRun both = RunHistory(older.string() + " " + log.string() + " -o " + png.string());
    EXPECT_EQ(both.status, 0) << both.output;
    EXPECT_NE(both.output.find("link.log.1: line 2:"), std::string::npos) << both.output;
    // This cannot be satisfied by the older file's warning, where ".1" and not a colon follows
    // "link.log".
    EXPECT_NE(both.output.find("link.log: line 2:"), std::string::npos) << both.output;
}

// Cairo's and fontconfig's caches go before the leak check.
class DrawingCaches : public ::testing::Environment {
  public:
    void TearDown() override { ReleaseDrawingCaches(); }
};
// The initialiser registers the environment before main runs the tests. GoogleTest owns the object
// from then on and deletes it, so it must not be deleted here.
const auto* const g_caches = ::testing::AddGlobalTestEnvironment(new DrawingCaches);

}  // namespace
