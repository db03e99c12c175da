// The power spectrum of one Hann-windowed frame of recorded samples. Computed
// exactly as the spectrogram computes its columns (the same periodic Hann
// window in double precision, each windowed sample rounded to float, the same
// single-precision FFTW plan, powers in double), so a measured column equals
// the drawn one to the bit.
#pragma once

#include "AntiAliasFilter.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class FramePower {
public:
    // N points, a power of two. Prepares the transform of that size; the first
    // object of a size must be made on the thread that prepares transforms.
    explicit FramePower(int transformSize);
    ~FramePower();
    FramePower(const FramePower&) = delete;
    FramePower& operator=(const FramePower&) = delete;

    int Size() const { return size; }

    // The recorded sound the frames are taken from: at a stride above 1 the
    // sound is low-passed first, as the spectrogram's columns are, and the
    // filter reads silence outside it. Unset, only the frame's own samples.
    void SetSound(const int16_t* start, int64_t count) {
        soundStart = start;
        soundEnd = start + count;
        filteredRun.Forget();
    }

    // Transforms the N samples first[0], first[stride], ... first[(N - 1) * stride],
    // above a stride of 1 of the low-passed sound.
    void Transform(const int16_t* first, int64_t stride);

    // Transforms length < N consecutive samples, zero-padded to N: they are
    // windowed by a Hann window of their own length and placed at the frame's
    // start. The powers are scaled by (N / length)^2, so that a sine reads the
    // same level as in a whole frame.
    void TransformShort(const int16_t* first, int length);

    // |X[k]|^2 for k = 0..N/2 (N/2 + 1 values), in squared sample units, where
    // X is the unnormalised transform of the windowed samples.
    std::vector<double> Power() const;

    // |X[k]|^2 of one bin, 0 <= k <= N/2, equal to Power()[k] to the bit. The
    // measurements read only their band's bins, and most of the cost of a
    // small transform lies outside the transform itself.
    double PowerAt(int k) const {
        const double a = row[std::size_t(2 * k)];
        const double b = row[std::size_t(2 * k + 1)];
        return (a * a + b * b) * scale;
    }

    // The power a sine of amplitude 32767 centred on a bin gives in that bin
    // with this window: (32767 * N / 4)^2, since a Hann window's mean is 1/2
    // and a sine's amplitude splits between the positive and negative bin.
    double FullScaleSinePower() const;

private:
    void Window(const int16_t* first, int64_t stride);

    struct RowDeleter {
        void operator()(float* row) const;
    };

    int size = 0;
    int log2Size = 0;
    std::vector<double> hann;
    std::unique_ptr<float[], RowDeleter> row;  // N + 2 floats: samples, then the transform
    double scale = 1.0;  // of the powers: above 1 for a zero-padded frame
    const int16_t* soundStart = nullptr;
    const int16_t* soundEnd = nullptr;
    FilteredRun filteredRun;
};

// The largest 16-bit sample: a sine of this amplitude is the level reference.
inline constexpr double kFullScale = 32767.0;

// 10 log10(power / reference); minus infinity for no power.
inline double Decibels(double power, double reference) {
    if (!(power > 0.0)) return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(power / reference);
}
