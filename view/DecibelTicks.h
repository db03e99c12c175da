// The labels of the colour bar beside the frequency scale in the decibel
// mapping: where each level lies on the bar, and what it reads.
#pragma once

#include <string>
#include <vector>

struct DecibelTick {
    double db;
    double position;  // pixels from the bottom of the bar, 0 to pixels
    std::string label;
};

// Ticks on a bar of pixels pixels that shows floor (at the bottom) to
// floor + range dBFS (at the top), in rising order: the floor and the top,
// and between them the multiples of the finest 1, 2, 5 x 10^k dB step that
// keeps neighbours minSpacingPixels apart, none closer than that to either
// end. Labels are the numbers; the top's carries the unit, "-20 dBFS".
std::vector<DecibelTick> DecibelTicks(double floor, double range, int pixels, int minSpacingPixels);

// The colour index the bar shows at row r from the bottom of a bar of pixels
// rows: the map's whole table evenly, from index 0 (the floor and below) in
// the bottom row to 255 (the top and above) in the top row.
int BarIndex(int row, int pixels);
