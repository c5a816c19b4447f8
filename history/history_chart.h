#pragma once
// The picture of a link history: signal strength and link quality over time on the
// connected periods (shaded, each named by its network), the management errors as red
// marks, and the last survey's networks as a second panel. PNG or SVG through cairo.

#include <cstdint>
#include <string>

#include "history/link_history.h"

namespace history {

struct Rgb {
    double r, g, b;
};
inline constexpr Rgb kSignalColour{0.0, 0.35, 0.8};
inline constexpr Rgb kQualityColour{0.9, 0.5, 0.0};
inline constexpr Rgb kConnectedColour{0.82, 0.95, 0.82};
inline constexpr Rgb kErrorColour{0.85, 0.0, 0.0};
inline constexpr Rgb kSurveyColour{0.0, 0.55, 0.55};

// Where things go, so that tests can look at the right pixels.
struct ChartLayout {
    int width = 1000, height = 640;
    double plotLeft = 60, plotTop = 40, plotRight = 980, plotBottom = 380;
    double surveyTop = 440, surveyBottom = 620;
    // The survey's bars: one row per network (at most surveyRows), 100 % reaching plotRight.
    double surveyBarLeft = 300;
    int surveyRows = 9;
    double SurveyRowTop(int row) const {
        return surveyTop + (surveyBottom - surveyTop) / surveyRows * row;
    }
    std::int64_t firstMs = 0, lastMs = 0;
    // Ticks further apart than this break the lines and the shading.
    std::int64_t gapMs = 10000;
    double XFor(std::int64_t unixMs) const;
    double YFor(double percent) const;
};

ChartLayout LayoutFor(const LinkHistory& history);

// The axis step and label form for a span: hours up to two days, days beyond.
struct TimeScale {
    std::int64_t stepMs;
    bool days;
};
TimeScale ScaleFor(std::int64_t spanMs);

enum class Format { Png, Svg };
// Draws `history` into `path`; false with `error` set when the file cannot be written.
bool DrawHistory(const LinkHistory& history, const std::string& path, Format format,
                 std::string* error);
// Frees cairo's and fontconfig's process-wide caches (at exit, for leak checkers).
void ReleaseDrawingCaches();

}  // namespace history
