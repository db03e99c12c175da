// The settings that shape every number, and the one check of a section
// against them that all analyses share.
#pragma once

#include "SoundSection.h"

#include <optional>

// The frequency analyses' own transform: Hann window (periodic), frames half
// overlapping, so that the resolution suits the measurement rather than the
// picture.
struct FrequencySettings {
    static constexpr int sMinTransformSize = 256;
    static constexpr int sMaxTransformSize = 32768;
    static constexpr int sDefaultTransformSize = 4096;

    int transformSize = sDefaultTransformSize;  // a power of two in [256, 32768]

    int Hop() const { return transformSize / 2; }
    double BinWidth() const { return double(SoundSection::sSampleRate) / transformSize; }
};

// The spectrogram's columns, as the main window computes them: a transform of
// transformSize points over every stride-th sample (the main window's
// "bandwidth"), so one column spans transformSize * stride samples; columns
// start hop samples apart, on the grid gridOrigin + j * hop. With a main window
// page the grid runs through the page's first column.
struct ColumnSettings {
    int transformSize = 128;  // a power of two, 16 or more
    int stride = 2;           // 1 or more
    int64_t hop = 128;        // samples, 1 or more
    int64_t gridOrigin = 0;   // the first sample of any one column

    int64_t Span() const { return int64_t(transformSize) * stride; }
    double BinWidth() const { return double(SoundSection::sSampleRate) / stride / transformSize; }
    // The time of a column: the centre of its transform.
    double ColumnTime(int64_t firstSample) const { return SampleTime(double(firstSample) + Span() / 2.0); }
};

// The pulse finder's settings: a pulse starts when the level rises above
// maximum - thresholdDb and ends when it falls hysteresisDb below that.
struct PulseSettings {
    static constexpr double sHysteresisDb = 3.0;

    double thresholdDb = 15.0;      // dB below the section's maximum, 0 or more
    double minimumLength = 0.005;   // seconds: shorter pulses are dropped
    double minimumGap = 0.005;      // seconds: pulses closer than this are joined
};

struct AnalysisSettings {
    FrequencySettings frequency;
    ColumnSettings columns;
    PulseSettings pulses;
};

// The bins k whose centre k * binWidth lies in the band, among bins
// 0..lastBin; empty when none does.
struct BinRange {
    int first = 0;
    int last = -1;
    int Count() const { return last - first + 1; }
};
BinRange BandBins(const FrequencyBand& band, double binWidth, int lastBin);
// The bins of the spectrogram's columns (0..N/2-1, as the picture draws them)
// whose centres lie in the band.
BinRange ColumnBandBins(const FrequencyBand& band, const ColumnSettings& columns);

// The first sample of the first column that starts at or after sample.
int64_t FirstColumnFrom(int64_t sample, const ColumnSettings& columns);

// The first reason, if any, the section cannot be measured with these
// settings, checked in the order Refusal lists them. The section is too short
// when none of its pieces holds one whole column of the spectrogram: then
// nothing it shows can be measured.
std::optional<Refusal> CheckSection(const SoundSection& section, const AnalysisSettings& settings);
