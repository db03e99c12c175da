#include "AntiAliasFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The Kaiser window's shape for about 100 dB of attenuation (Kaiser's
// formula, beta = 0.1102 (A - 8.7)); its length then follows from the
// transition band, from 0.9 to 1 of the new top frequency: (A - 7.95) /
// (14.36 * width) taps, 257 at a stride of 2 and 513 at 4.
constexpr double kBeta = 10.06;

// Each dot product is summed in this many lanes, added together in a fixed
// order at the end: the lanes are one vector, and the result never depends
// on how the samples lie in memory.
constexpr std::size_t kLanes = 8;
using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));

// Outputs computed side by side: each one's sum waits on its own last
// addition, so one at a time would leave the processor idle between them.
constexpr std::size_t kSideBySide = 4;

// out[o] = the dot product of the padded taps h (n of them) with the samples
// at x + o * step, for o in [0, count), as the lanes sum it. Compiled for
// AVX2 as well, where the processor has it; without fused multiply-adds both
// forms round alike, and each output rounds alike however many are computed
// beside it.
__attribute__((target_clones("avx2", "default"))) void DotProducts(const float* h, const float* x, std::size_t n,
                                                                    std::size_t step, float* out, std::size_t count) {
    // Copied in, as the samples of a lane vector lie anywhere in memory; the
    // copies become the processor's unaligned loads. The sums are named one
    // by one so that they stay in registers.
    Lanes taps, s0, s1, s2, s3;
    std::size_t o = 0;
    for (; o + kSideBySide <= count; o += kSideBySide) {
        const float* x0 = x + o * step;
        Lanes a0{}, a1{}, a2{}, a3{};
        for (std::size_t j = 0; j < n; j += kLanes) {
            std::memcpy(&taps, h + j, sizeof taps);
            std::memcpy(&s0, x0 + j, sizeof s0);
            std::memcpy(&s1, x0 + step + j, sizeof s1);
            std::memcpy(&s2, x0 + 2 * step + j, sizeof s2);
            std::memcpy(&s3, x0 + 3 * step + j, sizeof s3);
            a0 += taps * s0;
            a1 += taps * s1;
            a2 += taps * s2;
            a3 += taps * s3;
        }
        const Lanes sums[kSideBySide] = {a0, a1, a2, a3};
        for (std::size_t k = 0; k < kSideBySide; ++k) {
            const Lanes& l = sums[k];
            out[o + k] = ((l[0] + l[1]) + (l[2] + l[3])) + ((l[4] + l[5]) + (l[6] + l[7]));
        }
    }
    for (; o < count; ++o) {
        Lanes a{};
        for (std::size_t j = 0; j < n; j += kLanes) {
            std::memcpy(&taps, h + j, sizeof taps);
            std::memcpy(&s0, x + o * step + j, sizeof s0);
            a += taps * s0;
        }
        out[o] = ((a[0] + a[1]) + (a[2] + a[3])) + ((a[4] + a[5]) + (a[6] + a[7]));
    }
}

// The zeroth-order modified Bessel function of the first kind, by its
// power series, which converges fast for the arguments a Kaiser window needs.
double BesselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64 && term > 1e-17 * sum; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

AntiAliasFilter::AntiAliasFilter(int theStride, int theReach) : stride(theStride), reach(theReach) {
    // The cutoff lies in the middle of the transition band, at 0.95 of the
    // new top frequency, which is half the new sample rate.
    const double cutoff = 0.95 / (2.0 * stride);
    std::vector<double> h(std::size_t(2 * reach + 1));
    double sum = 0.0;
    for (int j = -reach; j <= reach; ++j) {
        const double x = 2.0 * cutoff * j;
        const double sinc = j == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double r = double(j) / reach;
        const double window = BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / BesselI0(kBeta);
        h[std::size_t(j + reach)] = 2.0 * cutoff * sinc * window;
        sum += h[std::size_t(j + reach)];
    }
    taps.resize(h.size());
    for (std::size_t j = 0; j < h.size(); ++j) taps[j] = float(h[j] / sum);
    paddedTaps = taps;
    paddedTaps.resize((taps.size() + kLanes - 1) / kLanes * kLanes, 0.0f);
}

const AntiAliasFilter* AntiAliasFilter::ForStride(int stride) {
    static const AntiAliasFilter half(2, 128), quarter(4, 256);
    if (stride == 2) return &half;
    if (stride == 4) return &quarter;
    return nullptr;
}

int AntiAliasReach(int stride) {
    const AntiAliasFilter* filter = AntiAliasFilter::ForStride(stride);
    return filter ? filter->Reach() : 0;
}

// The samples are turned into floats once, with silence before lowest, so
// that each output is one plain dot product over consecutive floats.
void AntiAliasFilter::Decimate(const int16_t* first, const int16_t* lowest, const int16_t* end, long count,
                               float* out, std::vector<float>& scratch) const {
    if (count <= 0) return;
    const long length = (count - 1) * stride + 2 * reach + 1;
    // The padding beyond the last sample meets zero taps; it is only read.
    scratch.assign(std::size_t(length) + paddedTaps.size() - taps.size(), 0.0f);
    const int16_t* from = first - reach;
    const long begin = std::clamp<long>(long(lowest - from), 0, length);
    const long stop = end ? std::clamp<long>(long(end - from), begin, length) : length;
    for (long i = begin; i < stop; ++i) scratch[std::size_t(i)] = float(from[i]);
    DotProducts(paddedTaps.data(), scratch.data(), paddedTaps.size(), std::size_t(stride), out, std::size_t(count));
}

const float* FilteredRun::Take(int stride, const int16_t* first, const int16_t* lowest, const int16_t* end, long n) {
    const AntiAliasFilter* wanted = AntiAliasFilter::ForStride(stride);
    if (!wanted) return nullptr;
    long kept = 0;
    if (wanted == filter && lowest == runLowest && end == runEnd && first >= runFirst && count > 0) {
        const long offset = long(first - runFirst);
        if (offset % stride == 0 && offset / stride < count) {
            const long shift = offset / stride;
            kept = std::min(count - shift, n);
            std::copy(values.begin() + shift, values.begin() + shift + kept, values.begin());
        }
    }
    values.resize(std::size_t(std::max(n, 1L)));
    wanted->Decimate(first + kept * stride, lowest, end, n - kept, values.data() + kept, scratch);
    filter = wanted;
    runFirst = first;
    runLowest = lowest;
    runEnd = end;
    count = n;
    return values.data();
}

double AntiAliasFilter::Gain(double frequency) const {
    double re = 0.0, im = 0.0;
    for (int j = -reach; j <= reach; ++j) {
        const double phase = 2.0 * std::numbers::pi * frequency * j;
        re += taps[std::size_t(j + reach)] * std::cos(phase);
        im -= taps[std::size_t(j + reach)] * std::sin(phase);
    }
    return std::hypot(re, im);
}
