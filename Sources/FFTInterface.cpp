#include "FFTInterface.h"

#include "FFTRoutines.h"

#include <cmath>
#include <numbers>

namespace {

int Log2Size(long n) { return (int)std::round(std::log2((double)n)); }

}  // namespace

FFTInterface::FFTInterface() { SetNumSamplesPerPlot(256); }

void FFTInterface::SetNumSamplesPerPlot(long n) {
    if (n == numSamplesPerPlot) return;
    numSamplesPerPlot = n;
    samples = std::make_unique<float[]>(n);
    spectrum = std::make_unique<double[]>(n / 2);
    // The periodic form (divided by N, not N - 1): half-overlapping transforms
    // then weigh every sample equally. Made once per size, as a cosine per
    // sample would cost more than the transform itself.
    hannWindow = std::make_unique<double[]>(n);
    for (long i = 0; i < n; ++i) {
        hannWindow[i] = (1.0 - std::cos(2.0 * std::numbers::pi * (double)i / (double)n)) / 2.0;
    }
    // Each size's tables are built once per process, so switching back is free.
    log2Size = Log2Size(n);
    fftInit(log2Size);
}

void FFTInterface::Feed16bitSamples(const int16_t* first, long stride) {
    for (long i = 0; i < numSamplesPerPlot; ++i) samples[i] = (float)first[i * stride];
}

void FFTInterface::CalculateFFT() {
    const long n = numSamplesPerPlot;
    for (long i = 0; i < n; ++i) samples[i] = (float)(hannWindow[i] * samples[i]);
    rffts(samples.get(), log2Size, 1);
    // The packed layout puts X[N/2] beside X[0], so element 0 is the sum of both powers.
    for (long k = 0; k < n / 2; ++k) {
        const double a = samples[2 * k];
        const double b = samples[2 * k + 1];
        spectrum[k] = a * a + b * b;
    }
}
