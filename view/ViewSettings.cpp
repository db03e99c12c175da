/*
 * Turns stored view settings into what is actually drawn, and judges new ones. The stored band is
 * kept as set and clamped against the current top frequency each time it is asked for, so it may
 * outlive a change of bandwidth. The tests for the whole linear band and the classic view rest on
 * that clamped band, not on the stored one.
 */
#include "ViewSettings.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

ColourMap MapShown(const ViewSettings& view, bool colourSetting) {
    // Which of the two is stored makes no difference: kGrey with the colour setting on still draws
    // four colours.
    if (view.map == ColourMap::kGrey || view.map == ColourMap::kFourColour) {
        return colourSetting ? ColourMap::kFourColour : ColourMap::kGrey;
    }
    return view.map;
}

Band BandShown(const ViewSettings& view, double topHz) {
    const double byDefault = view.scale == FrequencyScale::Linear ? 0.0 : ViewSettings::sLowestLogHz;
    const double high = std::min(view.bandHigh.value_or(topHz), topHz);
    // A bandLow of 15000 under a topHz of 11025 clamps to 11025, equal to high, and so ends in the
    // whole-band fallback.
    double low = std::clamp(view.bandLow.value_or(byDefault), 0.0, high);
    // A band set on a linear scale may start at 0 Hz, where a log scale has no place.
    if (view.scale == FrequencyScale::Log && low <= 0.0) low = std::min(byDefault, high);
    // A band that a narrower bandwidth (or the log scale's bottom) leaves
    // empty shows the scale's whole band instead, never no band at all.
    if (!(low < high)) return {std::min(byDefault, topHz), topHz};
    return {low, high};
}

std::optional<std::string> BandRefusal(FrequencyScale scale, double low, double high, double topHz, int numBins) {
    // Must come first: comparisons with NaN are false, so NaN would pass the tests below.
    if (!(std::isfinite(low) && std::isfinite(high))) return "The band's frequencies must be numbers.";
    if (high < low) return "The band's highest frequency must lie above its lowest.";
    if (low < 0.0 || high > topHz) {
        return "The band must lie within 0 Hz and the top of the band, " + std::to_string(int(std::lround(topHz))) +
               " Hz.";
    }
    if (scale == FrequencyScale::Log && low <= 0.0) {
        return "A logarithmic scale has no place for 0 Hz: the lowest frequency must be above 0 Hz (20 Hz by default).";
    }
    const double binHz = topHz / numBins;
    // With topHz 11025 and 512 bins a bin is about 21.5 Hz, so bands under about 43 Hz are
    // refused. Equal ends, which the order test lets by, stop here.
    if (high - low < 2.0 * binHz) {
        return "The band must span at least two bins, " + std::to_string(int(std::lround(2.0 * binHz))) + " Hz.";
    }
    return std::nullopt;
}

bool ShowsWholeBandLinearly(const ViewSettings& view, double topHz) {
    const Band band = BandShown(view, topHz);
    // Exact comparison works because BandShown hands back 0.0 and topHz unaltered when the band is
    // unset or clamped to them.
    return view.scale == FrequencyScale::Linear && band.low == 0.0 && band.high == topHz;
}

bool IsClassicView(const ViewSettings& view, double topHz) {
    return view.levels == LevelMapping::Gain && (view.map == ColourMap::kGrey || view.map == ColourMap::kFourColour) &&
           ShowsWholeBandLinearly(view, topHz);
}

std::string_view NameOf(LevelMapping levels) { return levels == LevelMapping::Gain ? "gain" : "db"; }

std::optional<LevelMapping> LevelMappingNamed(std::string_view name) {
    if (name == "gain") return LevelMapping::Gain;
    if (name == "db") return LevelMapping::Decibels;
    return std::nullopt;
}

bool IsOfferedRange(double range) {
    return std::find(std::begin(ViewSettings::sRanges), std::end(ViewSettings::sRanges), range) !=
           std::end(ViewSettings::sRanges);
}
