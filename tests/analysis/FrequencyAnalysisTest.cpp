// The frequency analysis against sounds of known spectrum and against the
// definitions computed again here the slow, obvious way.
#include "AnalysisSignals.h"
#include "Distribution.h"
#include "FrequencyAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <string>

namespace {

using namespace testsound;

AnalysisSettings WithTransform(int n) {
    AnalysisSettings settings;
    settings.frequency.transformSize = n;
    return settings;
}

// A refusal fails the test with its text, then hands back an empty analysis, since Get() may be
// called only on a result that was not refused. The caller goes on, so its own checks may fail
// after this one. GetRefusal() runs only when the check fails.
FrequencyAnalysis Analysed(const SoundSection& section, const AnalysisSettings& settings = {}) {
    const Refusable<FrequencyAnalysis> result = AnalyseFrequency(section, settings);
    EXPECT_FALSE(result.IsRefused()) << RefusalText(result.GetRefusal());
    return result.IsRefused() ? FrequencyAnalysis{} : result.Get();
}

struct ToneCase {
    std::string name;
    // A fraction sets how far the tone lies from a bin centre, the hard part of reading a peak.
    // 92.5 in a transform of 4096 is 92.5 * 44100 / 4096 = 995.9 Hz, half a bin of 10.77 Hz away
    // from either neighbour.
    double binsFromZero;  // the tone's frequency in bins of the transform
    int transformSize;
};

class PureTone : public testing::TestWithParam<ToneCase> {};

TEST_P(PureTone, PeakLiesWithinATenthOfAPercentOfTheTone) {
    const ToneCase& c = GetParam();
    const double hz = c.binsFromZero * kRate / c.transformSize;
    std::vector<double> x = Zeros(1.0);
    AddTone(x, hz, 10000.0, 0.7);
    const std::vector<int16_t> take = Recorded(x);
    const FrequencyAnalysis a = Analysed(Whole(take), WithTransform(c.transformSize));
    // The largest bin's own centre would not do. At 30.4 bins of the 256-point transform the
    // tolerance is 0.03 bin while the nearest centre is 0.4 bin off, so the peak has to be
    // interpolated. At 12000.37 bins the same 0.1 % is 12 bins, so the small transform is the
    // strict case.
    EXPECT_NEAR(a.measures.peakFrequency, hz, hz * 0.001);
    // Its level: 20 log10(10000 / 32767), less at most the Hann window's 1.42 dB
    // loss between bins, which the parabola recovers most of.
    EXPECT_NEAR(a.measures.peakRawDb, 20.0 * std::log10(10000.0 / 32767.0), 0.5);
}

// The 440 Hz case turns its frequency into bins (40.87) because the test body multiplies by the
// bin width again. The names become parts of test names, so they must be unique and hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Tones, PureTone,
    testing::Values(ToneCase{"HalfwayBetweenBins", 92.5, 4096}, ToneCase{"AQuarterPastABin", 200.25, 4096},
                    ToneCase{"ATenthPastABin", 1000.1, 4096}, ToneCase{"A440", 440.0 * 4096 / kRate, 4096},
                    ToneCase{"HighInALongTransform", 12000.37, 32768}, ToneCase{"InTheSmallestTransform", 30.4, 256}),
    [](const auto& info) { return info.param.name; });

// Exactly 100 periods fit in 4096 samples, so the Hann window costs the peak bin no level and the
// parabola has nothing to move. The frequency is built for 4096 points while the settings are the
// default ones, so the test relies on that being the default transform size. What is left for the
// 0.01 dB is mainly the rounding to 16 bits.
TEST(FrequencyAnalysis, ASineOfFullScaleCentredOnABinReadsZeroDecibels) {
    std::vector<double> x = Zeros(0.5);
    AddTone(x, 100.0 * kRate / 4096, 32767.0);
    const std::vector<int16_t> take = Recorded(x);
    const FrequencyAnalysis a = Analysed(Whole(take));
    EXPECT_NEAR(a.measures.peakRawDb, 0.0, 0.01);
    EXPECT_NEAR(a.measures.peakFrequency, 100.0 * kRate / 4096, 1e-6);
    // power[0] belongs to bin firstBin, so a bin number has to be shifted before it can index the
    // spectrum.
    const std::size_t peak = std::size_t(100 - a.spectrum.firstBin);
    EXPECT_DOUBLE_EQ(a.spectrum.NormalizedDb(peak), 0.0);
}

