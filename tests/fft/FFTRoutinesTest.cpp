#include "FFTRoutines.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// The packed transform the slow, obvious way: a plain DFT in double precision.
std::vector<double> PackedDft(const std::vector<float>& x) {
    const std::size_t n = x.size();
    std::vector<double> packed(n);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double angle = 2.0 * std::numbers::pi * double(k * i % n) / double(n);
            re += x[i] * std::cos(angle);
            im -= x[i] * std::sin(angle);
        }
        if (k == 0) {
            packed[0] = re;
        } else if (k == n / 2) {
            packed[1] = re;
        } else {
            packed[2 * k] = re;
            packed[2 * k + 1] = im;
        }
    }
    return packed;
}

// Zero slots rule out a tolerance relative to each slot, so errors are measured
// against sqrt(N) * |x|, the largest magnitude any bin of x can reach. The usual
// bound for single precision rounding over log2 N stages is about eps * log2 N
// times that; the errors seen here stay more than ten times below it, while a
// misplaced or mis-signed value would be off by order one.
double Tolerance(const std::vector<float>& x, long M) {
    double energy = 0.0;
    for (float v : x) energy += double(v) * v;
    return FLT_EPSILON * double(M + 1) * std::sqrt(double(x.size()) * energy);
}

void ExpectMatchesDft(const float* transformed, const std::vector<float>& x, long M) {
    const std::vector<double> want = PackedDft(x);
    const double tolerance = Tolerance(x, M);
    for (std::size_t slot = 0; slot < x.size(); ++slot)
        ASSERT_NEAR(transformed[slot], want[slot], tolerance) << "slot " << slot << " of N = " << x.size();
}

std::vector<float> Noise(std::size_t n) {
    std::mt19937 generator{unsigned(n)};
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x) v = uniform(generator);
    return x;
}

struct SignalCase {
    const char* name;
    std::function<std::vector<float>(std::size_t n)> make;
};

void PrintTo(const SignalCase& signal, std::ostream* out) { *out << signal.name; }

const SignalCase kSignals[] = {
    {"Silence", [](std::size_t n) { return Silence(n); }},
    {"Dc", [](std::size_t n) { return Dc(n, 1.0f); }},
    {"SineAtBin1", [](std::size_t n) { return SineAtBin(n, 1, 1.0); }},
    {"SineAtQuarterRate", [](std::size_t n) { return SineAtBin(n, n / 4, 1.0); }},
    {"SineBelowHalfRate", [](std::size_t n) { return SineAtBin(n, n / 2 - 1, 1.0); }},
    {"Alternating", [](std::size_t n) { return Alternating(n, 1.0f); }},
    {"Impulse", [](std::size_t n) { return Impulse(n, 3, 1.0f); }},
    {"Noise", [](std::size_t n) { return Noise(n); }},
};

class RfftsMatchesDft : public testing::TestWithParam<std::tuple<SignalCase, long>> {};

TEST_P(RfftsMatchesDft, InEverySlot) {
    const auto& [signal, M] = GetParam();
    const std::vector<float> x = signal.make(std::size_t{1} << M);
    std::vector<float> data = x;
    ASSERT_EQ(fftInit(M), 0);
    rffts(data.data(), M, 1);
    ExpectMatchesDft(data.data(), x, M);
}

INSTANTIATE_TEST_SUITE_P(Sizes16To1024, RfftsMatchesDft, testing::Combine(testing::ValuesIn(kSignals), testing::Range(4L, 11L)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_N" +
                                    std::to_string(1L << std::get<1>(info.param));
                         });

// Tiny sizes worked by hand, independent of the reference DFT above. Only sums
// and differences of small integers are involved, so the results are exact.
struct WorkedCase {
    const char* name;
    long M;
    std::vector<float> x;
    std::vector<float> packed;
};

class RfftsWorkedExample : public testing::TestWithParam<WorkedCase> {};

TEST_P(RfftsWorkedExample, GivesPackedLayout) {
    const WorkedCase& c = GetParam();
    std::vector<float> data = c.x;
    rffts(data.data(), c.M, 1);
    EXPECT_EQ(data, c.packed);
}

INSTANTIATE_TEST_SUITE_P(
    TinySizes, RfftsWorkedExample,
    testing::Values(WorkedCase{"N1", 0, {5}, {5}},
                    WorkedCase{"N2", 1, {3, 1}, {4, 2}},
                    // X[0] = 10, X[2] = 1 - 2 + 3 - 4 = -2, X[1] = 1 - 2i - 3 + 4i = -2 + 2i
                    WorkedCase{"N4", 2, {1, 2, 3, 4}, {10, -2, -2, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

struct InitCase {
    const char* name;
    long M;
    long result;
};

class FftInitResult : public testing::TestWithParam<InitCase> {};

TEST_P(FftInitResult, ReportsRange) { EXPECT_EQ(fftInit(GetParam().M), GetParam().result); }

INSTANTIATE_TEST_SUITE_P(Sizes, FftInitResult,
                         testing::Values(InitCase{"Smallest", 0, 0}, InitCase{"LargestTransform", 10, 0},
                                         InitCase{"Negative", -1, 1}, InitCase{"AboveLargest", 32, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FftInit, SecondCallForASizeKeepsItWorking) {
    EXPECT_EQ(fftInit(6), 0);
    EXPECT_EQ(fftInit(6), 0);
    const std::vector<float> x = Noise(64);
    std::vector<float> data = x;
    rffts(data.data(), 6, 1);
    ExpectMatchesDft(data.data(), x, 6);
}

// No other test prepares N = 8, so rffts has to do it itself.
TEST(Rffts, PreparesAnUnseenSizeOnTheSpot) {
    const std::vector<float> x = Impulse(8, 5, 2.0f);
    std::vector<float> data = x;
    rffts(data.data(), 3, 1);
    ExpectMatchesDft(data.data(), x, 3);
}

TEST(Rffts, TransformsConsecutiveRowsAndNothingAfter) {
    const std::vector<float> first = SineAtBin(64, 5, 100.0);
    const std::vector<float> second = Noise(64);
    const std::vector<float> after = Dc(64, 7.0f);
    std::vector<float> data = first;
    data.insert(data.end(), second.begin(), second.end());
    data.insert(data.end(), after.begin(), after.end());

    rffts(data.data(), 6, 2);

    ExpectMatchesDft(data.data(), first, 6);
    ExpectMatchesDft(data.data() + 64, second, 6);
    EXPECT_EQ(std::vector<float>(data.begin() + 128, data.end()), after);
}

}  // namespace
