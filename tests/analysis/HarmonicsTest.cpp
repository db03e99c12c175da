// The fundamental and the harmonic list of sounds whose harmonics are known,
// and "no fundamental found" for sounds that have none.
#include "AnalysisSignals.h"
#include "Harmonics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace testsound;

// An empty result also stands for a refused analysis, but that fails the check here first, so the
// tests for "no fundamental" cannot pass because of a refusal.
std::optional<HarmonicAnalysis> HarmonicsOf(const std::vector<int16_t>& take, double low = 0.0,
                                            double high = 22050.0) {
    const Refusable<FrequencyAnalysis> a = AnalyseFrequency(Whole(take, low, high), AnalysisSettings{});
    EXPECT_FALSE(a.IsRefused());
    return a.IsRefused() ? std::nullopt : FindHarmonics(a->spectrum);
}

struct SeriesCase {
    std::string name;
    double f0;
    double low, high;  // the band
    double noiseRms;
};

class HarmonicSeries : public testing::TestWithParam<SeriesCase> {};

TEST_P(HarmonicSeries, FindsTheFundamentalWithinHalfAPercentAndListsEveryHarmonic) {
    const SeriesCase& c = GetParam();
    std::vector<double> x = Zeros(1.0);
    // The series ends below 12 kHz while most bands reach 22050 Hz, so the list must also hold
    // places where the sound has no harmonic. Fixed seeds keep the phases and the noise the same
    // in each run.
    AddHarmonicSeries(x, c.f0, 8000.0, 12000.0, 11);
    AddWhiteNoise(x, c.noiseRms, 5);
    const std::optional<HarmonicAnalysis> h = HarmonicsOf(Recorded(x), c.low, c.high);
    ASSERT_TRUE(h.has_value());
    // Half a percent of 80 Hz is 0.4 Hz, far less than a bin of 10.77 Hz, and it also rules out an
    // answer an octave off.
    EXPECT_NEAR(h->f0, c.f0, 0.005 * c.f0);
    // Every k * f0 between the band's first and last bin centre, in order.
    const double bin = kRate / 4096;
    // The limits use the f0 that was found, as the list does. With 250 Hz from 600 to 6000 Hz the
    // outer bin centres are 602.9 and 5997.0 Hz, which gives harmonics 3 to 23. An f0 of 249.8 Hz,
    // well within the tolerance, would bring in the 24th. The max keeps a band from 0 Hz from
    // starting at harmonic 0.
    const int first = std::max(1, int(std::ceil(std::ceil(c.low / bin) * bin / h->f0)));
    const int last = int(std::floor(std::floor(std::min(c.high, 22050.0) / bin) * bin / h->f0));
    ASSERT_EQ(int(h->harmonics.size()), last - first + 1);
    for (std::size_t i = 0; i < h->harmonics.size(); ++i) {
        const Harmonic& harmonic = h->harmonics[i];
        EXPECT_EQ(harmonic.number, first + int(i));
        EXPECT_DOUBLE_EQ(harmonic.expectedFrequency, harmonic.number * h->f0);
        // Those the series holds (below 12 kHz) lie on their place.
        if (harmonic.number * c.f0 < 11900.0) {
            EXPECT_NEAR(harmonic.frequency, harmonic.number * c.f0, bin / 2) << "harmonic " << harmonic.number;
            EXPECT_NEAR(harmonic.cents, 1200.0 * std::log2(harmonic.frequency / harmonic.expectedFrequency), 1e-9);
        }
    }
    EXPECT_GT(h->hnrDb, c.noiseRms > 0.0 ? 10.0 : 20.0);
}

INSTANTIATE_TEST_SUITE_P(
    Fundamentals, HarmonicSeries,
    testing::Values(SeriesCase{"Lowest80Hz", 80.0, 0.0, 22050.0, 0.0}, SeriesCase{"Hz110", 110.0, 0.0, 22050.0, 0.0},
                    SeriesCase{"Hz151_3", 151.3, 0.0, 22050.0, 0.0}, SeriesCase{"Hz233_7", 233.7, 0.0, 22050.0, 0.0},
                    SeriesCase{"Hz440", 440.0, 0.0, 22050.0, 0.0}, SeriesCase{"Hz777_7", 777.7, 0.0, 22050.0, 0.0},
                    SeriesCase{"Hz1234_5", 1234.5, 0.0, 22050.0, 0.0}, SeriesCase{"Highest2kHz", 2000.0, 0.0, 22050.0, 0.0},
                    SeriesCase{"WithNoise", 300.0, 0.0, 22050.0, 100.0},
                    SeriesCase{"BandAboveTheFundamental", 250.0, 600.0, 6000.0, 0.0},
                    SeriesCase{"LowInANarrowBand", 95.0, 0.0, 2000.0, 20.0}),
    [](const auto& info) { return info.param.name; });

// Both seeds stay the same, so the three rounds differ in the noise's strength alone and the ratio
// has to fall each time. Starting from infinity lets any finite first value pass.
TEST(HarmonicSeries, MoreNoiseLowersTheHarmonicsToNoiseRatio) {
    double previous = INFINITY;
    for (double noise : {10.0, 100.0, 300.0}) {
        std::vector<double> x = Zeros(1.0);
        AddHarmonicSeries(x, 200.0, 8000.0, 12000.0, 11);
        AddWhiteNoise(x, noise, 5);
        const std::optional<HarmonicAnalysis> h = HarmonicsOf(Recorded(x));
        ASSERT_TRUE(h.has_value()) << "noise " << noise;
        EXPECT_LT(h->hnrDb, previous);
        previous = h->hnrDb;
    }
}

struct NoneCase {
    std::string name;
    std::function<void(std::vector<double>&)> make;
};

class NoFundamental : public testing::TestWithParam<NoneCase> {};

TEST_P(NoFundamental, IsFound) {
    std::vector<double> x = Zeros(1.0);
    GetParam().make(x);
    // Silence passes only if it is analysed and then found to have no fundamental.
    EXPECT_FALSE(HarmonicsOf(Recorded(x)).has_value());
}

// The pure tone is periodic, yet one partial alone must not count as a harmonic series. The quiet
// noise of rms 2 is only a few steps of the 16-bit scale, so the decision cannot lean on loudness.
INSTANTIATE_TEST_SUITE_P(
    Sounds, NoFundamental,
    testing::Values(NoneCase{"Silence", [](std::vector<double>&) {}},
                    NoneCase{"WhiteNoise", [](std::vector<double>& x) { AddWhiteNoise(x, 3000.0, 1); }},
                    NoneCase{"QuietWhiteNoise", [](std::vector<double>& x) { AddWhiteNoise(x, 2.0, 2); }},
                    NoneCase{"BandNoise", [](std::vector<double>& x) { AddBandNoise(x, 1000.0, 5000.0, 6000.0, 3); }},
                    NoneCase{"APureTone", [](std::vector<double>& x) { AddTone(x, 1000.0, 10000.0); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
