// Recorded test sounds with known answers for the section analyses, at the
// take's 44100 Hz, and the sections that measure them.
#pragma once

#include "SoundSection.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace testsound {

constexpr double kRate = SoundSection::sSampleRate;

inline int16_t Clamped(double v) { return int16_t(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v)))); }

inline std::vector<double> Zeros(double seconds) { return std::vector<double>(std::size_t(seconds * kRate), 0.0); }

inline void AddTone(std::vector<double>& x, double hz, double amplitude, double phase = 0.0) {
    for (std::size_t i = 0; i < x.size(); ++i) x[i] += amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / kRate + phase);
}

// Harmonics k * f0 below `highest` Hz with amplitude / k and random phases.
inline void AddHarmonicSeries(std::vector<double>& x, double f0, double amplitude, double highest, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
    for (int k = 1; k * f0 < highest; ++k) AddTone(x, k * f0, amplitude / k, phase(random));
}

inline void AddWhiteNoise(std::vector<double>& x, double rms, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, rms);
    for (double& v : x) v += normal(random);
}

// Gaussian white noise through a band-pass from low to high Hz: a windowed-sinc
// filter of 1025 taps (Blackman window), flat inside the band and some 120 Hz
// wide at each edge. rms is the noise's before filtering, over the whole range.
inline void AddBandNoise(std::vector<double>& x, double low, double high, double rms, unsigned seed) {
    constexpr int kTaps = 1025, kMiddle = kTaps / 2;
    std::vector<double> taps(kTaps);
    const auto lowPass = [](double hz, int n) {
        const double f = hz / kRate;
        return n == 0 ? 2.0 * f : std::sin(2.0 * std::numbers::pi * f * n) / (std::numbers::pi * n);
    };
    for (int i = 0; i < kTaps; ++i) {
        const double phase = 2.0 * std::numbers::pi * i / (kTaps - 1);
        const double blackman = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase);
        taps[std::size_t(i)] = blackman * (lowPass(high, i - kMiddle) - lowPass(low, i - kMiddle));
    }
    std::vector<double> noise(x.size() + kTaps, 0.0);
    AddWhiteNoise(noise, rms, seed);
    for (std::size_t n = 0; n < x.size(); ++n) {
        double sum = 0.0;
        for (int i = 0; i < kTaps; ++i) sum += taps[std::size_t(i)] * noise[n + std::size_t(i)];
        x[n] += sum;
    }
}

inline std::vector<int16_t> Recorded(const std::vector<double>& x) {
    std::vector<int16_t> samples(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) samples[i] = Clamped(x[i]);
    return samples;
}

inline int64_t At(double seconds) { return int64_t(std::llround(seconds * kRate)); }

inline SoundSection Include(const std::vector<int16_t>& take, double begin, double end, double low, double high) {
    SoundSection s;
    s.samples = take.data();
    s.numRecorded = int64_t(take.size());
    s.time = {At(begin), At(end)};
    s.band = {low, high};
    return s;
}

inline SoundSection Whole(const std::vector<int16_t>& take, double low = 0.0, double high = kRate / 2) {
    return Include(take, 0.0, double(take.size()) / kRate, low, high);
}

}  // namespace testsound
