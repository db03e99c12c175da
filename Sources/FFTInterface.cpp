#include "FFTInterface.h"

#include "AntiAliasFilter.h"
#include "FFTRoutines.h"

#include <cmath>
#include <new>
#include <numbers>

namespace {

int Log2Size(long n) { return (int)std::round(std::log2((double)n)); }

}  // namespace

FFTInterface::FFTInterface() { SetNumSamplesPerPlot(256); }

void FFTInterface::RowDeleter::operator()(float* row) const { deleteRowBuffer(row); }

void FFTInterface::SetNumSamplesPerPlot(long n) {
    if (n == numSamplesPerPlot) return;
    numSamplesPerPlot = n;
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
    samples.reset(newRowBuffer(log2Size));
    if (!samples) throw std::bad_alloc();
}

bool FFTInterface::Filter(const int16_t* first, long stride) {
    const AntiAliasFilter* filter = AntiAliasFilter::ForStride(int(stride));
    if (!filter) return false;
    filtered.resize(std::size_t(numSamplesPerPlot));
    filter->Decimate(first, soundStart ? soundStart : first, nullptr, numSamplesPerPlot, filtered.data(),
                     filterScratch);
    return true;
}

void FFTInterface::Feed16bitSamples(const int16_t* first, long stride) {
    if (Filter(first, stride)) {
        for (long i = 0; i < numSamplesPerPlot; ++i) samples[i] = filtered[std::size_t(i)];
        return;
    }
    for (long i = 0; i < numSamplesPerPlot; ++i) samples[i] = (float)first[i * stride];
}

void FFTInterface::CalculateFFT() {
    const long n = numSamplesPerPlot;
    for (long i = 0; i < n; ++i) samples[i] = (float)(hannWindow[i] * samples[i]);
    TransformWindowed();
}

// A 16-bit sample converts to float exactly, so windowing it at once gives the
// same floats as feeding it first.
void FFTInterface::TransformSamples(const int16_t* first, long stride) {
    if (Filter(first, stride)) {
        TransformFiltered(filtered.data());
        return;
    }
    const long n = numSamplesPerPlot;
    for (long i = 0; i < n; ++i) samples[i] = (float)(hannWindow[i] * first[i * stride]);
    TransformWindowed();
}

void FFTInterface::TransformFiltered(const float* filteredSamples) {
    const long n = numSamplesPerPlot;
    for (long i = 0; i < n; ++i) samples[i] = (float)(hannWindow[i] * filteredSamples[i]);
    TransformWindowed();
}

void FFTInterface::TransformWindowed() {
    const long n = numSamplesPerPlot;
    rfftRow(samples.get(), log2Size);
    // Element 0 is the sum of the 0 Hz and the half-rate powers, both real.
    if (n < 2) return;
    const double zero = samples[0], half = samples[n];
    spectrum[0] = zero * zero + half * half;
    for (long k = 1; k < n / 2; ++k) {
        const double a = samples[2 * k];
        const double b = samples[2 * k + 1];
        spectrum[k] = a * a + b * b;
    }
}
