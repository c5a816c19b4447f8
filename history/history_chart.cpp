/*
 * Draws a link history as one picture and writes it as SVG or PNG. DrawHistory takes the geometry
 * from LayoutFor, opens a cairo surface, paints it white and hands the same context to
 * DrawTimeline and then DrawSurvey before it completes the output. ChartLayout::XFor and YFor turn
 * times and percentages into coordinates, so firstMs and lastMs must be set before anything is
 * plotted. The timeline compares each sample with its neighbour, which expects them in time order,
 * and one limit, gapMs, decides throughout where a pause breaks the picture.
 */
#include "history/history_chart.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace history {
namespace {

constexpr std::int64_t kHour = 3600 * 1000;
constexpr std::int64_t kDay = 24 * kHour;

void Colour(cairo_t* cr, Rgb c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// Cairo's toy text API takes UTF-8 and stops at invalid bytes: replace them.
std::string Printable(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += '?';
    }
    return out;
}

// Labels are in UTC whatever the machine's time zone, which matches the captions drawn under the
// axis and over the survey.
std::string TimeLabel(std::int64_t unixMs, bool days) {
    const std::time_t t = static_cast<std::time_t>(unixMs / 1000);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, days ? "%m-%d" : "%H:%M", &parts);
    return buffer;
}

// Draws in the context's current colour with y as the baseline. The font size stays set
// afterwards, so a later text measurement uses the size of the last call.
void Text(cairo_t* cr, double x, double y, const std::string& text, double size = 11) {
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, Printable(text).c_str());
}

