// The colour bar's levels: the floor and the top, and round levels between
// that keep apart; and the colour index each row of the bar shows.
#include "DecibelTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks the tick list made for a colour bar of a given floor, range and height, and the colour
// index of each of its rows. Every case in the table runs through one test body, which compares
// the labels with a literal list and the positions with a linear formula computed again.
struct TicksCase {
    const char* name;
    double floor, range;
    int pixels;
    std::vector<std::string> labels;
};

class Ticks : public ::testing::TestWithParam<TicksCase> {};

TEST_P(Ticks, RunFromTheFloorToTheTopKeepingApart) {
    const TicksCase& c = GetParam();
    // At 128 pixels for 80 dB, steps of 10 dB lie 16 pixels apart, while steps of 5 dB would lie 8
    // apart and break this limit.
    constexpr int kSpacing = 12;
    const std::vector<DecibelTick> ticks = DecibelTicks(c.floor, c.range, c.pixels, kSpacing);
    std::vector<std::string> labels;
    for (const DecibelTick& tick : ticks) labels.push_back(tick.label);
    EXPECT_EQ(labels, c.labels);
    // Fatal, because front() and back() below are undefined on an empty list.
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks.front().position, 0.0);
    EXPECT_EQ(ticks.back().position, double(c.pixels));
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_NEAR(ticks[i].position, (ticks[i].db - c.floor) * c.pixels / c.range, 1e-9);
        if (i > 0) {
            EXPECT_GE(ticks[i].position - ticks[i - 1].position, kSpacing) << ticks[i].label;
        }
    }
}

// In ShortPanel, -50 lies at 20 pixels and the top at 32, exactly the spacing allowed. With a
// floor of -93.5, -90 would lie only about 7.5 pixels up, so -80 follows the floor.
INSTANTIATE_TEST_SUITE_P(
    DecibelTicks, Ticks,
    ::testing::Values(
        TicksCase{"Defaults", -100.0, 80.0, 128, {"-100", "-90", "-80", "-70", "-60", "-50", "-40", "-30", "-20 dBFS"}},
        TicksCase{"ShortPanel", -100.0, 80.0, 32, {"-100", "-50", "-20 dBFS"}},
        TicksCase{"NarrowRangeStepsBy5", -60.0, 40.0, 128, {"-60", "-55", "-50", "-45", "-40", "-35", "-30", "-25",
                                                           "-20 dBFS"}},
        TicksCase{"TypedFloorKeepsRoundLevelsBetween", -93.5, 60.0, 128, {"-93.5", "-80", "-70", "-60", "-50", "-40",
                                                                          "-33.5 dBFS"}},
        TicksCase{"OnlyTheEndsFit", -93.5, 60.0, 32, {"-93.5", "-33.5 dBFS"}},
        TicksCase{"TopAboveZero", -40.0, 120.0, 128, {"-40", "-20", "0", "20", "40", "60", "80 dBFS"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A bar of 256 rows shows each index once; any bar rises from 0 to 255.
TEST(DecibelTicks, TheBarsRowsRiseThroughTheIndices) {
    for (int row = 0; row < 256; ++row) EXPECT_EQ(BarIndex(row, 256), row);
    // With 32 rows indices are skipped and with 512 they repeat, so just the ends and the order
    // are checked.
    for (int pixels : {32, 128, 512}) {
        EXPECT_EQ(BarIndex(0, pixels), 0);
        EXPECT_EQ(BarIndex(pixels - 1, pixels), 255);
        for (int row = 1; row < pixels; ++row) EXPECT_GE(BarIndex(row, pixels), BarIndex(row - 1, pixels));
    }
}

}  // namespace
