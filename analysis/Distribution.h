// Measures of a non-negative distribution over ordered positions (power over
// frequency bins, energy over time columns), shared by the frequency and the
// time analyses so both follow one definition.
#pragma once

#include <cstddef>
#include <vector>

// The index of the first value, counted from the front, at which the running
// sum of values exceeds fraction * (sum of all values). The last index when
// rounding keeps the sum from exceeding it; 0 for an empty or all-zero list,
// for which callers report no percentile.
std::size_t RunningSumIndex(const std::vector<double>& values, double fraction);

// The weighted moments of positions x[i] with weights w[i] (normalised by
// their sum): mean, standard deviation, skewness m3 / m2^1.5 and excess
// kurtosis m4 / m2^2 - 3, where mK are the central moments. NaN where the
// weights sum to zero, or (skewness, kurtosis) where m2 is zero.
struct Moments {
    double mean, sd, skewness, kurtosis;
};
Moments WeightedMoments(const std::vector<double>& x, const std::vector<double>& w);

// -sum p log2 p over p = w / sum w (terms with p = 0 add nothing), in bits.
double EntropyBits(const std::vector<double>& w);

// The geometric mean of w over its arithmetic mean: 1 for a flat list, 0 when
// any value is 0. NaN when all are 0.
double Flatness(const std::vector<double>& w);

// The vertex of the parabola through (-1, left), (0, centre), (1, right), where
// centre is the largest: the offset in [-0.5, 0.5] and the value there. No
// refinement (offset 0, value centre) when a value is not finite.
struct Vertex {
    double offset, value;
};
Vertex ParabolicVertex(double left, double centre, double right);