// Later steps paint over earlier ones, so the order matters: grid, connected areas, names, value
// lines, error marks, then the frame and axis.
void DrawTimeline(cairo_t* cr, const LinkHistory& h, const ChartLayout& l) {
    // Frame and percent grid.
    cairo_set_line_width(cr, 1);
    for (int p = 0; p <= 100; p += 25) {
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, l.plotLeft, l.YFor(p));
        cairo_line_to(cr, l.plotRight, l.YFor(p));
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        Text(cr, 10, l.YFor(p) + 4, std::to_string(p) + " %");
    }

    const auto& s = h.samples;
    // Connected periods: from a connected tick to the next tick (or the gap limit), one
    // rectangle per run so that no seams show between ticks.
    for (std::size_t i = 0; i < s.size();) {
        if (!s[i].connected) {
            ++i;
            continue;
        }
        const std::int64_t from = s[i].unixMs;
        std::int64_t until = from;
        for (;;) {
            // Follows the run tick by tick. It ends at the next tick if that one is disconnected,
            // or a quarter of the gap limit after the last tick if nothing follows in time: with
            // gapMs at 40000, a lone tick counts as 10 seconds.
            const bool next = i + 1 < s.size() && s[i + 1].unixMs - s[i].unixMs <= l.gapMs;
            until = next ? s[i + 1].unixMs : s[i].unixMs + l.gapMs / 4;
            ++i;
            if (!next || !s[i].connected) break;
        }
        Colour(cr, kConnectedColour);
        // A period too short to see is widened to one unit. The right edge is then cut at the
        // plot's border, since the quarter gap added above can reach past lastMs.
        const double x0 = l.XFor(from), x1 = std::max(l.XFor(until), x0 + 1);
        cairo_rectangle(cr, x0, l.plotTop, std::min(x1, l.plotRight) - x0,
                        l.plotBottom - l.plotTop);
        cairo_fill(cr);
    }
    // The network's name where each connected period starts.
    double lastLabelRight = -1e9;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A change of name between two connected ticks counts as a start here, although the
        // coloured area above runs on without a break.
        const bool starts =
            s[i].connected && (i == 0 || !s[i - 1].connected || s[i - 1].ssid != s[i].ssid ||
                               s[i].unixMs - s[i - 1].unixMs > l.gapMs);
        if (!starts) continue;
        const double x = l.XFor(s[i].unixMs) + 2;
        // A name that would run into the last one drawn is left out; the initial -1e9 lets the
        // first one through.
        if (x < lastLabelRight) continue;
        cairo_set_source_rgb(cr, 0.1, 0.4, 0.1);
        Text(cr, x, l.plotTop - 6, s[i].ssid.empty() ? "(no name)" : s[i].ssid);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, Printable(s[i].ssid).c_str(), &ext);
        lastLabelRight = x + ext.x_advance + 8;
    }
    // The two lines, broken where a value is missing or the ticks have a gap.
    const auto line = [&](auto value, Rgb c) {
        // Takes the value to plot as a function returning an optional, so both curves share the
        // same rules for breaks. The variable open tells whether the path holds points not yet
        // stroked.
        Colour(cr, c);
        cairo_set_line_width(cr, 2);
        bool open = false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const std::optional<int> v = value(s[i]);
            const bool gap = i > 0 && s[i].unixMs - s[i - 1].unixMs > l.gapMs;
            // A missing value ends the segment and skips the tick. A gap ends it too, but the tick
            // has a value and so starts the next segment.
            if (!v || gap) {
                if (open) cairo_stroke(cr);
                open = false;
                if (!v) continue;
            }
            // Values above 100 are drawn at the top line instead of leaving the plot.
            const double x = l.XFor(s[i].unixMs), y = l.YFor(std::min(*v, 100));
            if (!open) {
                cairo_move_to(cr, x, y);
                open = true;
            }
            cairo_line_to(cr, x, y);
            // A value of one tick alone is still seen.
            if (i + 1 >= s.size() || !value(s[i + 1]) || s[i + 1].unixMs - s[i].unixMs > l.gapMs)
                cairo_line_to(cr, x + 1.5, y);
        }
        // Cairo keeps an unstroked path in the context, where the next stroke would draw it in
        // another colour.
        if (open) cairo_stroke(cr);
    };
    line([](const Sample& x) { return x.quality; }, kQualityColour);
    line([](const Sample& x) { return x.signal; }, kSignalColour);
    // Management errors: a mark where each one starts.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!s[i].managementStatus) continue;
        // A status that persists from tick to tick gets one mark. A different code, a tick without
        // one in between, or a gap makes it a new error.
        if (i > 0 && s[i - 1].managementStatus == s[i].managementStatus &&
            s[i].unixMs - s[i - 1].unixMs <= l.gapMs)
            continue;
        Colour(cr, kErrorColour);
        cairo_set_line_width(cr, 2);
        const double x = l.XFor(s[i].unixMs);
        cairo_move_to(cr, x, l.plotTop);
        cairo_line_to(cr, x, l.plotBottom);
        cairo_stroke(cr);
        char code[24];
        std::snprintf(code, sizeof code, "%u", *s[i].managementStatus);
        Text(cr, x + 3, l.plotBottom - 4, code, 10);
    }
    // Time axis.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, l.plotLeft, l.plotTop, l.plotRight - l.plotLeft, l.plotBottom - l.plotTop);
    cairo_stroke(cr);
    // With no samples there is no time range to scale, so the frame gets a message and the marks
    // and legend are skipped.
    if (s.empty()) {
        Text(cr, l.plotLeft + 10, (l.plotTop + l.plotBottom) / 2, "No poll in this log", 14);
        return;
    }
    const TimeScale scale = ScaleFor(l.lastMs - l.firstMs);
    // The first multiple of the step after firstMs, which puts marks on round UTC times: a log
    // starting at 10:07 with a 15-minute step gets its first mark at 10:15.
    const std::int64_t first = (l.firstMs / scale.stepMs + 1) * scale.stepMs;
    for (std::int64_t t = first; t <= l.lastMs; t += scale.stepMs) {
        const double x = l.XFor(t);
        cairo_move_to(cr, x, l.plotBottom);
        cairo_line_to(cr, x, l.plotBottom + 5);
        cairo_stroke(cr);
        Text(cr, x - 14, l.plotBottom + 18, TimeLabel(t, scale.days));
    }
    Text(cr, l.plotRight - 220, l.plotBottom + 36,
         scale.days ? "date (UTC), one mark a day" : "time of day (UTC)");
    Colour(cr, kSignalColour);
    Text(cr, l.plotLeft, l.plotBottom + 36, "signal strength");
    Colour(cr, kQualityColour);
    Text(cr, l.plotLeft + 110, l.plotBottom + 36, "link quality");
    Colour(cr, kErrorColour);
    Text(cr, l.plotLeft + 200, l.plotBottom + 36, "management error (802.11 status)");
}

