// Turns one transform's worth of recorded samples into a power spectrum: a
// periodic Hann window, a real FFT of N points and the squared magnitudes of the
// first N/2 bins. N is a power of two; the object starts at 256. At a stride
// above 1 the sound is low-passed before the stride takes its samples
// (AntiAliasFilter), so nothing above the new top frequency folds into the band.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class FFTInterface {
public:
    FFTInterface();

    long GetNumSamplesPerPlot() const { return numSamplesPerPlot; }

    // Resizes for n points (a power of two). The same size keeps the arrays and
    // the last spectrum; another size replaces both, so earlier spectrum pointers
    // become invalid.
    void SetNumSamplesPerPlot(long n);

    // Where the recorded sound begins. At a stride above 1 the filter reads
    // the sound around each sample it takes: silence before this sample, and
    // up to AntiAliasReach(stride) samples past the transform's last one,
    // which callers make sure are recorded. Unset, it is the first sample fed.
    void SetSoundStart(const int16_t* start) { soundStart = start; }

    // Takes N samples: first[0], first[stride], ... first[(N - 1) * stride], with
    // stride counted in samples; above a stride of 1, of the low-passed sound.
    void Feed16bitSamples(const int16_t* first, long stride);

    // Windows the fed samples, transforms them and fills the spectrum.
    void CalculateFFT();

    // Feed16bitSamples and CalculateFFT in one pass over the samples, with the
    // same spectrum to the bit.
    void TransformSamples(const int16_t* first, long stride);

    // The same as TransformSamples at a stride above 1, to the bit, from the
    // N low-passed samples the filter gave for first[0], first[stride], ...:
    // for transforms that overlap, which share their filtered samples.
    void TransformFiltered(const float* filtered);

    // The N/2 powers of the last CalculateFFT, in squared raw sample units.
    // Element k is bin k, centred on k * (sample rate / stride) / N; element 0
    // holds the 0 Hz and the half-rate power together. Valid until the size changes.
    double* GetSpectrum() const { return spectrum.get(); }

private:
    void TransformWindowed();  // the windowed samples into the spectrum
    // The low-passed sound at first[i * stride] into filtered; false at a
    // stride that takes every sample.
    bool Filter(const int16_t* first, long stride);

    struct RowDeleter {
        void operator()(float* row) const;
    };

    long numSamplesPerPlot = 0;
    int log2Size = 0;  // M = log2 N, for the FFT routines
    // The fed samples, then their transform in place (N + 2 floats). Each
    // object has its own, so objects may transform on different threads once
    // each was sized on one thread.
    std::unique_ptr<float[], RowDeleter> samples;
    std::unique_ptr<double[]> spectrum;
    std::unique_ptr<double[]> hannWindow;  // the N window factors, made with the arrays
    const int16_t* soundStart = nullptr;
    std::vector<float> filtered;       // N low-passed samples
    std::vector<float> filterScratch;  // the filter's working room
};
