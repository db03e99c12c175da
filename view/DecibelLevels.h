// Levels in decibels: a bin's level in dBFS is 10 log10(P / P_ref), where
// P_ref is the power a full-scale sine (amplitude 32768) centred on that bin
// gives in it, through the same periodic Hann window and transform; so such a
// sine reads 0 dBFS at any transform size and stride. The shown window runs
// from a floor to the floor plus a range, and a level L takes colour index
// min(255, floor(256 t)), t = (L - floor) / range clamped to 0..1.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

class DecibelLevels {
public:
    DecibelLevels(double floor, double range);

    // The colour index of a power already divided by its bin's reference:
    // the number of the 255 index thresholds it reaches; no power (nor NaN)
    // below the first leaves 0. A guess from the power's binary exponent and a
    // table of its mantissa's logarithm lies within one index of the answer,
    // and the thresholds settle it exactly, without a logarithm per pixel.
    int IndexOf(double relativePower) const {
        if (!(relativePower >= thresholds[1])) return 0;
        if (relativePower >= thresholds[255]) return 255;
        const auto bits = std::bit_cast<std::uint64_t>(relativePower);
        const double log2 = double(int(bits >> 52) - 1023) + log2Mantissa[std::size_t(bits >> 42 & 1023)];
        int i = std::clamp(int(log2 * indexPerLog2 + indexAtOne), 1, 254);
        if (relativePower < thresholds[std::size_t(i)]) return i - 1;
        if (relativePower >= thresholds[std::size_t(i + 1)]) return i + 1;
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
    // log2 of the middle of each of 1024 equal steps of the mantissa, [1, 2).
    static const std::array<double, 1024> log2Mantissa;
    double indexPerLog2;  // 256 / range dB of one doubling of power
    double indexAtOne;    // the index, unrounded, of a relative power of 1
};