struct BandCase {
    std::string name;
    double low, high;
    int transformSize;
};

class FlatBandNoise : public testing::TestWithParam<BandCase> {};

// For a flat spectrum from low to high, the p-percentile is low + p (high - low).
// The noise's own spectrum scatters about the flat one; with n bins in the band
// and K frames, a percentile's place scatters by about sqrt(n p (1 - p) / K)
// bins. The transform sizes and the length keep that below a third of a bin.
TEST_P(FlatBandNoise, PercentilesLieWithinOneBinOfTheBandsOwn) {
    // In the Low case the band is 2200 Hz or 25.5 bins wide, and 4 s give (176400 - 512) / 256 + 1
    // = 688 frames. The median then scatters by about sqrt(25.5 * 0.25 / 688) = 0.1 bin. A shorter
    // sound or a longer transform means fewer frames and more bins, and so brings the scatter
    // nearer to the tolerance of one bin.
    const BandCase& c = GetParam();
    std::vector<double> x = Zeros(4.0);
    AddBandNoise(x, c.low, c.high, 6000.0, 7);
    const std::vector<int16_t> take = Recorded(x);
    const FrequencyAnalysis a = Analysed(Whole(take), WithTransform(c.transformSize));
    const double bin = a.spectrum.binWidth;
    // The expected values come from the band alone: from 300 to 2500 Hz, f5 is 410 Hz, the centre
    // 1400 Hz and f95 2390 Hz.
    const auto percentile = [&](double p) { return c.low + p * (c.high - c.low); };
    EXPECT_NEAR(a.measures.f5, percentile(0.05), bin);
    EXPECT_NEAR(a.measures.q25, percentile(0.25), bin);
    EXPECT_NEAR(a.measures.centre, percentile(0.50), bin);
    EXPECT_NEAR(a.measures.q75, percentile(0.75), bin);
    EXPECT_NEAR(a.measures.f95, percentile(0.95), bin);
    // The difference of two percentiles, each allowed one bin of error, may be off by two.
    EXPECT_NEAR(a.measures.bw90, 0.9 * (c.high - c.low), 2 * bin);
    // A flat band: centroid in the middle, spread of a uniform distribution,
    // no skew, the uniform's excess kurtosis of -1.2.
    EXPECT_NEAR(a.measures.centroid, percentile(0.5), bin);
    // A uniform distribution of width w has the standard deviation w / sqrt(12), which is 635 Hz
    // for the Low band's 2200 Hz.
    EXPECT_NEAR(a.measures.spread, (c.high - c.low) / std::sqrt(12.0), bin);
    EXPECT_NEAR(a.measures.skewness, 0.0, 0.05);
    EXPECT_NEAR(a.measures.kurtosis, -1.2, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Bands, FlatBandNoise,
                         testing::Values(BandCase{"Low", 300.0, 2500.0, 512}, BandCase{"Middle", 2000.0, 8000.0, 512},
                                         BandCase{"Wide", 100.0, 16000.0, 256}),
                         [](const auto& info) { return info.param.name; });

// The spectrum and every measure from a plain DFT in double precision and the
// definitions written out once more.
struct Reference {
    std::vector<double> frequency, power;
};

// The band keeps the bins whose centres lie inside it: 1000 to 12000 Hz at 256 points is 5.8 to
// 69.7 bins, so bins 6 to 69, 64 in all. Power stays unscaled, as the plain squared magnitude of
// windowed 16-bit samples. The section must lie inside the take and hold at least n samples, or
// there is no frame to divide by.
Reference PlainSpectrum(const std::vector<int16_t>& take, const SoundSection& s, int n) {
    const int first = int(std::ceil(s.band.low * n / kRate)), last = int(std::floor(s.band.high * n / kRate));
    Reference r;
    for (int k = first; k <= last; ++k) {
        r.frequency.push_back(k * kRate / n);
        r.power.push_back(0.0);
    }
    int frames = 0;
    // Frames overlap by half, and one that would run past the section's end is left out. Samples
    // 88 to 1323 hold 8 frames of 256: the last starts at 984, and the next would end at 1368.
    for (int64_t start = s.time.begin; start + n <= s.time.end; start += n / 2, ++frames) {
        for (int k = first; k <= last; ++k) {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < n; ++i) {
                // The periodic Hann window divides by n, not n - 1. The other form gives slightly
                // different powers, which the comparison to 1e-5 would notice.
                const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
                const double angle = 2.0 * std::numbers::pi * double(k) * i / n;
                re += w * take[std::size_t(start + i)] * std::cos(angle);
                im -= w * take[std::size_t(start + i)] * std::sin(angle);
            }
            r.power[std::size_t(k - first)] += re * re + im * im;
        }
    }
    for (double& p : r.power) p /= frames;
    return r;
}

