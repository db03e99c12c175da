/*
 * Reduces a list of weights to single figures: a percentile position, moments, entropy and
 * flatness, and refines a peak between neighbouring points. The functions keep no state and can be
 * called in any order. Where a measure is undefined, the moments, entropy and flatness come back
 * as NaN rather than as an error, so callers must expect it.
 */
#include "Distribution.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// The values {1, 2, 3, 4} with fraction 0.5 give a limit of 5 and running sums 1, 3, 6, hence
// index 2.
std::size_t RunningSumIndex(const std::vector<double>& values, double fraction) {
    const double limit = fraction * std::accumulate(values.begin(), values.end(), 0.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sum += values[i];
        if (sum > limit) return i;
    }
    // Reached with a fraction of 1, where the sum equals the limit without exceeding it. The empty
    // case is apart because size() - 1 would wrap around.
    return values.empty() ? 0 : values.size() - 1;
}

// w needs at least as many entries as x. Positions {0, 1, 2} with weights {1, 2, 1} give mean 1,
// variance 0.5, skewness 0 and excess kurtosis -1.
Moments WeightedMoments(const std::vector<double>& x, const std::vector<double>& w) {
    const double total = std::accumulate(w.begin(), w.end(), 0.0);
    if (!(total > 0.0)) return {kNaN, kNaN, kNaN, kNaN};
    double mean = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) mean += w[i] * x[i];
    mean /= total;
    double m2 = 0.0, m3 = 0.0, m4 = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = x[i] - mean;
        const double d2 = d * d;
        m2 += w[i] * d2;
        m3 += w[i] * d2 * d;
        m4 += w[i] * d2 * d2;
    }
    m2 /= total;
    m3 /= total;
    m4 /= total;
    if (!(m2 > 0.0)) return {mean, 0.0, kNaN, kNaN};
    return {mean, std::sqrt(m2), m3 / std::pow(m2, 1.5), m4 / (m2 * m2) - 3.0};
}

double EntropyBits(const std::vector<double>& w) {
    const double total = std::accumulate(w.begin(), w.end(), 0.0);
    if (!(total > 0.0)) return kNaN;
    double entropy = 0.0;
    for (double v : w) {
        const double p = v / total;
        // Zero terms are skipped because 0 * log2(0) evaluates to NaN. Four equal weights give 2
        // bits.
        if (p > 0.0) entropy -= p * std::log2(p);
    }
    return entropy;
}

double Flatness(const std::vector<double>& w) {
    if (w.empty()) return kNaN;
    const double mean = std::accumulate(w.begin(), w.end(), 0.0) / double(w.size());
    if (!(mean > 0.0)) return kNaN;
    if (std::any_of(w.begin(), w.end(), [](double v) { return !(v > 0.0); })) return 0.0;
    double logSum = 0.0;
    // Summing logarithms avoids the overflow or underflow of a long product. For {1, 4} the result
    // is 2 / 2.5 = 0.8.
    for (double v : w) logSum += std::log(v);
    return std::exp(logSum / double(w.size())) / mean;
}

Vertex ParabolicVertex(double left, double centre, double right) {
    if (!std::isfinite(left) || !std::isfinite(centre) || !std::isfinite(right)) return {0.0, centre};
    const double curvature = left - 2.0 * centre + right;
    if (!(curvature < 0.0)) return {0.0, centre};
    // The values 1, 3, 2 give curvature -3, offset 1/6 and a vertex of about 3.04. The clamp
    // matters when centre is not the largest value.
    const double offset = std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
    return {offset, centre - 0.25 * (left - right) * offset};
}
