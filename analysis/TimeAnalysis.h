// The section's band energy against time, on the spectrogram's own columns, and
// the measures of its course.
//
// Columns: those of the main window's grid (ColumnSettings) whose transform lies
// wholly inside a piece of the section. E[m] = sum over the band's bins of
// |X_m[k]|^2, with X_m the column's transform as the spectrogram computes it
// (bins 0..N/2-1, bin 0 holding the 0 Hz and the half-rate power together, as
// the picture's lowest row does). A column's time is the centre of its
// transform, in seconds from the take's start.
//
// Levels: Raw dB = 10 log10(E / R) with R = 1.5 (32767 N / 4)^2, the band energy
// of a sine of amplitude 32767 centred on a bin of the band (its bin holds
// (32767 N / 4)^2 and each neighbour a quarter of that): such a sine reads 0 dB.
// Normalized dB = 10 log10(E / max E): 0 dB at the section's maximum.
//
// Measures (NaN where the band holds no energy):
// - T5, T25, T50, T75, T95: the time of the first column at which the running
//   sum of E exceeds p * sum E; Dur90 = T95 - T5;
// - peak time: the time of the column of largest E (on a tie the earliest);
// - mean level: 10 log10(mean E / R), minus infinity for silence.
#pragma once

#include "AnalysisSettings.h"
#include "Refusable.h"
#include "SoundSection.h"

#include <cstddef>
#include <limits>
#include <vector>

class FramePower;

// E of the frame last transformed: the powers of the band's bins summed, bin 0
// standing for both real bins (0 Hz and half the rate) as in the drawn column.
double BandEnergy(const FramePower& frame, const BinRange& bins);

struct BandEnvelope {
    ColumnSettings columns;
    std::vector<double> times;        // seconds, one per column, ascending
    std::vector<double> energy;       // E, squared sample units
    std::vector<std::size_t> pieceStarts;  // the first column of each piece that has one
    double referenceEnergy = 0.0;     // R: what reads 0 dB
    double duration = 0.0;            // seconds: the lengths of the pieces that have columns

    double RawDb(std::size_t m) const;
    double NormalizedDb(std::size_t m) const;
    double MaxEnergy() const;
    // The column after the last one of column m's piece.
    std::size_t PieceEnd(std::size_t m) const;
};

// Seconds or dB; NaN until measured.
struct EnvelopeMeasures {
    static constexpr double sNone = std::numeric_limits<double>::quiet_NaN();
    double t5 = sNone, t25 = sNone, t50 = sNone, t75 = sNone, t95 = sNone, dur90 = sNone;
    double peakTime = sNone, peakRawDb = sNone;
    double meanRawDb = sNone;
};

struct TimeAnalysis {
    BandEnvelope envelope;
    EnvelopeMeasures measures;
};

// The envelope and its measures, or why the section cannot be measured. On the
// main thread, as AnalyseFrequency.
Refusable<TimeAnalysis> AnalyseTime(const SoundSection& section, const AnalysisSettings& settings);

EnvelopeMeasures MeasureEnvelope(const BandEnvelope& envelope);
