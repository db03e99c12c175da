// The scale's ticks on every scale, over bands from a fraction of a Hz to the
// whole band and scales from cramped to roomy: they keep apart, stay in the
// band, sit where the scale puts their frequency, and read as it.
#include "FrequencyTicks.h"
#include "ScaleFormulas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A namespace of its own, not an unnamed one: the sanitizer build compiles
// this folder's test files together as one unit, where their names would meet.
namespace frequency_ticks_test {

struct Band {
    const char* name;
    double lowHz;
    double highHz;
};

struct Layout {
    int pixels;
    int minSpacing;
};

const FrequencyScale kScales[] = {FrequencyScale::Linear, FrequencyScale::Log, FrequencyScale::Mel,
                                  FrequencyScale::Erb};
const Band kBands[] = {{"whole", 0.0, 22050.0}, {"audible", 20.0, 20000.0}, {"speech", 100.0, 8000.0},
                       {"narrow", 1000.0, 1200.0}, {"low", 5.0, 50.0},       {"halfHz", 20.5, 21.0},
                       {"tenthsOfHz", 0.1, 0.7}};  // 7 x 0.1 rounds to above 0.7
const Layout kLayouts[] = {{400, 30}, {120, 20}, {60, 40}, {1000, 24}, {17, 1}};

struct TickCase {
    FrequencyScale scale;
    Band band;
};

std::vector<TickCase> TickCases(bool linearOnly) {
    std::vector<TickCase> cases;
    for (FrequencyScale scale : kScales) {
        if (linearOnly && scale != FrequencyScale::Linear) continue;
        for (const Band& band : kBands) {
            if (scale == FrequencyScale::Log && band.lowHz <= 0.0) continue;  // no log of 0 Hz
            cases.push_back({scale, band});
        }
    }
    return cases;
}

std::string TickCaseName(const ::testing::TestParamInfo<TickCase>& info) {
    return std::string(NameOf(info.param.scale)) + "_" + info.param.band.name;
}

// Each check runs on the ticks of every layout.
class TicksTest : public ::testing::TestWithParam<TickCase> {
protected:
    FrequencyScale Scale() const { return GetParam().scale; }
    const Band& TheBand() const { return GetParam().band; }
    template <typename Check>
    void ForEveryLayout(Check check) const {
        for (const Layout& layout : kLayouts) {
            SCOPED_TRACE(std::to_string(layout.pixels) + " pixels, " + std::to_string(layout.minSpacing) + " apart");
            check(layout, FrequencyTicks(Scale(), TheBand().lowHz, TheBand().highHz, layout.pixels, layout.minSpacing));
        }
    }
};

TEST_P(TicksTest, RiseKeepApartAndStayInTheBand) {
    ForEveryLayout([&](const Layout& layout, const std::vector<Tick>& ticks) {
        EXPECT_FALSE(ticks.empty()) << "every band here holds a round frequency";
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            SCOPED_TRACE(ticks[i].label);
            EXPECT_GE(ticks[i].hz, TheBand().lowHz);
            EXPECT_LE(ticks[i].hz, TheBand().highHz);
            EXPECT_GE(ticks[i].position, -1e-9);
            EXPECT_LE(ticks[i].position, layout.pixels + 1e-9);
            if (i > 0) {
                EXPECT_GE(ticks[i].position - ticks[i - 1].position, layout.minSpacing);
            }
        }
    });
}

TEST_P(TicksTest, SitWhereTheScalePutsTheirFrequency) {
    ForEveryLayout([&](const Layout& layout, const std::vector<Tick>& ticks) {
        for (const Tick& tick : ticks) {
            const double expected =
                formula::Position(Scale(), TheBand().lowHz, TheBand().highHz, layout.pixels, tick.hz);
            EXPECT_NEAR(tick.position, expected, 1e-9 * layout.pixels) << tick.label;
        }
    });
}

