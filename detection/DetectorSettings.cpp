/*
 * Derives the noise window and the noise floor from the detector's settings, and holds the one
 * table of limits that gives each numeric setting its option, label, range and refusal text.
 * DurationsRefusal adds the check that no single limit can make.
 */
#include "DetectorSettings.h"

#include <algorithm>
#include <cmath>

int64_t DetectorSettings::NoiseColumns() const {
    // Five seconds at 44100 samples a second with a hop of 64 is 220500 / 64 = 3445.3, so 3445
    // columns. A window under half a hop rounds to 0 and is raised to 1.
    return std::max<int64_t>(1, std::llround(noiseSeconds * SoundSection::sSampleRate / double(columns.hop)));
}

double RoundingNoiseEnergy(const DetectorSettings& settings) {
    const BinRange bins = ColumnBandBins(settings.band, settings.columns);
    // Ten bins of a 128-point transform give 10 * 128 / 32 = 40. A band with no bin counts as one,
    // which keeps the divisor in SnrDb above zero.
    return std::max(bins.Count(), 1) * settings.columns.transformSize / 32.0;
}

const std::vector<DetectorLimit>& DetectorLimits() {
    using S = DetectorSettings;
    static const std::vector<DetectorLimit> limits = {
        {"snr", "Threshold (dB SNR):", &S::thresholdDb, 0.0, 200.0, false,
         "the threshold must be a number of dB above 0, up to 200"},
        {"hysteresis", "Hysteresis (dB):", &S::hysteresisDb, 0.0, 200.0, true, "the hysteresis must be 0 to 200 dB"},
        {"min-duration", "Shortest event (s):", &S::minimumDuration, 0.0, 1920.0, true,
         "the shortest event must be 0 to 1920 seconds"},
        {"max-duration", "Longest event (s):", &S::maximumDuration, 0.0, 1920.0, false,
         "the longest event must be above 0 and at most 1920 seconds"},
        {"min-gap", "Merged within (s):", &S::minimumGap, 0.0, 60.0, true, "the gap must be 0 to 60 seconds"},
        {"noise-seconds", "Noise over (s):", &S::noiseSeconds, 0.0, 60.0, false,
         "the noise window must be above 0 and at most 60 seconds"},
        {"noise-percentile", "Noise percentile:", &S::noisePercentile, 0.0, 100.0, true,
         "the percentile must be 0 to 100"},
    };
    return limits;
}

std::optional<std::string> DurationsRefusal(const DetectorSettings& settings) {
    if (settings.minimumDuration <= settings.maximumDuration) return std::nullopt;
    return "the shortest event kept is longer than the longest: no event could be kept";
}
