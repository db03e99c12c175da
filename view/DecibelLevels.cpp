/*
 * Builds what the inline index lookup reads: a table of mantissa logarithms shared by the
 * instances, and per instance the thresholds and the slope and offset for one floor and range.
 */
#include "DecibelLevels.h"

#include <cmath>
#include <limits>

namespace {

std::array<double, 1024> Log2Mantissa() {
    std::array<double, 1024> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = std::log2(1.0 + (double(i) + 0.5) / 1024.0);
    return table;
}

}  // namespace

const std::array<double, 1024> DecibelLevels::log2Mantissa = Log2Mantissa();

DecibelLevels::DecibelLevels(double floor, double range)
    : indexPerLog2(10.0 * std::log10(2.0) * 256.0 / range), indexAtOne(-floor * 256.0 / range) {
    thresholds[0] = -std::numeric_limits<double>::infinity();
    // With floor -100 and range 80, index 128 begins at -100 + 40 = -60 dB, a relative power of
    // 1e-6.
    for (int i = 1; i < 256; ++i) thresholds[std::size_t(i)] = std::pow(10.0, (floor + i * range / 256.0) / 10.0);
}

double DecibelLevels::ReferencePower(int transformSize, int bin) {
    constexpr double kFullScale = 32768.0;
    const double amplitude = kFullScale * transformSize / (bin == 0 ? 2.0 : 4.0);
    return amplitude * amplitude;
}

double DecibelLevels::Level(double power, int transformSize, int bin) {
    if (!(power > 0.0)) return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(power / ReferencePower(transformSize, bin));
}
