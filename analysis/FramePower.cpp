/*
 * Windows a frame of samples into one reusable row, transforms it in place and reads powers from
 * the result. Transform or TransformShort must run before Power or PowerAt, and the next transform
 * overwrites the row, so powers belong to the latest frame. Each transform also sets the scale
 * that PowerAt applies.
 */
#include "FramePower.h"

#include "FFTRoutines.h"

#include <bit>
#include <cmath>
#include <new>
#include <numbers>

namespace {

// The periodic form (divided by N, not N - 1), as the spectrogram's window.
std::vector<double> HannWindow(int n) {
    std::vector<double> window(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) window[std::size_t(i)] = (1.0 - std::cos(2.0 * std::numbers::pi * i / n)) / 2.0;
    return window;
}

}  // namespace

// The row comes from newRowBuffer, so it must go back through deleteRowBuffer, not delete[].
void FramePower::RowDeleter::operator()(float* r) const { deleteRowBuffer(r); }

FramePower::FramePower(int transformSize)
    : size(transformSize),
      log2Size(std::countr_zero(unsigned(transformSize))),
      hann(HannWindow(transformSize)) {
    // log2Size is the count of trailing zero bits, which is the logarithm only for a power of two:
    // 4096 gives 12.
    if (fftInit(log2Size) != 0) throw std::bad_alloc();
    row.reset(newRowBuffer(log2Size));
    if (!row) throw std::bad_alloc();
}

FramePower::~FramePower() = default;

// The loop over consecutive samples is written apart, so that the compiler
// can vectorise it; it gives the same floats as the strided one.
void FramePower::Window(const int16_t* first, int64_t stride) {
    float* out = row.get();
    const double* window = hann.data();
    // Without a set sound the range stops just past the frame's last sample: 128 points at stride
    // 2 cover 255 samples.
    const int16_t* end = soundStart ? soundEnd : first + (size - 1) * stride + 1;
    if (const float* filtered = filteredRun.Take(int(stride), first, soundStart ? soundStart : first, end, size)) {
        // The filtered run is indexed without the stride, as it holds one value per frame point.
        for (int i = 0; i < size; ++i) out[i] = float(window[i] * filtered[i]);
    } else if (stride == 1) {
        for (int i = 0; i < size; ++i) out[i] = float(window[i] * first[i]);
    } else {
        for (int i = 0; i < size; ++i) out[i] = float(window[i] * first[i * stride]);
    }
}

void FramePower::Transform(const int16_t* first, int64_t stride) {
    Window(first, stride);
    rfftRow(row.get(), log2Size);
    // Clears the factor an earlier TransformShort may have left.
    scale = 1.0;
}

void FramePower::TransformShort(const int16_t* first, int length) {
    for (int i = 0; i < length; ++i)
        row[i] = float((1.0 - std::cos(2.0 * std::numbers::pi * i / length)) / 2.0 * first[i]);
    // The row still holds the previous transform, so the tail must be cleared.
    for (int i = length; i < size; ++i) row[i] = 0.0f;
    rfftRow(row.get(), log2Size);
    // A frame of 128 samples in a transform of 256 gets a factor of 4.
    scale = std::pow(double(size) / length, 2.0);
}

// Also the reference for short frames, whose powers are already scaled to whole-frame level.
double FramePower::FullScaleSinePower() const { return std::pow(kFullScale * size / 4.0, 2.0); }

std::vector<double> FramePower::Power() const {
    std::vector<double> power(std::size_t(size / 2 + 1));
    for (int k = 0; k <= size / 2; ++k) power[std::size_t(k)] = PowerAt(k);
    return power;
}
