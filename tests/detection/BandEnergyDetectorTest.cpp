// The detector against sequences of band energies whose events are worked
// out by hand. The columns are 441 samples (10 ms) apart and span 16 samples;
// the noise is the 10th percentile of the last ten columns (the smallest of
// them) unless a row says otherwise; the band holds all 8 bins of a
// 16-point transform, so the noise is never taken below 8 * 16 / 32 = 4.
#include "BandEnergyDetector.h"
#include "SlidingPercentile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace detectortable {

constexpr double B = 100.0;   // the noise
constexpr double H = 1000.0;  // 10 dB above it: the threshold exactly
constexpr double L = 600.0;   // 7.8 dB: below the threshold, above threshold - hysteresis
constexpr double V = 400.0;   // 6.0 dB: below threshold - hysteresis

DetectorSettings HandSettings() {
    DetectorSettings s;
    s.columns = {16, 1, 441, 0};
    s.band = {0.0, 22050.0};
    s.noiseSeconds = 0.1;
    s.noisePercentile = 10.0;
    s.minimumGap = 0.0;
    s.minimumDuration = 0.0;
    s.maximumDuration = 10.0;
    return s;
}

struct Expected {
    int64_t first, last;
    double peakDb;
    int64_t toldAt;  // the column whose Feed tells it; -1 for Finish
};

struct HandCase {
    const char* name;
    std::vector<double> energies;
    std::vector<Expected> events;
    double minimumGap = 0.0, minimumDuration = 0.0, maximumDuration = 10.0, noisePercentile = 10.0;
};

class HandSequence : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandSequence, GivesTheEventsWorkedOutByHand) {
    const HandCase& c = GetParam();
    DetectorSettings settings = HandSettings();
    settings.minimumGap = c.minimumGap;
    settings.minimumDuration = c.minimumDuration;
    settings.maximumDuration = c.maximumDuration;
    settings.noisePercentile = c.noisePercentile;
    BandEnergyDetector detector(settings);
    std::vector<std::pair<DetectedEvent, int64_t>> told;
    for (std::size_t j = 0; j < c.energies.size(); ++j)
        for (const DetectedEvent& e : detector.Feed(c.energies[j])) told.emplace_back(e, int64_t(j));
    for (const DetectedEvent& e : detector.Finish()) told.emplace_back(e, -1);
    ASSERT_EQ(told.size(), c.events.size());
    for (std::size_t i = 0; i < told.size(); ++i) {
        const auto& [event, when] = told[i];
        const Expected& x = c.events[i];
        EXPECT_EQ(event.firstColumn, x.first) << i;
        EXPECT_EQ(event.lastColumn, x.last) << i;
        EXPECT_EQ(event.begin, x.first * 441) << i;
        EXPECT_EQ(event.end, x.last * 441 + 16) << i;
        EXPECT_NEAR(event.peakSnrDb, x.peakDb, 1e-9) << i;
        EXPECT_EQ(when, x.toldAt) << i;
    }
}

