// Test signals of n samples. Float for the transform itself; ToSamples16 turns
// any of them into recorded 16-bit samples.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

inline std::vector<float> Silence(std::size_t n) { return std::vector<float>(n, 0.0f); }

inline std::vector<float> Dc(std::size_t n, float level) { return std::vector<float>(n, level); }

// amplitude * sin(2 pi bin i / n): exactly `bin` periods in the n samples.
inline std::vector<float> SineAtBin(std::size_t n, std::size_t bin, double amplitude) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Reduced modulo n so the phase stays exact for long signals and high bins.
        const double phase = 2.0 * std::numbers::pi * double(bin * i % n) / double(n);
        x[i] = float(amplitude * std::sin(phase));
    }
    return x;
}

// +amplitude, -amplitude, ...: the highest frequency, half the sample rate.
inline std::vector<float> Alternating(std::size_t n, float amplitude) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = i % 2 == 0 ? amplitude : -amplitude;
    return x;
}

inline std::vector<float> Impulse(std::size_t n, std::size_t position, float amplitude) {
    std::vector<float> x(n, 0.0f);
    x.at(position) = amplitude;
    return x;
}

// Rounded to the nearest integer and clamped to the 16-bit range.
inline std::vector<int16_t> ToSamples16(const std::vector<float>& x) {
    std::vector<int16_t> samples(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double clamped = std::fmax(-32768.0, std::fmin(32767.0, double(x[i])));
        samples[i] = int16_t(std::lround(clamped));
    }
    return samples;
}

// A sweep with noise on it, as recorded samples: every transform of it differs
// from its neighbours, so a misplaced one shows.
inline std::vector<int16_t> SweepWithNoise(int count) {
    std::vector<int16_t> samples(static_cast<std::size_t>(count));
    double phase = 0.0;
    uint32_t noise = 12345;
    for (int i = 0; i < count; ++i) {
        const double hz = 200.0 + 14800.0 * double(i % 88200) / 88200.0;
        phase += 2.0 * std::numbers::pi * hz / 44100.0;
        noise = noise * 1664525u + 1013904223u;
        samples[std::size_t(i)] = int16_t(std::lround(60.0 * std::sin(phase)) + int(noise >> 25) - 64);
    }
    return samples;
}