double PlainPercentile(const Reference& r, double p) {
    const double total = std::accumulate(r.power.begin(), r.power.end(), 0.0);
    double sum = 0.0;
    for (std::size_t i = 0; i < r.power.size(); ++i)
        if ((sum += r.power[i]) > p * total) return r.frequency[i];
    return r.frequency.back();
}

TEST(FrequencyAnalysis, AgreesWithThePlainDefinitionsOnAShortSection) {
    std::vector<double> x = Zeros(0.05);
    AddTone(x, 3100.0, 8000.0);
    AddTone(x, 7300.0, 2000.0, 1.0);
    // The noise also puts some power in each bin between the tones, which the logarithms of the
    // entropy and the flatness below need: a bin of exactly zero would make them infinite or NaN.
    AddWhiteNoise(x, 300.0, 3);
    const std::vector<int16_t> take = Recorded(x);
    const SoundSection section = Include(take, 0.002, 0.03, 1000.0, 12000.0);
    const FrequencyAnalysis a = Analysed(section, WithTransform(256));
    const Reference r = PlainSpectrum(take, section, 256);
    ASSERT_EQ(a.spectrum.power.size(), r.power.size());
    EXPECT_EQ(a.spectrum.numFrames, (section.time.Length() - 256) / 128 + 1);
    for (std::size_t i = 0; i < r.power.size(); ++i) {
        EXPECT_DOUBLE_EQ(a.spectrum.Frequency(i), r.frequency[i]);
        // The relative part allows for rounding, and the added 1.0 keeps a bin of hardly any power
        // from asking for more digits than the sums hold.
        EXPECT_NEAR(a.spectrum.power[i], r.power[i], 1e-5 * r.power[i] + 1.0) << "bin " << i;
    }
    const double total = std::accumulate(r.power.begin(), r.power.end(), 0.0);
    double mean = 0.0, m2 = 0.0, m3 = 0.0, m4 = 0.0, entropy = 0.0, logs = 0.0;
    for (std::size_t i = 0; i < r.power.size(); ++i) mean += r.power[i] / total * r.frequency[i];
    for (std::size_t i = 0; i < r.power.size(); ++i) {
        // The powers divided by their total act as probabilities over the bin frequencies, so the
        // moments and the entropy are those of a distribution and do not depend on loudness.
        const double p = r.power[i] / total, d = r.frequency[i] - mean;
        m2 += p * d * d;
        m3 += p * d * d * d;
        m4 += p * d * d * d * d;
        entropy -= p * std::log2(p);
        logs += std::log(r.power[i]);
    }
    const SpectrumMeasures& m = a.measures;
    // Percentiles are bin centres, so both sides must pick the same bin and agree exactly. The
    // moments below are sums over all bins and get a tolerance.
    EXPECT_DOUBLE_EQ(m.f5, PlainPercentile(r, 0.05));
    EXPECT_DOUBLE_EQ(m.q25, PlainPercentile(r, 0.25));
    EXPECT_DOUBLE_EQ(m.centre, PlainPercentile(r, 0.5));
    EXPECT_DOUBLE_EQ(m.q75, PlainPercentile(r, 0.75));
    EXPECT_DOUBLE_EQ(m.f95, PlainPercentile(r, 0.95));
    EXPECT_DOUBLE_EQ(m.bw90, m.f95 - m.f5);
    EXPECT_DOUBLE_EQ(m.iqr, m.q75 - m.q25);
    EXPECT_NEAR(m.centroid, mean, 1e-3);
    EXPECT_NEAR(m.spread, std::sqrt(m2), 1e-3);
    EXPECT_NEAR(m.skewness, m3 / std::pow(m2, 1.5), 1e-5);
    EXPECT_NEAR(m.kurtosis, m4 / (m2 * m2) - 3.0, 1e-5);
    EXPECT_NEAR(m.entropyBits, entropy, 1e-5);
    // The most entropy 64 bins can have is log2(64) = 6 bits, so the normalized value is a sixth
    // of the entropy here.
    EXPECT_NEAR(m.entropyNormalized, entropy / std::log2(double(r.power.size())), 1e-6);
    EXPECT_NEAR(m.flatness, std::exp(logs / double(r.power.size())) / (total / double(r.power.size())), 1e-5);
    // The peak: the largest bin, moved by the parabola through its dB levels.
    const std::size_t k = std::size_t(std::max_element(r.power.begin(), r.power.end()) - r.power.begin());
    // Both neighbours must exist. The louder tone at 3100 Hz lies almost on bin 18, index 12 of
    // 64, well away from the band's edges. With levels of -6, 0 and -4 dB the offset is 0.5 * (-2)
    // / (-10) = 0.1 bin towards the higher neighbour.
    const double a0 = 10 * std::log10(r.power[k - 1]), b0 = 10 * std::log10(r.power[k]),
                 c0 = 10 * std::log10(r.power[k + 1]);
    const double offset = 0.5 * (a0 - c0) / (a0 - 2 * b0 + c0);
    EXPECT_NEAR(m.peakFrequency, r.frequency[k] + offset * kRate / 256, 1e-3);
}