// With a gap of 0.02 s (882 samples) events one quiet column apart (a gap of
// 2 * 441 - 16 = 866 samples) merge, two apart (1307) do not. A duration of
// 0.015 s (662 samples) lies between two columns' span (457) and three's (898).
INSTANTIATE_TEST_SUITE_P(
    BandEnergyDetector, HandSequence,
    ::testing::Values(
        HandCase{"ReachingTheThresholdStarts", {B, B, B, H, B, B}, {{3, 3, 10.0, 4}}},
        HandCase{"JustBelowTheThresholdIsNothing", {B, B, B, 999.0, L, B}, {}},
        HandCase{"TheFirstColumnOnlyStartsTheNoise", {H, B, B}, {}},
        HandCase{"HysteresisHoldsTheEventOpen", {B, B, H, L, L, B, B}, {{2, 4, 10.0, 5}}},
        HandCase{"BelowThresholdMinusHysteresisEnds", {B, B, H, V, L, B}, {{2, 2, 10.0, 3}}},
        HandCase{"RisingAgainStartsAnewWithoutAGap", {B, B, H, B, 2 * H, B, B},
                 {{2, 2, 10.0, 3}, {4, 4, 10.0 * std::log10(20.0), 5}}},
        HandCase{"CloserThanTheGapMerge", {B, B, H, B, 2 * H, B, B, B, B},
                 {{2, 4, 10.0 * std::log10(20.0), 6}}, 0.02},
        HandCase{"TheGapApartStayApart", {B, B, H, B, B, H, B, B, B}, {{2, 2, 10.0, 4}, {5, 5, 10.0, 7}}, 0.02},
        HandCase{"ShorterThanTheMinimumDropped", {B, B, H, B, H, H, B, B, H, H, H, B}, {{8, 10, 10.0, 11}}, 0.0,
                 0.015},
        HandCase{"LongerThanTheMaximumDropped", {B, B, H, H, B, B, H, H, H, B}, {{2, 3, 10.0, 4}}, 0.0, 0.0, 0.015},
        HandCase{"MergedBeforeTheMinimumIsApplied", {B, B, H, B, H, B, B, B}, {{2, 4, 10.0, 6}}, 0.02, 0.015},
        // Columns 0-2 are 20, 3-11 are 100: column 12 still has column 2 in
        // its ten columns and column 13 no longer has.
        HandCase{"TheNoiseWindowHoldsExactlyItsColumns",
                 {20, 20, 20, B, B, B, B, B, B, B, B, B, 200, 200, B}, {{12, 12, 10.0, 13}}},
        // The 20th percentile of ten columns is the second smallest.
        HandCase{"ThePercentileIsTheNearestRank", {50, B, B, B, B, B, B, B, B, B, H, B}, {{10, 10, 10.0, 11}}, 0.0,
                 0.0, 10.0, 20.0},
        // Against digital silence the noise is the rounding's: 40 reads 10 dB.
        HandCase{"SilenceGivesTheRoundingNoise", {0, 0, 0, 40, 0, 0}, {{3, 3, 10.0, 4}}},
        HandCase{"SilenceIsNoEvent", {0, 0, 0, 0, 0}, {}},
        HandCase{"TheSoundsEndTellsTheOpenEvent", {B, B, H, H}, {{2, 3, 10.0, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An event that has grown past the longest kept needs nothing held.
TEST(BandEnergyDetector, LetsGoOfAnEventLongerThanTheLongestKept) {
    DetectorSettings settings = HandSettings();
    settings.maximumDuration = 0.015;
    BandEnergyDetector detector(settings);
    for (double e : {B, B, H, H}) detector.Feed(e);
    EXPECT_EQ(detector.OpenBegin(), std::optional<int64_t>(2 * 441));
    detector.Feed(H);
    EXPECT_EQ(detector.OpenBegin(), std::nullopt);
}

// The window's percentile against a sort of the same values, as a series of
// random values with many repeats slides through it.
struct PercentileCase {
    const char* name;
    std::size_t length;
    double percentile;
};

class PercentileWindow : public ::testing::TestWithParam<PercentileCase> {};

TEST_P(PercentileWindow, IsTheNearestRankOfTheLastValues) {
    const PercentileCase& c = GetParam();
    SlidingPercentile window(c.length, c.percentile);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 20);
    std::vector<double> series;
    for (int i = 0; i < 300; ++i) {
        series.push_back(value(random));
        window.Push(series.back());
        std::vector<double> last(series.end() - std::ptrdiff_t(std::min(series.size(), c.length)), series.end());
        const std::size_t k = SlidingPercentile::Rank(last.size(), c.percentile);
        std::nth_element(last.begin(), last.begin() + std::ptrdiff_t(k - 1), last.end());
        ASSERT_EQ(window.Value(), last[k - 1]) << "after value " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(BandEnergyDetector, PercentileWindow,
                         ::testing::Values(PercentileCase{"OneValue", 1, 20.0}, PercentileCase{"Minimum", 17, 0.0},
                                           PercentileCase{"Twentieth", 50, 20.0}, PercentileCase{"Median", 10, 50.0},
                                           PercentileCase{"Maximum", 33, 100.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BandEnergyDetector, RankIsTheCeilingOfTheShareAndAtLeastOne) {
    EXPECT_EQ(SlidingPercentile::Rank(10, 20.0), 2u);
    EXPECT_EQ(SlidingPercentile::Rank(5, 20.0), 1u);
    EXPECT_EQ(SlidingPercentile::Rank(6, 20.0), 2u);
    EXPECT_EQ(SlidingPercentile::Rank(7, 0.0), 1u);
    EXPECT_EQ(SlidingPercentile::Rank(7, 100.0), 7u);
}

}  // namespace detectortable
