// Choosing round levels for the colour bar's labels.
#include "DecibelTicks.h"

#include "ViewDescription.h"

#include <algorithm>
#include <cmath>

namespace {

// The finest 1, 2, 5 x 10^k step of at least least dB.
double RoundStepOfAtLeast(double least) {
    // Starts from the power of ten at or below least: 12.5 gives 10, where 10 is too small and 20
    // is returned; 60 gets past 50 and returns 100 from the next pass.
    double power = std::pow(10.0, std::floor(std::log10(least)));
    for (;;) {
        for (double mantissa : {1.0, 2.0, 5.0}) {
            if (mantissa * power >= least) return mantissa * power;
        }
        power *= 10.0;
    }
}

}  // namespace

std::vector<DecibelTick> DecibelTicks(double floor, double range, int pixels, int minSpacingPixels) {
    if (pixels <= 0 || !(range > 0.0)) return {};
    const double pixelsPerDb = pixels / range;
    const double spacing = std::max(minSpacingPixels, 1);
    const double top = floor + range;
    std::vector<DecibelTick> ticks{{floor, 0.0, ViewNumber(floor)}};
    const double step = RoundStepOfAtLeast(spacing / pixelsPerDb);
    // The first multiple at or above the floor. With floor -100, range 80, 200 pixels and a
    // spacing of 25, the step is 10: -100 itself is skipped, -90 lands at 25 and -30 at 175.
    for (double db = std::ceil(floor / step) * step; db < top; db += step) {
        const double position = (db - floor) * pixelsPerDb;
        if (position < spacing || double(pixels) - position < spacing) continue;
        ticks.push_back({db, position, ViewNumber(db)});
    }
    ticks.push_back({top, double(pixels), ViewNumber(top) + " dBFS"});
    return ticks;
}

int BarIndex(int row, int pixels) {
    // A single row would make the divisor below zero.
    if (pixels <= 1) return 255;
    return std::clamp(int(std::lround(255.0 * row / (pixels - 1))), 0, 255);
}
