// The scales' values at known points, their inverses, and their names.
#include "FrequencyScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A namespace of its own, not an unnamed one: the sanitizer build compiles
// this folder's test files together as one unit, where their names would meet.
namespace frequency_scale_test {

// Each ScaleTest check runs once for every scale listed here, so a scale left out goes unchecked
// for round trips, rise and name.
const FrequencyScale kScales[] = {FrequencyScale::Linear, FrequencyScale::Log, FrequencyScale::Mel,
                                  FrequencyScale::Erb};

std::string ScaleCaseName(const ::testing::TestParamInfo<FrequencyScale>& info) {
    return std::string(NameOf(info.param));
}

// One point checked both ways: hz must give value, and value must give hz back.
struct KnownValue {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and underscores
    // and wants no two alike.
    const char* name;
    FrequencyScale scale;
    double hz;
    double value;
};

// Worked out apart from the code, by hand and with a calculator.
const KnownValue kKnownValues[] = {
    {"linear_440", FrequencyScale::Linear, 440.0, 440.0},
    {"log_1000", FrequencyScale::Log, 1000.0, 3.0},
    {"log_20", FrequencyScale::Log, 20.0, 1.3010299956639813},
    {"mel_0", FrequencyScale::Mel, 0.0, 0.0},
    {"mel_700", FrequencyScale::Mel, 700.0, 781.1728387480312},  // 2595 log10(2)
    {"mel_1000", FrequencyScale::Mel, 1000.0, 999.9855371396244},
    {"mel_4000", FrequencyScale::Mel, 4000.0, 2146.06452750619},
    {"erb_0", FrequencyScale::Erb, 0.0, 0.0},
    {"erb_100", FrequencyScale::Erb, 100.0, 3.369574838072429},
    {"erb_1000", FrequencyScale::Erb, 1000.0, 15.621449713970488},
    {"erb_4000", FrequencyScale::Erb, 4000.0, 27.10742209131948},
};

class ScaleKnownValueTest : public ::testing::TestWithParam<KnownValue> {};

TEST_P(ScaleKnownValueTest, GivesTheValueAndBack) {
    const KnownValue& known = GetParam();
    // The tolerance is relative, with a floor for values below 1: mel_4000 may be off by about
    // 2.1e-9, while mel_0 still gets 1e-12 instead of a tolerance of nothing.
    EXPECT_NEAR(ScaleValue(known.scale, known.hz), known.value, 1e-12 * std::max(1.0, known.value));
    // Starts from the table's value, not from ScaleValue's result, so a mistake made alike in both
    // directions cannot cancel out.
    EXPECT_NEAR(FrequencyAt(known.scale, known.value), known.hz, 1e-9 * std::max(1.0, known.hz));
}

INSTANTIATE_TEST_SUITE_P(Points, ScaleKnownValueTest, ::testing::ValuesIn(kKnownValues),
                         [](const auto& info) { return std::string(info.param.name); });

class ScaleTest : public ::testing::TestWithParam<FrequencyScale> {
protected:
    // From a thousandth of a Hz to well past any band, a few per decade.
    static std::vector<double> Frequencies() {
        std::vector<double> hz;
        // Steps by a ratio, so low and high decades get equal weight: 37 frequencies, the last
        // near 198 kHz. Starting above 0 keeps the log scale finite.
        for (double f = 1e-3; f < 2e5; f *= 1.7) hz.push_back(f);
        return hz;
    }
};

TEST_P(ScaleTest, FrequencyAtUndoesScaleValue) {
    for (double hz : Frequencies()) {
        SCOPED_TRACE(hz);
        // The absolute part counts only at the lowest frequencies: at 0.001 Hz both parts are
        // 1e-12, at 1 Hz the relative one is a thousand times larger.
        EXPECT_NEAR(FrequencyAt(GetParam(), ScaleValue(GetParam(), hz)), hz, 1e-9 * hz + 1e-12);
    }
}

TEST_P(ScaleTest, ScaleValueUndoesFrequencyAt) {
    for (double hz : Frequencies()) {
        const double value = ScaleValue(GetParam(), hz);
        SCOPED_TRACE(value);
        // The size is taken without its sign because log values are negative below 1 Hz: 0.001 Hz
        // gives -3.
        EXPECT_NEAR(ScaleValue(GetParam(), FrequencyAt(GetParam(), value)), value,
                    1e-11 * std::max(1.0, std::abs(value)));
    }
}

// Rows are laid out in rising order, so every scale must rise.
TEST_P(ScaleTest, RisesWithFrequency) {
    // The log scale's value at 0 Hz must still compare below -3, its value at 0.001 Hz. Minus
    // infinity does; a NaN would fail the first comparison.
    double previous = ScaleValue(GetParam(), 0.0);
    for (double hz : Frequencies()) {
        const double value = ScaleValue(GetParam(), hz);
        EXPECT_GT(value, previous) << hz;
        previous = value;
    }
}

// Two scales sharing a name would fail here for one of them.
TEST_P(ScaleTest, IsFoundByItsName) { EXPECT_EQ(ScaleNamed(NameOf(GetParam())), GetParam()); }

INSTANTIATE_TEST_SUITE_P(Scales, ScaleTest, ::testing::ValuesIn(kScales), ScaleCaseName);

TEST(ScaleNames, AreTheSettingsWords) {
    EXPECT_EQ(NameOf(FrequencyScale::Linear), "linear");
    EXPECT_EQ(NameOf(FrequencyScale::Log), "log");
    EXPECT_EQ(NameOf(FrequencyScale::Mel), "mel");
    EXPECT_EQ(NameOf(FrequencyScale::Erb), "erb");
    // Names match exactly: a capital, a trailing space or a longer word starting with a known name
    // finds no scale.
    for (const char* other : {"", "Mel", "logarithmic", "erb ", "bark"}) EXPECT_FALSE(ScaleNamed(other)) << other;
}

struct BandCase {
    const char* name;
    FrequencyScale scale;
    double lowHz;
    double highHz;
    bool shown;
};

// A band needs finite ends, a low end not below zero and a high end strictly above it. Zero will
// do as the low end for linear and mel but not for log. NaN has its own case because every ordered
// comparison with it is false, so a test for low >= high alone would let it pass.
const BandCase kBands[] = {
    {"linearFromZero", FrequencyScale::Linear, 0.0, 22050.0, true},
    {"melFromZero", FrequencyScale::Mel, 0.0, 8000.0, true},
    {"logFromZero", FrequencyScale::Log, 0.0, 8000.0, false},
    {"logFromOneHz", FrequencyScale::Log, 1.0, 8000.0, true},
    {"erbUpsideDown", FrequencyScale::Erb, 8000.0, 100.0, false},
    {"linearEmpty", FrequencyScale::Linear, 100.0, 100.0, false},
    {"melBelowZero", FrequencyScale::Mel, -10.0, 100.0, false},
    {"linearToInfinity", FrequencyScale::Linear, 0.0, INFINITY, false},
    {"erbNaN", FrequencyScale::Erb, NAN, 100.0, false},
};

class ShowsBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(ShowsBandTest, AcceptsRisingBandsTheScaleCanShow) {
    const BandCase& band = GetParam();
    EXPECT_EQ(ShowsBand(band.scale, band.lowHz, band.highHz), band.shown);
}

INSTANTIATE_TEST_SUITE_P(Bands, ShowsBandTest, ::testing::ValuesIn(kBands),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace frequency_scale_test