void DrawSurvey(cairo_t* cr, const LinkHistory& h, const ChartLayout& l) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (h.surveys.empty()) {
        Text(cr, l.plotLeft, l.surveyTop, "No site survey in this log", 13);
        return;
    }
    // Only the last survey in the list is drawn.
    const Survey& survey = h.surveys.back();
    Text(cr, l.plotLeft, l.surveyTop - 8,
         "Site survey at " + TimeLabel(survey.unixMs, false) +
             " UTC: " + std::to_string(survey.networks.size()) + " networks",
         13);
    // Networks beyond the available rows are not drawn, though the heading counts them all.
    const std::size_t shown =
        std::min<std::size_t>(survey.networks.size(), static_cast<std::size_t>(l.surveyRows));
    const double row = (l.surveyBottom - l.surveyTop) / l.surveyRows;
    const double barLeft = l.surveyBarLeft, barWidth = l.plotRight - barLeft;
    for (std::size_t i = 0; i < shown; ++i) {
        const SurveyNetwork& n = survey.networks[i];
        const double y = l.SurveyRowTop(static_cast<int>(i));
        cairo_set_source_rgb(cr, 0, 0, 0);
        Text(cr, l.plotLeft, y + row * 0.7,
             (n.ssid.empty() ? "(hidden)" : n.ssid) + "  ch " + std::to_string(n.channel));
        Colour(cr, kSurveyColour);
        // The signal is a percentage of the full bar width, so 50 fills half; the 2 units left at
        // top and bottom separate the rows.
        cairo_rectangle(cr, barLeft, y + 2, barWidth * n.signal / 100.0, row - 4);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        Text(cr, barLeft + barWidth * n.signal / 100.0 + 4, y + row * 0.7,
             std::to_string(n.signal) + " %");
    }
}

}  // namespace

double ChartLayout::XFor(std::int64_t unixMs) const {
    // One sample, or several at the same time, gives no range to divide by; they are placed at the
    // left edge.
    if (lastMs <= firstMs) return plotLeft;
    return plotLeft + (plotRight - plotLeft) * static_cast<double>(unixMs - firstMs) /
                          static_cast<double>(lastMs - firstMs);
}

double ChartLayout::YFor(double percent) const {
    // Cairo's y grows downwards, so 0 percent lies at plotBottom and 100 at plotTop.
    return plotBottom - (plotBottom - plotTop) * percent / 100.0;
}

ChartLayout LayoutFor(const LinkHistory& history) {
    ChartLayout layout;
    if (!history.samples.empty()) {
        // Both ends start from a real sample, since starting from zero would stretch the axis back
        // to 1970. With no samples the layout keeps its initial times.
        layout.firstMs = layout.lastMs = history.samples.front().unixMs;
        for (const Sample& s : history.samples) {
            layout.firstMs = std::min(layout.firstMs, s.unixMs);
            layout.lastMs = std::max(layout.lastMs, s.unixMs);
        }
    }
    return layout;
}

// Returns the distance between time marks and whether they are labelled with dates. Above two days
// the step is a day, doubled until at most 14 steps fit: 40 days give 40, 20, then 10, so a step
// of 4 days.
TimeScale ScaleFor(std::int64_t spanMs) {
    if (spanMs > 2 * kDay) {
        std::int64_t step = kDay;
        while (spanMs / step > 14) step *= 2;
        return {step, true};
    }
    // Takes the first step that fits the span at most 12 whole times: for 3 hours, 1, 5 and 10
    // minutes give 180, 36 and 18, and 15 minutes gives 12.
    for (std::int64_t minutes : {1, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440})
        if (spanMs / (minutes * 60000) <= 12) return {minutes * 60000, false};
    return {24 * kHour, false};
}

bool DrawHistory(const LinkHistory& history, const std::string& path, Format format,
                 std::string* error) {
    const ChartLayout layout = LayoutFor(history);
    cairo_surface_t* surface =
        format == Format::Svg
            ? cairo_svg_surface_create(path.c_str(), layout.width, layout.height)
            : cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        if (error) *error = "cannot write " + path;
        // Cairo returns a surface object even on failure, so it is destroyed on this path as well.
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    DrawTimeline(cr, history, layout);
    DrawSurvey(cr, history, layout);
    // The context holds a reference to the surface and is released before the output is completed.
    cairo_destroy(cr);
    bool ok = true;
    if (format == Format::Png) {
        ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    } else {
        // Finishing writes out what is left of the SVG, so a write error may show in the status
        // only after this call. A PNG touches its path only in the call above.
        cairo_surface_finish(surface);
        ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    }
    cairo_surface_destroy(surface);
    if (!ok && error) *error = "cannot write " + path;
    return ok;
}

}  // namespace history

namespace history {
void ReleaseDrawingCaches() {
    // Call this only when no cairo object is left alive. Cairo goes first because its font caches
    // hold fontconfig objects, which must be released before FcFini.
    cairo_debug_reset_static_data();
    FcFini();
}
}  // namespace history
