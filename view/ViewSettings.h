// How the spectrogram shows a column's powers, beyond the analysis settings:
// the level mapping (a gain, or decibels over a window), the colour map, the
// frequency scale and the band the panels show. The defaults give the
// classic picture: the gain mapping, grey or four colours as the colour
// setting says, a linear scale over the whole band.
#pragma once

#include "ColourMaps.h"
#include "FrequencyScale.h"

#include <optional>
#include <string>
#include <string_view>

enum class LevelMapping { Gain, Decibels };

struct ViewSettings {
    static constexpr double sDefaultFloor = -100.0;  // dBFS
    static constexpr double sDefaultRange = 80.0;    // dB
    static constexpr double sFloorStep = 6.0;        // dB per gain step in the decibel mapping
    static constexpr double sLowestFloor = -200.0;   // dBFS, far below a 16-bit take's quietest bin
    static constexpr double sHighestFloor = 0.0;
    static constexpr double sLowestLogHz = 20.0;     // the default bottom of the log-like scales
    static constexpr double sDefaultA4 = 440.0;
    // The pitches A4 may be tuned to, in Hz: every concert pitch in use and
    // the historical ones from 415 Hz up.
    static constexpr double sLowestA4 = 400.0;
    static constexpr double sHighestA4 = 480.0;
    // The ranges offered, in dB: from a loud scene's contrast to the whole
    // depth of a 16-bit take and more.
    static constexpr double sRanges[] = {40.0, 60.0, 80.0, 100.0, 120.0};

    LevelMapping levels = LevelMapping::Gain;
    double floor = sDefaultFloor;
    double range = sDefaultRange;
    // Grey and FourColour follow the analyzer's colour setting; the others
    // stand for themselves.
    ColourMap map = ColourMap::kGrey;
    FrequencyScale scale = FrequencyScale::Linear;
    bool noteNames = false;  // the log scale labelled with notes
    double a4 = sDefaultA4;
    // The shown band in Hz; unset, the scale's default (0 Hz, or 20 Hz on the
    // log, mel and ERB scales, to the top of the band).
    std::optional<double> bandLow, bandHigh;

    bool operator==(const ViewSettings&) const = default;
};

// The map drawn: Grey and FourColour as the colour setting says.
ColourMap MapShown(const ViewSettings& view, bool colourSetting);

// The band shown for a spectrum whose top is topHz, the set band clamped to it.
struct Band {
    double low;
    double high;
};
Band BandShown(const ViewSettings& view, double topHz);

// Whether a band may be shown on a scale for a spectrum of numBins bins up to
// topHz: empty when it may, else the reason, as a sentence.
std::optional<std::string> BandRefusal(FrequencyScale scale, double low, double high, double topHz, int numBins);

// Whether the classic rules and pixels apply: the gain mapping in grey or
// four colours, on a linear scale over the whole band.
bool IsClassicView(const ViewSettings& view, double topHz);

// The linear scale over the whole band, whatever the mapping and map.
bool ShowsWholeBandLinearly(const ViewSettings& view, double topHz);

std::string_view NameOf(LevelMapping levels);  // "gain", "db"
std::optional<LevelMapping> LevelMappingNamed(std::string_view name);

// Whether the range is one of those offered.
bool IsOfferedRange(double range);
