// Levels in decibels: a bin's level in dBFS is 10 log10(P / P_ref), where
// P_ref is the power a full-scale sine (amplitude 32768) centred on that bin
// gives in it, through the same periodic Hann window and transform; so such a
// sine reads 0 dBFS at any transform size and stride. The shown window runs
// from a floor to the floor plus a range, and a level L takes colour index
// min(255, floor(256 t)), t = (L - floor) / range clamped to 0..1.
#pragma once

#include <array>

class DecibelLevels {
public:
    DecibelLevels(double floor, double range);

    // The colour index of a power already divided by its bin's reference:
    // the number of the 255 index thresholds it reaches. No logarithm per
    // pixel, and no power (nor NaN) below the floor's threshold leaves 0.
    int IndexOf(double relativePower) const {
        int i = 0;
        for (int step = 128; step >= 1; step /= 2) i += relativePower >= thresholds[std::size_t(i + step)] ? step : 0;
        return i;
    }

    // P_ref of bin k of an N-point transform: (32768 N / 4)^2, since the
    // window's mean is 1/2 and a sine's amplitude splits between the positive
    // and the negative bin; bin 0, which holds 0 Hz, (32768 N / 2)^2, what a
    // full-scale constant gives there.
    static double ReferencePower(int transformSize, int bin);
    // The level in dBFS of a power in bin k of an N-point transform.
    static double Level(double power, int transformSize, int bin);

private:
    // thresholds[i]: the relative power where index i begins, i = 1..255.
    std::array<double, 256> thresholds{};
};
