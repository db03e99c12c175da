// The band a view shows for the top of the band of the moment: the band set,
// cut at the top, or the scale's whole band where nothing of it is left.
#include "ViewSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct BandCase {
    const char* name;
    FrequencyScale scale;
    std::optional<double> low, high;
    double topHz;
    double shownLow, shownHigh;
};

class BandShownTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandShownTest, IsTheBandSetWithinTheTopOrElseTheWholeBand) {
    const BandCase& c = GetParam();
    ViewSettings view;
    view.scale = c.scale;
    view.bandLow = c.low;
    view.bandHigh = c.high;
    const Band band = BandShown(view, c.topHz);
    EXPECT_DOUBLE_EQ(band.low, c.shownLow);
    EXPECT_DOUBLE_EQ(band.high, c.shownHigh);
    EXPECT_LT(band.low, band.high);
}

INSTANTIATE_TEST_SUITE_P(
    ViewSettings, BandShownTest,
    ::testing::Values(BandCase{"LinearWhole", FrequencyScale::Linear, {}, {}, 11025.0, 0.0, 11025.0},
                      BandCase{"LogWholeFrom20Hz", FrequencyScale::Log, {}, {}, 11025.0, 20.0, 11025.0},
                      BandCase{"MelWholeFrom20Hz", FrequencyScale::Mel, {}, {}, 22050.0, 20.0, 22050.0},
                      BandCase{"SetBand", FrequencyScale::Erb, 1000.0, 5000.0, 11025.0, 1000.0, 5000.0},
                      BandCase{"CutAtANarrowerTop", FrequencyScale::Linear, 1000.0, 9000.0, 5512.5, 1000.0, 5512.5},
                      BandCase{"AllAboveTheTop", FrequencyScale::Linear, 8000.0, 10000.0, 5512.5, 0.0, 5512.5},
                      BandCase{"AllAboveTheTopOnTheLogScale", FrequencyScale::Log, 8000.0, 10000.0, 5512.5, 20.0,
                               5512.5},
                      BandCase{"FromZeroOnTheLogScale", FrequencyScale::Log, 0.0, 5000.0, 11025.0, 20.0, 5000.0},
                      BandCase{"BelowTheLogScalesBottom", FrequencyScale::Log, 0.0, 15.0, 11025.0, 20.0, 11025.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A band typed as the whole band draws the classic picture; any other does not.
TEST(ViewSettings, OnlyTheWholeBandLinearlyInGainAndGreyIsClassic) {
    ViewSettings view;
    view.bandLow = 0.0;
    view.bandHigh = 11025.0;
    EXPECT_TRUE(IsClassicView(view, 11025.0));
    EXPECT_FALSE(IsClassicView(view, 22050.0));
    view.map = ColourMap::kViridis;
    EXPECT_FALSE(IsClassicView(view, 11025.0));
}

}  // namespace
