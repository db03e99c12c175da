// The scales' formulas and their inverses.
#include "FrequencyScale.h"

#include <array>
#include <cmath>

namespace {

constexpr double kMelFactor = 2595.0;
constexpr double kMelCornerHz = 700.0;
constexpr double kErbFactor = 21.4;
constexpr double kErbPerHz = 0.00437;

// Entries stand in the enumerators' order: NameOf and LabelOf index by the enum's value, and
// ScaleNamed casts a found index back, so a new scale needs its entry at the same place in both
// arrays.
constexpr std::array<std::string_view, 4> kNames = {"linear", "log", "mel", "erb"};
constexpr std::array<std::string_view, 4> kLabels = {"Linear", "Logarithmic", "Mel", "ERB-rate"};

}  // namespace

double ScaleValue(FrequencyScale scale, double hz) {
    switch (scale) {
    case FrequencyScale::Linear: return hz;
    case FrequencyScale::Log: return std::log10(hz);
    case FrequencyScale::Mel: return kMelFactor * std::log10(1.0 + hz / kMelCornerHz);
    case FrequencyScale::Erb: return kErbFactor * std::log10(1.0 + kErbPerHz * hz);
    }
    // Reached only by a value that is none of the enumerators, which then counts as linear, here
    // and in FrequencyAt.
    return hz;
}

double FrequencyAt(FrequencyScale scale, double value) {
    switch (scale) {
    case FrequencyScale::Linear: return value;
    case FrequencyScale::Log: return std::pow(10.0, value);
    // Mel value 2595 gives 700 * (10 - 1) = 6300 Hz, and ScaleValue takes 6300 Hz back to 2595 *
    // log10(10) = 2595.
    case FrequencyScale::Mel: return kMelCornerHz * (std::pow(10.0, value / kMelFactor) - 1.0);
    case FrequencyScale::Erb: return (std::pow(10.0, value / kErbFactor) - 1.0) / kErbPerHz;
    }
    return value;
}

std::string_view NameOf(FrequencyScale scale) { return kNames[static_cast<std::size_t>(scale)]; }

std::string_view LabelOf(FrequencyScale scale) { return kLabels[static_cast<std::size_t>(scale)]; }

std::optional<FrequencyScale> ScaleNamed(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // The match is exact, case included: "mel" is found, "Mel" is not.
        if (kNames[i] == name) return static_cast<FrequencyScale>(i);
    }
    return std::nullopt;
}

bool ShowsBand(FrequencyScale scale, double lowHz, double highHz) {
    // The smallest double above 0, so that one >= test serves every scale: the logarithmic one
    // refuses 0 Hz but takes any positive start.
    const double lowest = scale == FrequencyScale::Log ? std::nextafter(0.0, 1.0) : 0.0;
    // A NaN at either end fails a test here, and so does an empty band, lowHz equal to highHz.
    return std::isfinite(highHz) && lowHz >= lowest && lowHz < highHz;
}
