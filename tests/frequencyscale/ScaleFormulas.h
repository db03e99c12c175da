// The scales written out here from their formulas, apart from the code under
// test, for the tests to compute what a panel should show.
#pragma once

#include "FrequencyScale.h"

#include <cmath>

namespace formula {

inline double Value(FrequencyScale scale, double hz) {
    switch (scale) {
    case FrequencyScale::Linear: return hz;
    case FrequencyScale::Log: return std::log10(hz);
    case FrequencyScale::Mel: return 2595.0 * std::log10(1.0 + hz / 700.0);
    case FrequencyScale::Erb: return 21.4 * std::log10(1.0 + 0.00437 * hz);
    }
    return hz;
}

inline double Hz(FrequencyScale scale, double value) {
    switch (scale) {
    case FrequencyScale::Linear: return value;
    case FrequencyScale::Log: return std::pow(10.0, value);
    case FrequencyScale::Mel: return 700.0 * (std::pow(10.0, value / 2595.0) - 1.0);
    case FrequencyScale::Erb: return (std::pow(10.0, value / 21.4) - 1.0) / 0.00437;
    }
    return value;
}

// Pixels from the bottom of a scale of pixels pixels showing lowHz to highHz.
inline double Position(FrequencyScale scale, double lowHz, double highHz, int pixels, double hz) {
    return (Value(scale, hz) - Value(scale, lowHz)) / (Value(scale, highHz) - Value(scale, lowHz)) * pixels;
}

}  // namespace formula
