#include "FFTInterface.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<double> Spectrum(const FFTInterface& fft) {
    const double* spectrum = fft.GetSpectrum();
    return std::vector<double>(spectrum, spectrum + fft.GetNumSamplesPerPlot() / 2);
}

std::vector<double> SpectrumOf(FFTInterface& fft, const std::vector<int16_t>& samples) {
    fft.Feed16bitSamples(samples.data(), 1);
    fft.CalculateFFT();
    return Spectrum(fft);
}

void ExpectSpectrumNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tolerance) << "bin " << k;
}

// Loud enough that the 16-bit rounding noise stays far below the peaks.
constexpr double kSineAmplitude = 10000.0;

std::vector<int16_t> Sine(long n, long bin) { return ToSamples16(SineAtBin(n, bin, kSineAmplitude)); }

// A windowed sine of amplitude A centred on bin k has |X[k]| = A N / 4 and
// A N / 8 in each neighbour; every other bin holds only rounding noise.
void ExpectSinePeak(const std::vector<double>& spectrum, long n, long bin) {
    const double peak = (kSineAmplitude * n / 4) * (kSineAmplitude * n / 4);
    const double neighbour = peak / 4;
    // The 16-bit rounding of the input moves the peaks by up to about 4e-5.
    EXPECT_NEAR(spectrum[bin], peak, 1e-4 * peak);
    EXPECT_NEAR(spectrum[bin - 1], neighbour, 1e-4 * neighbour);
    EXPECT_NEAR(spectrum[bin + 1], neighbour, 1e-4 * neighbour);
    for (long k = 0; k < n / 2; ++k) {
        if (k < bin - 1 || k > bin + 1) {
            EXPECT_LT(spectrum[k], 1e-8 * peak) << "bin " << k;
        }
    }
}

TEST(FFTInterface, StartsReadyForN256) {
    FFTInterface fft;
    EXPECT_EQ(fft.GetNumSamplesPerPlot(), 256);
    ExpectSinePeak(SpectrumOf(fft, Sine(256, 10)), 256, 10);
}

struct SpectrumCase {
    const char* name;
    std::vector<int16_t> samples;
    std::vector<double> expected;
    double tolerance;
};

void PrintTo(const SpectrumCase& c, std::ostream* out) { *out << c.name; }

class SpectrumOfSixteen : public testing::TestWithParam<SpectrumCase> {};

TEST_P(SpectrumOfSixteen, MatchesWorkedValues) {
    const SpectrumCase& c = GetParam();
    FFTInterface fft;
    fft.SetNumSamplesPerPlot(16);
    ExpectSpectrumNear(SpectrumOf(fft, c.samples), c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    N16, SpectrumOfSixteen,
    testing::Values(SpectrumCase{"Silence", ToSamples16(Silence(16)), {0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
                    // The window leaks a constant into bin 1.
                    SpectrumCase{"Ones", ToSamples16(Dc(16, 1)), {64, 16, 0, 0, 0, 0, 0, 0}, 1e-6},
                    // The half-rate power shares element 0 with the 0 Hz power.
                    SpectrumCase{"Alternating", ToSamples16(Alternating(16, 1)), {64, 0, 0, 0, 0, 0, 0, 16}, 1e-6},
                    // 1000 sin(pi/4) rounds to 707, which costs the peaks about 1.5e-4 of their value.
                    SpectrumCase{"SineTwoPeriods",
                                 ToSamples16(SineAtBin(16, 2, 1000)),
                                 {0, 4.0e6, 1.6e7, 4.0e6, 0, 0, 0, 0},
                                 1e4}),
    [](const auto& info) { return std::string(info.param.name); });

struct SineCase {
    long n;
    long bin;
};

void PrintTo(const SineCase& c, std::ostream* out) { *out << "N " << c.n << " bin " << c.bin; }

// The lowest bin with two proper neighbours, the middle, and the highest.
std::vector<SineCase> SineCases() {
    std::vector<SineCase> cases;
    for (long n = 16; n <= 1024; n *= 2) {
        for (long bin : {2L, n / 4, n / 2 - 2}) cases.push_back({n, bin});
    }
    return cases;
}

class SineSpectrum : public testing::TestWithParam<SineCase> {};

TEST_P(SineSpectrum, PeaksAtItsBin) {
    const auto [n, bin] = GetParam();
    FFTInterface fft;
    fft.SetNumSamplesPerPlot(n);
    ExpectSinePeak(SpectrumOf(fft, Sine(n, bin)), n, bin);
}

INSTANTIATE_TEST_SUITE_P(Sizes16To1024, SineSpectrum, testing::ValuesIn(SineCases()), [](const auto& info) {
    return "N" + std::to_string(info.param.n) + "_Bin" + std::to_string(info.param.bin);
});

// At a stride of 2 the transform takes every second sample of the sound
// low-passed: a tone in the new band reads as that tone's every second
// sample does (within the filter's 0.1 dB), and a loud tone above the new
// top, which would fold into the band, is gone.
TEST(FFTInterface, StrideTwoTakesEverySecondSampleOfTheLowPassedSound) {
    const long n = 64, from = 512;
    std::vector<int16_t> sound(std::size_t(from + 2 * n + 512));
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double inBand = std::sin(2.0 * std::numbers::pi * 3.0 * double(i) / double(2 * n));
        const double above = std::sin(2.0 * std::numbers::pi * 0.4 * double(i));
        sound[i] = int16_t(std::lround(kSineAmplitude * inBand + 15000.0 * above));
    }
    FFTInterface strided;
    strided.SetNumSamplesPerPlot(n);
    strided.SetSoundStart(sound.data());
    strided.Feed16bitSamples(sound.data() + from, 2);
    strided.CalculateFFT();
    FFTInterface plain;
    plain.SetNumSamplesPerPlot(n);
    const std::vector<double> wanted = SpectrumOf(plain, Sine(n, 3));
    const std::vector<double> got = Spectrum(strided);
    for (long k = 0; k < n / 2; ++k) EXPECT_NEAR(got[std::size_t(k)], wanted[std::size_t(k)], 0.03 * wanted[3]) << "bin " << k;
}

TEST(FFTInterface, SettingTheSameSizeKeepsTheSpectrum) {
    FFTInterface fft;
    fft.SetNumSamplesPerPlot(16);
    const std::vector<double> before = SpectrumOf(fft, Sine(16, 2));
    const double* pointer = fft.GetSpectrum();

    fft.SetNumSamplesPerPlot(16);

    EXPECT_EQ(fft.GetSpectrum(), pointer);
    EXPECT_EQ(Spectrum(fft), before);
}

TEST(FFTInterface, SizeChangesBackAndForthKeepSpectraRight) {
    FFTInterface fft;
    for (long n : {128L, 256L, 128L}) {
        SCOPED_TRACE(n);
        fft.SetNumSamplesPerPlot(n);
        EXPECT_EQ(fft.GetNumSamplesPerPlot(), n);
        ExpectSinePeak(SpectrumOf(fft, Sine(n, 7)), n, 7);
    }
}

}  // namespace