TEST(FrequencyAnalysis, ASectionShorterThanTheTransformIsOneZeroPaddedTransform) {
    std::vector<double> x = Zeros(0.5);
    AddTone(x, 2000.0, 32767.0);
    const std::vector<int16_t> take = Recorded(x);
    const FrequencyAnalysis a = Analysed(Include(take, 0.1, 0.15, 0.0, 22050.0));  // 2205 of 4096 samples
    EXPECT_TRUE(a.spectrum.zeroPadded);
    EXPECT_EQ(a.spectrum.numFrames, 1);
    EXPECT_NEAR(a.measures.peakFrequency, 2000.0, 2.0);
    // The sound fills little more than half the transform, which would read about 5 dB too low
    // against the reference of a full frame. A level near 0 dB needs a reference that allows for
    // the padding.
    EXPECT_NEAR(a.measures.peakRawDb, 0.0, 0.5);
}

// Equal powers, as sound would hardly give them: the lowest bin wins, and a peak
// on the band's edge stays on its bin.
TEST(FrequencyAnalysis, TheLowestOfEqualPeaksWins) {
    BandSpectrum s;
    s.transformSize = 4096;
    s.binWidth = kRate / 4096;
    s.firstBin = 10;
    s.referencePower = 1.0;
    s.power = {1.0, 4.0, 2.0, 1.0, 2.0, 4.0, 1.0};
    // Index 1 is bin 11. Its neighbours are at 0 and 3.01 dB against its own 6.02 dB, which moves
    // the peak up by a sixth of a bin to 120.23 Hz. The equal power at index 5 would give a peak
    // near bin 15.
    EXPECT_DOUBLE_EQ(MeasureSpectrum(s).peakFrequency, (11 + ParabolicVertex(0.0, 10 * std::log10(4.0), 10 * std::log10(2.0)).offset) * s.binWidth);
    s.power = {4.0, 1.0, 4.0};
    EXPECT_DOUBLE_EQ(MeasureSpectrum(s).peakFrequency, 10 * s.binWidth);
}

// Silence is measured, not refused. Its level is minus infinity, the logarithm of zero power,
// while centre and flatness would divide by a total of zero and are NaN. NaN equals nothing,
// itself included, hence isnan.
TEST(FrequencyAnalysis, SilenceHasALevelOfNothingAndNoShape) {
    const std::vector<int16_t> take(22050, 0);
    const FrequencyAnalysis a = Analysed(Whole(take));
    EXPECT_EQ(a.spectrum.RawDb(0), -INFINITY);
    EXPECT_TRUE(std::isnan(a.measures.peakFrequency));
    EXPECT_TRUE(std::isnan(a.measures.centre));
    EXPECT_TRUE(std::isnan(a.measures.flatness));
}

}  // namespace
