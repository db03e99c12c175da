// The pulses in a section's band envelope: where the level stands above a
// threshold, with their intervals and a summary.
//
// Threshold: T = the section's maximum Raw dB - thresholdDb. Within each piece
// of the section, a pulse starts where the level rises above T and ends where it
// falls below T - 3 dB (the hysteresis keeps noise on a falling edge from
// cutting a pulse in two). The crossing times are interpolated linearly in dB
// between the two columns around each crossing; a pulse already on at a piece's
// first column starts at that column's time, and one still on at its last
// column ends there. A pulse never spans two pieces.
//
// Then pulses of a piece closer than minimumGap (next start - end) are joined,
// and pulses shorter than minimumLength are dropped.
//
// Per pulse: start, end, duration = end - start, and the time and Raw dB level
// of its highest column. Between consecutive pulses of one piece: the interval
// (start to start) and the gap (end to next start).
//
// Summary: count; rate = count / the measured duration (pulses per second);
// interval mean and standard deviation (n - 1 in the denominator; NaN for
// fewer than two intervals); duty cycle = sum of durations / measured
// duration; local jitter = mean |interval[i+1] - interval[i]| / mean interval
// over consecutive intervals of a piece (NaN for fewer than two intervals).
#pragma once

#include "AnalysisSettings.h"
#include "TimeAnalysis.h"

#include <limits>
#include <vector>

struct Pulse {
    double start = 0.0, end = 0.0, duration = 0.0;  // seconds from the take's start
    double peakTime = 0.0;
    double peakRawDb = 0.0;
    std::size_t piece = 0;  // which piece of the section holds it
};

// From pulse `from` to the next one, in the same piece.
struct PulseInterval {
    std::size_t from = 0;
    double interval = 0.0;  // seconds, start to start
    double gap = 0.0;       // seconds, end to start
};

struct PulseAnalysis {
    static constexpr double sNone = std::numeric_limits<double>::quiet_NaN();

    PulseSettings settings;
    double thresholdRawDb = sNone;  // T
    std::vector<Pulse> pulses;
    std::vector<PulseInterval> intervals;
    double rate = sNone, intervalMean = sNone, intervalSd = sNone, dutyCycle = sNone, jitter = sNone;
};

PulseAnalysis FindPulses(const BandEnvelope& envelope, const PulseSettings& settings);
