// The tick marks and labels of a frequency scale beside a panel.
#pragma once

#include "FrequencyScale.h"

#include <string>
#include <vector>

struct Tick {
    double hz;
    double position;  // pixels from the bottom of the scale, 0 to pixels
    std::string label;
};

// The position of hz, in pixels from the bottom, on a scale of pixels pixels
// showing lowHz to highHz: the same fraction of the scale's value as a row
// plan of pixels rows gives, so position p is FrequencyAtHeight(p).
double TickPosition(FrequencyScale scale, double lowHz, double highHz, int pixels, double hz);

// Ticks at round frequencies between lowHz and highHz (both included), in
// rising order, neighbours at least minSpacingPixels apart. A linear scale
// steps evenly by the finest 1, 2, 5 x 10^k Hz that keeps ticks apart. The
// others compress as frequency rises, so between each pair of neighbouring
// 1, 2, 5 x 10^k Hz they step by the finest round step that keeps ticks apart
// there; where two such stretches meet, the rounder of two crowding ticks
// stays (powers of ten first). The band must be one ShowsBand accepts.
std::vector<Tick> FrequencyTicks(FrequencyScale scale, double lowHz, double highHz, int pixels,
                                 int minSpacingPixels);

// A frequency as tick labels and readouts write it: in Hz below 1 kHz, in kHz
// from there, with the decimals it needs and no trailing zeros, the unit after
// a space: "0 Hz", "62.5 Hz", "500 Hz", "1 kHz", "2.5 kHz", "12.25 kHz".
std::string FrequencyLabel(double hz);
