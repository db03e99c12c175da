// The live spectrum, fed a take as it grows, equals the frequency analysis
// of the frames inside the last second.
#include "LiveSpectrum.h"

#include "analysis/AnalysisSignals.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace testsound;

// The mean power of the half-overlapping frames from the take's start that
// lie wholly in the last second, computed frame by frame here.
std::vector<double> LastSecond(const std::vector<int16_t>& take, int64_t recorded, int n, BinRange bins, int64_t* frames) {
    FramePower frame(n);
    std::vector<double> sum(std::size_t(bins.Count()), 0.0);
    *frames = 0;
    for (int64_t start = 0; start + n <= recorded; start += n / 2) {
        if (start < recorded - LiveSpectrum::sSpanSamples) continue;
        frame.Transform(take.data() + start, 1);
        const std::vector<double> power = frame.Power();
        for (int k = bins.first; k <= bins.last; ++k) sum[std::size_t(k - bins.first)] += power[std::size_t(k)];
        ++*frames;
    }
    for (double& s : sum) s /= double(std::max<int64_t>(1, *frames));
    return sum;
}

struct GrowthCase {
    const char* name;
    int transformSize;
    std::vector<int64_t> steps;  // samples recorded at each update
};

class Growth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(Growth, EachUpdateIsTheLastSecondsFrames) {
    std::vector<double> sound = Zeros(4.0);
    AddTone(sound, 1234.0, 8000.0);
    AddWhiteNoise(sound, 500.0, 3);
    const std::vector<int16_t> take = Recorded(sound);
    const FrequencyBand band{500.0, 8000.0};
    const int n = GetParam().transformSize;
    LiveSpectrum live;
    for (int64_t recorded : GetParam().steps) {
        const BandSpectrum got = live.Update(take.data(), recorded, band, n);
        const BinRange bins = BandBins(band, 44100.0 / n, n / 2);
        int64_t frames = 0;
        const std::vector<double> expected = LastSecond(take, recorded, n, bins, &frames);
        ASSERT_EQ(got.numFrames, frames) << recorded;
        ASSERT_EQ(got.firstBin, bins.first);
        ASSERT_EQ(got.power.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(got.power[i], expected[i], expected[i] * 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Takes, Growth,
    ::testing::Values(GrowthCase{"SmallSteps", 4096, {100, 4095, 4096, 6000, 20000, 44100, 50000, 60000, 90000}},
                      GrowthCase{"OneBigStep", 1024, {150000}},
                      GrowthCase{"ANewTakeStartsOver", 2048, {120000, 150000, 30000, 40000}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LiveSpectrum, ANewTransformSizeStartsOver) {
    std::vector<double> sound = Zeros(2.0);
    AddTone(sound, 1000.0, 8000.0);
    const std::vector<int16_t> take = Recorded(sound);
    LiveSpectrum live;
    live.Update(take.data(), 60000, {0.0, 22050.0}, 4096);
    const BandSpectrum got = live.Update(take.data(), 60000, {0.0, 22050.0}, 256);
    EXPECT_EQ(got.transformSize, 256);
    // Frames start every 128 samples from the take's start; those starting at
    // 16000 to 59648 lie wholly in the last second (15900 to 60000).
    EXPECT_EQ(got.numFrames, 342);
}

}  // namespace
