// The band envelope on the spectrogram's columns: the same numbers the picture
// is drawn from, and the time measures from their definitions.
#include "AnalysisSignals.h"
#include "FFTInterface.h"
#include "TimeAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>

namespace {

using namespace testsound;

struct ColumnCase {
    std::string name;
    // A column takes transformSize points, one every stride samples, so it covers transformSize *
    // stride samples of the take.
    int transformSize, stride;
    int64_t hop, gridOrigin;
    double low, high;
};

AnalysisSettings WithColumns(const ColumnCase& c) {
    AnalysisSettings settings;
    settings.columns = {c.transformSize, c.stride, c.hop, c.gridOrigin};
    return settings;
}

class Columns : public testing::TestWithParam<ColumnCase> {};

// Each column's energy is the band's sum of the very powers the spectrogram's
// transform gives, to the bit (the sound low-passed alike before a stride),
// and sits at its transform's centre.
TEST_P(Columns, AreTheSpectrogramsOwnTransforms) {
    const ColumnCase& c = GetParam();
    std::vector<double> x = Zeros(0.3);
    AddTone(x, 1500.0, 9000.0);
    AddWhiteNoise(x, 800.0, 4);
    const std::vector<int16_t> take = Recorded(x);
    // Neither end is chosen to fall on the column grid. The grid counts from gridOrigin and not
    // from the section, so the first column may start later than the section does.
    const SoundSection section = Include(take, 0.011, 0.27, c.low, c.high);
    const Refusable<TimeAnalysis> time = AnalyseTime(section, WithColumns(c));
    ASSERT_FALSE(time.IsRefused());
    const BandEnvelope& e = time->envelope;
    FFTInterface spectrogram;
    spectrogram.SetNumSamplesPerPlot(c.transformSize);
    spectrogram.SetSoundStart(take.data());
    const double binWidth = kRate / c.stride / c.transformSize;
    const int64_t span = int64_t(c.transformSize) * c.stride;
    std::size_t m = 0;
    // Walks the whole grid and keeps the columns that lie entirely inside the section. With the
    // grid at 77 and a hop of 128, starts run 77, 205, 333, 461, 589; for a section beginning at
    // sample 485 the first one kept is 589.
    for (int64_t start = c.gridOrigin; start + span <= section.time.end; start += c.hop) {
        if (start < section.time.begin) continue;
        ASSERT_LT(m, e.times.size());
        spectrogram.TransformSamples(take.data() + start, c.stride);
        double energy = 0.0;
        // Both band edges are inclusive, and the bin at half the strided rate is left out. A band
        // of 0 to 10 Hz still holds bin 0.
        for (int k = 0; k < c.transformSize / 2; ++k)
            if (k * binWidth >= c.low && k * binWidth <= c.high) energy += spectrogram.GetSpectrum()[k];
        // Exact equality holds only if both sides add the same powers in the same order, so
        // summing the bins differently can fail here through rounding alone.
        EXPECT_EQ(e.energy[m], energy) << "column " << m;
        EXPECT_DOUBLE_EQ(e.times[m], (double(start) + span / 2.0) / kRate);
        ++m;
    }
    // Catches surplus columns, which the loop would never look at.
    EXPECT_EQ(m, e.times.size());
}

INSTANTIATE_TEST_SUITE_P(Settings, Columns,
                         testing::Values(ColumnCase{"Defaults", 128, 2, 128, 0, 500.0, 4000.0},
                                         ColumnCase{"LargeAndCoarse", 1024, 4, 2048, 0, 0.0, 5512.5},
                                         ColumnCase{"SmallFullRate", 16, 1, 8, 0, 2000.0, 9000.0},
                                         ColumnCase{"GridOffFromTheSection", 256, 1, 128, 77, 1000.0, 2000.0},
                                         ColumnCase{"BandOfZeroHertz", 64, 2, 64, 0, 0.0, 10.0}),
                         [](const auto& info) { return info.param.name; });

TEST(TimeAnalysis, ASineOfFullScaleInTheBandReadsZeroDecibels) {
    std::vector<double> x = Zeros(0.2);
    // On a bin's centre every column holds 20 whole cycles in its 128 points, so all columns have
    // the same energy and the mean level equals the peak.
    AddTone(x, 20.0 * kRate / 2 / 128, 32767.0);  // centred on bin 20 of the default columns
    const std::vector<int16_t> take = Recorded(x);
    const Refusable<TimeAnalysis> time = AnalyseTime(Include(take, 0.0, 0.2, 1000.0, 5000.0), AnalysisSettings{});
    ASSERT_FALSE(time.IsRefused());
    EXPECT_NEAR(time->measures.peakRawDb, 0.0, 0.01);
    EXPECT_NEAR(time->measures.meanRawDb, 0.0, 0.01);
}

// A tone that swells and fades: the time measures from their definitions.
TEST(TimeAnalysis, MeasuresFollowTheirDefinitions) {
    std::vector<double> x = Zeros(1.0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / kRate;
        x[i] = 20000.0 * std::exp(-std::pow((t - 0.4) / 0.1, 2.0)) * std::sin(2.0 * std::numbers::pi * 3000.0 * t);
    }
    const std::vector<int16_t> take = Recorded(x);
    const Refusable<TimeAnalysis> time = AnalyseTime(Include(take, 0.1, 0.9, 2000.0, 4000.0), AnalysisSettings{});
    ASSERT_FALSE(time.IsRefused());
    const BandEnvelope& e = time->envelope;
    const double total = std::accumulate(e.energy.begin(), e.energy.end(), 0.0);
    // The time of the first column at which the running sum exceeds the share p of the total. The
    // comparison is strict: for energies 1, 2, 1 the share 0.25 asks for more than 1, so the
    // second column is taken, not the first.
    const auto at = [&](double p) {
        double sum = 0.0;
        for (std::size_t m = 0; m < e.energy.size(); ++m)
            if ((sum += e.energy[m]) > p * total) return e.times[m];
        return e.times.back();
    };
    const EnvelopeMeasures& m = time->measures;
    EXPECT_DOUBLE_EQ(m.t5, at(0.05));
    EXPECT_DOUBLE_EQ(m.t25, at(0.25));
    EXPECT_DOUBLE_EQ(m.t50, at(0.5));
    EXPECT_DOUBLE_EQ(m.t75, at(0.75));
    EXPECT_DOUBLE_EQ(m.t95, at(0.95));
    EXPECT_DOUBLE_EQ(m.dur90, m.t95 - m.t5);
    // The energy envelope is a Gaussian of sd 0.05 s around 0.4 s.
    const double hop = 128.0 / kRate;
    // Times fall on column centres only, so they can be off by up to a hop. dur90 is the
    // difference of two such times and gets two hops; 90% of a Gaussian lies within 1.645 sd of
    // its middle, here 0.1645 s in all.
    EXPECT_NEAR(m.t50, 0.4, hop);
    EXPECT_NEAR(m.peakTime, 0.4, hop);
    EXPECT_NEAR(m.dur90, 2 * 1.645 * 0.05, 2 * hop);
    // The mean is taken over the energies and then turned into decibels, which differs from a mean
    // of the decibels.
    EXPECT_NEAR(m.meanRawDb, 10.0 * std::log10(total / double(e.energy.size()) / e.referenceEnergy), 1e-9);
}

TEST(TimeAnalysis, SilenceHasNoTimesAndALevelOfNothing) {
    // Long enough for many columns, so silence is measured and not refused.
    const std::vector<int16_t> take(4410, 0);
    const Refusable<TimeAnalysis> time = AnalyseTime(Whole(take), AnalysisSettings{});
    ASSERT_FALSE(time.IsRefused());
    // NaN is not equal even to itself, so it needs isnan, whereas the infinite level below can be
    // compared directly.
    EXPECT_TRUE(std::isnan(time->measures.t50));
    EXPECT_EQ(time->measures.meanRawDb, -INFINITY);
}

}  // namespace
