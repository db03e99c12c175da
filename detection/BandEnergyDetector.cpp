#include "BandEnergyDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNoSnr = -std::numeric_limits<double>::infinity();

}  // namespace

BandEnergyDetector::BandEnergyDetector(const DetectorSettings& settings)
    : settings(settings),
      noiseFloor(RoundingNoiseEnergy(settings)),
      noise(std::size_t(settings.NoiseColumns()), settings.noisePercentile),
      lastSnrDb(kNoSnr) {}

double BandEnergyDetector::SnrDb(double energy) const {
    if (noise.Count() == 0 || !(energy > 0.0)) return kNoSnr;
    return 10.0 * std::log10(energy / std::max(noise.Value(), noiseFloor));
}

int64_t BandEnergyDetector::Samples(double seconds) const { return std::llround(seconds * SoundSection::sSampleRate); }

std::vector<DetectedEvent> BandEnergyDetector::Feed(double energy) {
    std::vector<DetectedEvent> told;
    const int64_t j = columns++;
    const double snr = SnrDb(energy);
    lastSnrDb = snr;
    noise.Push(energy);
    if (!active && snr >= settings.thresholdDb) {
        Start(j, snr);
    } else if (active && snr < settings.thresholdDb - settings.hysteresisDb) {
        active = false;
    } else if (active) {
        Extend(j, snr);
    }
    if (!active && open && settings.ColumnStart(j + 1) - open->end >= Samples(settings.minimumGap)) Tell(told);
    return told;
}

// A new run of columns at or above the threshold. An event still open lies
// closer than the gap (it is told at the first column past which no new run
// could), so the run continues it.
void BandEnergyDetector::Start(int64_t column, double snrDb) {
    active = true;
    if (open) return Extend(column, snrDb);
    const int64_t begin = settings.ColumnStart(column);
    open = DetectedEvent{column, column, begin, begin + settings.columns.Span(), snrDb};
}

void BandEnergyDetector::Extend(int64_t column, double snrDb) {
    open->lastColumn = column;
    open->end = settings.ColumnStart(column) + settings.columns.Span();
    open->peakSnrDb = std::max(open->peakSnrDb, snrDb);
}

void BandEnergyDetector::Tell(std::vector<DetectedEvent>& told) {
    if (Kept(*open)) told.push_back(*open);
    open.reset();
}

bool BandEnergyDetector::Kept(const DetectedEvent& event) const {
    const int64_t length = event.end - event.begin;
    return length >= Samples(settings.minimumDuration) && length <= Samples(settings.maximumDuration);
}

std::vector<DetectedEvent> BandEnergyDetector::Finish() {
    std::vector<DetectedEvent> told;
    active = false;
    if (open) Tell(told);
    return told;
}

std::optional<int64_t> BandEnergyDetector::OpenBegin() const {
    // An event already longer than the longest kept can only grow: it will
    // be dropped, and nothing of it need be kept.
    if (!open || open->end - open->begin > Samples(settings.maximumDuration)) return std::nullopt;
    return open->begin;
}
