// The low-pass filter that comes before the bandwidth setting's stride.
// Taking every 2nd or 4th sample of sound that holds frequencies above the new
// top frequency folds them down into the band (a 15 kHz whistle would be drawn
// at 7.05 kHz), so the sound is filtered first: a linear-phase FIR, a
// Kaiser-windowed sinc, that passes up to 0.9 of the new top frequency within
// 0.1 dB and takes at least 90 dB off everything from the new top up. Each
// output is centred on the sample it stands for, so the filter's delay is
// compensated and a transform covers the same stretch of sound as unfiltered.
//
// A small windowed sinc rather than libsoxr's resampler: a column is computed
// alone, from its own samples, for the live and the redrawn picture, the
// readout and the measurements alike, and must come out the same to the bit
// wherever it is computed; a streaming resampler's output depends on where
// its stream began.
#pragma once

#include <cstdint>
#include <vector>

class AntiAliasFilter {
public:
    // The filter for a stride of 2 or 4; nullptr for 1, which takes every
    // sample and is not filtered.
    static const AntiAliasFilter* ForStride(int stride);

    // Samples the filter reads on each side of the sample it stands for.
    int Reach() const { return reach; }
    int Stride() const { return stride; }
    // The taps, 2 * Reach() + 1 of them, symmetric, summing to 1.
    const std::vector<float>& Taps() const { return taps; }

    // out[i] = the filtered sound at first[i * Stride()], for i in [0, count).
    // Samples before lowest, and from end on, read as silence: nothing was
    // recorded there. Without an end, callers must make sure that
    // first[(count - 1) * Stride() + Reach()] is readable. scratch is working
    // room, kept by the caller between calls. Each output depends only on the
    // samples it reads, never on where in a run it lies, so runs that overlap
    // agree to the bit where they overlap.
    void Decimate(const int16_t* first, const int16_t* lowest, const int16_t* end, long count, float* out,
                  std::vector<float>& scratch) const;

    // The filter's gain at a frequency, as a fraction of the sample rate.
    double Gain(double frequency) const;

private:
    AntiAliasFilter(int stride, int reach);

    int stride;
    int reach;
    std::vector<float> taps;
    std::vector<float> paddedTaps;  // taps, then zeros up to a whole number of lanes
};

// The low-passed sound of one transform after another. Transforms one hop
// apart share all but a hop of their samples, so the run kept from the last
// call gives those, and only the new ones are filtered: at an overlap of 16
// that is a sixteenth of the work.
class FilteredRun {
public:
    // Forgets the kept run; the sound under it may have changed since (a new
    // take, another file).
    void Forget() { count = 0; }

    // The filtered sound at first[i * stride] for i in [0, n), as Decimate
    // gives it; valid until the next call. nullptr at a stride of 1.
    const float* Take(int stride, const int16_t* first, const int16_t* lowest, const int16_t* end, long n);

private:
    const AntiAliasFilter* filter = nullptr;
    const int16_t* runFirst = nullptr;
    const int16_t* runLowest = nullptr;
    const int16_t* runEnd = nullptr;
    long count = 0;
    std::vector<float> values;
    std::vector<float> scratch;
};

// Samples a transform of the given span at the given stride reads past its
// span's end, and before its start: the filter's reach, or 0 unfiltered.
int AntiAliasReach(int stride);
