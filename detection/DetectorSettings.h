// What the band energy detector listens for, and on which columns.
#pragma once

#include "AnalysisSettings.h"
#include "SoundSection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DetectorSettings {
    // The spectrogram's columns, on the grid through the take's first sample.
    ColumnSettings columns;
    FrequencyBand band;              // Hz: E sums the bins whose centres lie in it
    double thresholdDb = 10.0;       // an event starts where the SNR reaches this
    double hysteresisDb = 3.0;       // and ends where it falls below threshold - hysteresis
    double minimumGap = 0.05;        // seconds: events closer than this are merged
    double minimumDuration = 0.05;   // seconds: shorter events are dropped (after merging)
    double maximumDuration = 10.0;   // seconds: longer events are dropped too
    double noiseSeconds = 5.0;       // the noise is a percentile of E over this much before a column
    double noisePercentile = 20.0;   // that percentile, 0 to 100

    // Columns in the noise's window: noiseSeconds of hops, rounded, at least one.
    int64_t NoiseColumns() const;
    // The first sample of column j.
    int64_t ColumnStart(int64_t j) const { return columns.gridOrigin + j * columns.hop; }
};

// The least noise the detector assumes: the band energy that the rounding of
// the samples to 16 bits gives on average (a variance of 1/12 per sample,
// so N/32 in each bin of an N-point Hann-windowed transform). Digital silence
// has no noise at all, and against none any sound would be an event.
double RoundingNoiseEnergy(const DetectorSettings& settings);

// A setting given as one number, with the values it may take. The longest
// event and the longest noise window bound what is held whatever the sound's
// length: the event's samples, and the noise window's energies.
struct DetectorLimit {
    const char* option;  // its name on the command line, without dashes
    const char* label;   // its name in a dialog
    double DetectorSettings::*setting;
    double low, high;
    bool lowIncluded;    // whether low itself may be given
    const char* rule;    // what may be given, as the end of a sentence

    bool Allows(double value) const { return (lowIncluded ? value >= low : value > low) && value <= high; }
};
const std::vector<DetectorLimit>& DetectorLimits();

// Why settings whose numbers are each within their limits still find
// nothing: the shortest event kept is longer than the longest.
std::optional<std::string> DurationsRefusal(const DetectorSettings& settings);