// "<number> Hz" below 1 kHz and "<number> kHz" from there, the number with no
// trailing zeros, reading back as the tick's frequency.
TEST_P(TicksTest, ReadAsTheirFrequency) {
    ForEveryLayout([&](const Layout&, const std::vector<Tick>& ticks) {
        for (const Tick& tick : ticks) {
            SCOPED_TRACE(tick.label);
            const std::size_t space = tick.label.find(' ');
            ASSERT_NE(space, std::string::npos);
            const std::string number = tick.label.substr(0, space);
            const std::string unit = tick.label.substr(space + 1);
            EXPECT_EQ(unit, tick.hz < 1000.0 ? "Hz" : "kHz");
            if (number.find('.') != std::string::npos) {
                EXPECT_NE(number.back(), '0');
            }
            EXPECT_NEAR(std::stod(number) * (unit == "kHz" ? 1000.0 : 1.0), tick.hz, 1e-9 * tick.hz);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(ScaleBand, TicksTest, ::testing::ValuesIn(TickCases(false)), TickCaseName);

// On a linear scale the ticks step evenly, by the finest 1, 2, 5 x 10^k Hz
// that keeps them apart, so no gap reaches 2.5 times the spacing asked for
// (where the band has room for two round frequencies at all).
class LinearTicksTest : public TicksTest {};

TEST_P(LinearTicksTest, StepEvenlyAndNoCoarserThanNeeded) {
    ForEveryLayout([&](const Layout& layout, const std::vector<Tick>& ticks) {
        if (ticks.size() < 2) return;
        const double step = ticks[1].hz - ticks[0].hz;
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            SCOPED_TRACE(ticks[i].label);
            EXPECT_NEAR(ticks[i].hz - ticks[i - 1].hz, step, 1e-9 * ticks[i].hz);
            EXPECT_LT(ticks[i].position - ticks[i - 1].position, 2.5 * layout.minSpacing);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Band, LinearTicksTest, ::testing::ValuesIn(TickCases(true)), TickCaseName);

struct TickExample {
    const char* name;
    FrequencyScale scale;
    double lowHz;
    double highHz;
    int pixels;
    int minSpacing;
    std::vector<std::string> labels;
};

// Whole layouts, as a reader of the scale would want them.
const TickExample kExamples[] = {
    {"logOneTwoFive", FrequencyScale::Log, 20.0, 20000.0, 400, 30,
     {"20 Hz", "50 Hz", "100 Hz", "200 Hz", "500 Hz", "1 kHz", "2 kHz", "5 kHz", "10 kHz", "20 kHz"}},
    {"logDecadesWhenCramped", FrequencyScale::Log, 20.0, 20000.0, 100, 30, {"100 Hz", "1 kHz", "10 kHz"}},
    {"logHighestPowersOfTenFirst", FrequencyScale::Log, 5.0, 20000.0, 40, 20, {"100 Hz", "10 kHz"}},
    {"logZoomStepsLikeLinear", FrequencyScale::Log, 1000.0, 1100.0, 300, 50,
     {"1 kHz", "1.02 kHz", "1.04 kHz", "1.06 kHz", "1.08 kHz", "1.1 kHz"}},
    {"linearWholeBand", FrequencyScale::Linear, 0.0, 22050.0, 400, 40, {"0 Hz", "5 kHz", "10 kHz", "15 kHz", "20 kHz"}},
    {"linearFineSteps", FrequencyScale::Linear, 20.5, 21.0, 100, 35, {"20.6 Hz", "20.8 Hz", "21 Hz"}},
    {"melCoarserUpwards", FrequencyScale::Mel, 0.0, 8000.0, 300, 30,
     {"0 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "6 kHz", "8 kHz"}},
    {"erbCoarserUpwards", FrequencyScale::Erb, 0.0, 22050.0, 500, 30,
     {"0 Hz", "100 Hz", "500 Hz", "1 kHz", "2 kHz", "5 kHz", "10 kHz", "15 kHz", "20 kHz"}},
};

class TickExampleTest : public ::testing::TestWithParam<TickExample> {};

TEST_P(TickExampleTest, LabelsTheRoundFrequenciesThatFit) {
    const TickExample& example = GetParam();
    std::vector<std::string> labels;
    for (const Tick& tick : FrequencyTicks(example.scale, example.lowHz, example.highHz, example.pixels,
                                           example.minSpacing)) {
        labels.push_back(tick.label);
    }
    EXPECT_EQ(labels, example.labels);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TickExampleTest, ::testing::ValuesIn(kExamples),
                         [](const auto& info) { return std::string(info.param.name); });

struct LabelCase {
    const char* name;
    double hz;
    const char* label;
};

const LabelCase kLabels[] = {
    {"zero", 0.0, "0 Hz"},           {"quarterHz", 0.25, "0.25 Hz"},     {"fraction", 62.5, "62.5 Hz"},
    {"hundreds", 500.0, "500 Hz"},   {"belowKHz", 999.0, "999 Hz"},      {"oneKHz", 1000.0, "1 kHz"},
    {"kHzFraction", 2500.0, "2.5 kHz"}, {"kHzHundredths", 12250.0, "12.25 kHz"}, {"kHzNearOne", 1020.0, "1.02 kHz"},
    {"kHzWhole", 20000.0, "20 kHz"}, {"roundingFuzz", 0.1 + 0.2, "0.3 Hz"},
};

class FrequencyLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(FrequencyLabelTest, WritesHzBelowOneKHzAndKHzAbove) {
    EXPECT_EQ(FrequencyLabel(GetParam().hz), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, FrequencyLabelTest, ::testing::ValuesIn(kLabels),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace frequency_ticks_test
