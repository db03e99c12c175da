// The band energy detector, fed one column's band energy at a time. Each
// decision reads only the columns up to the current one, so the same columns
// give the same events however they arrive: live, a take at once, or a file
// in blocks.
//
// For column t with band energy E(t):
// - the noise N(t) is the nearest-rank percentile (noisePercentile) of E over
//   the NoiseColumns() columns before t. Until that many have passed it is the
//   percentile of the columns so far; column 0 has none, so it only starts the
//   noise's history and is never part of an event. N is never taken below
//   RoundingNoiseEnergy, so digital silence does not make every sound after
//   it an event;
// - SNR(t) = 10 log10(E(t) / N(t)); E = 0 gives minus infinity, below any
//   threshold;
// - an event starts at a column whose SNR reaches the threshold and lasts
//   while the SNR stays at or above threshold - hysteresis; its last column
//   is the one before the first that falls below;
// - an event covers the columns' time span: from its first column's first
//   sample to its last column's first sample plus the span;
// - two events whose spans lie less than minimumGap apart (the second's
//   begin minus the first's end, negative when they overlap) are one event;
// - then an event shorter than minimumDuration or longer than
//   maximumDuration is dropped;
// - an event is told once no later column could join it: at the first column
//   one past which a new event would lie minimumGap or more away, or at the
//   end of the sound. Its peak SNR is the largest SNR of its columns.
#pragma once

#include "DetectorSettings.h"
#include "SlidingPercentile.h"

#include <cstdint>
#include <optional>
#include <vector>

struct DetectedEvent {
    int64_t firstColumn = 0;
    int64_t lastColumn = 0;
    int64_t begin = 0;  // samples from the take's start: the first column's first sample
    int64_t end = 0;    // the last column's first sample plus its span, excluded
    double peakSnrDb = 0.0;

    friend bool operator==(const DetectedEvent&, const DetectedEvent&) = default;
};

class BandEnergyDetector {
public:
    explicit BandEnergyDetector(const DetectorSettings& settings);

    // The next column's band energy (columns 0, 1, 2, ... in order); the
    // events it finishes, in time order.
    std::vector<DetectedEvent> Feed(double energy);
    // The sound ended after the last column fed: the event still open, if
    // it is kept.
    std::vector<DetectedEvent> Finish();

    // Columns fed so far.
    int64_t Columns() const { return columns; }
    // The SNR of the last column fed, in dB; minus infinity for column 0.
    double LastSnrDb() const { return lastSnrDb; }
    // The first sample of the event that may still be told, if any: the
    // samples a caller must keep to measure it.
    std::optional<int64_t> OpenBegin() const;

private:
    double SnrDb(double energy) const;
    void Start(int64_t column, double snrDb);
    void Extend(int64_t column, double snrDb);
    void Tell(std::vector<DetectedEvent>& told);
    bool Kept(const DetectedEvent& event) const;
    int64_t Samples(double seconds) const;

    DetectorSettings settings;
    double noiseFloor;
    SlidingPercentile noise;
    int64_t columns = 0;
    double lastSnrDb;
    bool active = false;              // the open event's columns are still above the lower threshold
    std::optional<DetectedEvent> open;  // the event not yet told
};
