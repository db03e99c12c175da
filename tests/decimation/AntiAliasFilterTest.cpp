// The low-pass filter before the bandwidth's stride: its response against the
// figures it promises, its output against a plain convolution written here,
// and a whole transform's spectrum of a tone above and below the new top.
#include "AntiAliasFilter.h"
#include "FFTInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct StrideCase {
    const char* name;
    int stride;
};

class AntiAlias : public ::testing::TestWithParam<StrideCase> {
protected:
    const AntiAliasFilter& Filter() const { return *AntiAliasFilter::ForStride(GetParam().stride); }
    // The new top frequency, as a fraction of the sample rate.
    double Top() const { return 0.5 / GetParam().stride; }
};

TEST(AntiAliasFilterChoice, AStrideOfOneIsNotFiltered) {
    EXPECT_EQ(AntiAliasFilter::ForStride(1), nullptr);
    EXPECT_EQ(AntiAliasReach(1), 0);
}

// Within 0.1 dB up to 0.9 of the new top, and at least 90 dB down from the
// top to half the sample rate; symmetric taps, so the phase is linear.
TEST_P(AntiAlias, PassesTheBandAndStopsEverythingAboveItsTop) {
    const AntiAliasFilter& filter = Filter();
    for (int i = 0; i <= 400; ++i) {
        const double f = 0.9 * Top() * i / 400;
        EXPECT_NEAR(20.0 * std::log10(filter.Gain(f)), 0.0, 0.1) << "at " << f << " of the rate";
    }
    for (int i = 0; i <= 4000; ++i) {
        const double f = Top() + (0.5 - Top()) * i / 4000;
        EXPECT_LT(20.0 * std::log10(filter.Gain(f)), -90.0) << "at " << f << " of the rate";
    }
    const std::vector<float>& taps = filter.Taps();
    ASSERT_EQ(taps.size(), std::size_t(2 * filter.Reach() + 1));
    for (std::size_t j = 0; j < taps.size(); ++j) ASSERT_EQ(taps[j], taps[taps.size() - 1 - j]) << "tap " << j;
}

// Each output is centred on the sample it stands for, with silence before
// the sound's start and from its end on.
TEST_P(AntiAlias, CentresEachOutputOnItsSampleWithSilenceOutsideTheSound) {
    const AntiAliasFilter& filter = Filter();
    const int stride = GetParam().stride, reach = filter.Reach();
    std::vector<int16_t> sound(4000);
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = int16_t((i * 7919 % 20011) - 10005);
    const long count = long(sound.size()) / stride;
    std::vector<float> out(static_cast<std::size_t>(count)), scratch;
    filter.Decimate(sound.data(), sound.data(), sound.data() + sound.size(), count, out.data(), scratch);
    for (long i = 0; i < count; ++i) {
        double want = 0.0;
        for (int j = -reach; j <= reach; ++j) {
            const long at = i * stride + j;
            if (at >= 0 && at < long(sound.size())) want += double(filter.Taps()[std::size_t(j + reach)]) * sound[std::size_t(at)];
        }
        ASSERT_NEAR(out[std::size_t(i)], want, 0.02) << "output " << i;
    }
    // A run from another output, of a length that is no whole number of the
    // outputs computed side by side, agrees with the first to the bit.
    const long from = 3, shorter = count - 10;
    std::vector<float> part(static_cast<std::size_t>(shorter));
    filter.Decimate(sound.data() + from * stride, sound.data(), sound.data() + sound.size(), shorter, part.data(),
                    scratch);
    for (long i = 0; i < shorter; ++i) {
        ASSERT_EQ(part[std::size_t(i)], out[std::size_t(from + i)]) << "output " << from + i;
    }
}

// A full-scale tone, transformed at the stride as the spectrogram does it: a
// tone above the new top leaves every bin more than 90 dB below a
// full-scale sine at a bin's centre; one within the band stays where it is.
struct ToneCase {
    const char* name;
    int stride;
    int transformSize;
    double hertz;
    bool inBand;
};

class ToneAtStride : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneAtStride, ShowsOnlyWhatLiesInTheBand) {
    const ToneCase& row = GetParam();
    const int n = row.transformSize;
    std::vector<int16_t> sound(std::size_t(n * row.stride * 4));
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = int16_t(std::lround(32767.0 * std::sin(2.0 * std::numbers::pi * row.hertz * double(i) / 44100.0)));
    FFTInterface fft;
    fft.SetNumSamplesPerPlot(n);
    fft.SetSoundStart(sound.data());
    fft.TransformSamples(sound.data() + n * row.stride, row.stride);
    const double reference = std::pow(32768.0 * n / 4.0, 2.0);
    const double binWidth = 44100.0 / row.stride / n;
    int loudest = 0;
    for (int k = 0; k < n / 2; ++k) {
        if (fft.GetSpectrum()[k] > fft.GetSpectrum()[loudest]) loudest = k;
        if (!row.inBand) {
            EXPECT_LT(10.0 * std::log10(fft.GetSpectrum()[k] / reference), -90.0) << "bin " << k;
        }
    }
    if (row.inBand) {
        EXPECT_EQ(loudest, std::lround(row.hertz / binWidth));
        EXPECT_NEAR(10.0 * std::log10(fft.GetSpectrum()[loudest] / reference), 0.0, 0.2);
    }
}

INSTANTIATE_TEST_SUITE_P(Strides, AntiAlias, ::testing::Values(StrideCase{"Two", 2}, StrideCase{"Four", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// The in-band tones lie on a bin's centre, so they read full scale.
INSTANTIATE_TEST_SUITE_P(
    Tones, ToneAtStride,
    ::testing::Values(ToneCase{"Whistle15kHzAtTwo", 2, 128, 15000.0, false},
                      ToneCase{"Whistle15kHzAtTwoOf1024Points", 2, 1024, 15000.0, false},
                      ToneCase{"Whistle15kHzAtFour", 4, 128, 15000.0, false},
                      ToneCase{"Tone7kHzAtFour", 4, 256, 7000.0, false},
                      ToneCase{"Tone5kHzAtTwo", 2, 128, 29 * 44100.0 / 256, true},
                      ToneCase{"Tone5kHzAtFour", 4, 128, 58 * 44100.0 / 512, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
