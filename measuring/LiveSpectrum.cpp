// The last second's spectrum, one new transform per arrived frame.
#include "LiveSpectrum.h"

#include <algorithm>

void LiveSpectrum::Reset() {
    frames.clear();
    nextStart = 0;
}

// A shorter take than the frames seen means a new take; a new size, new frames.
BandSpectrum LiveSpectrum::Update(const int16_t* samples, int64_t numRecorded, const FrequencyBand& band,
                                  int transformSize) {
    // The first call comes here too, as framePower is still null. Kept frames of another size
    // would have the wrong number of bins for the sum below, so they go together with the old
    // transform.
    if (!framePower || framePower->Size() != transformSize || numRecorded < nextStart) {
        framePower = std::make_unique<FramePower>(transformSize);
        Reset();
    }
    const int64_t hop = transformSize / 2;
    const int64_t oldest = std::max<int64_t>(0, numRecorded - sSpanSamples);
    // Rounds oldest up to the hop grid, passing over frames that would be dropped at once; the
    // outer max keeps transformed frames from being done twice. With a transform of 1024 and
    // oldest at 1000, hop is 512 and the start becomes 1024.
    nextStart = std::max(nextStart, (oldest + hop - 1) / hop * hop);
    for (; nextStart + transformSize <= numRecorded; nextStart += hop) {
        framePower->Transform(samples + nextStart, 1);
        frames.push_back({nextStart, framePower->Power()});
    }
    while (!frames.empty() && frames.front().start < oldest) frames.pop_front();

    BandSpectrum spectrum;
    spectrum.transformSize = transformSize;
    spectrum.binWidth = double(SoundSection::sSampleRate) / transformSize;
    const BinRange bins = BandBins(band, spectrum.binWidth, transformSize / 2);
    spectrum.firstBin = bins.first;
    spectrum.power.assign(std::size_t(std::max(0, bins.Count())), 0.0);
    spectrum.referencePower = framePower->FullScaleSinePower();
    spectrum.numFrames = int64_t(frames.size());
    for (const Frame& frame : frames) {
        for (std::size_t i = 0; i < spectrum.power.size(); ++i) spectrum.power[i] += frame.power[bins.first + i];
    }
    // With no frames the divisor is 1, so the powers stay zero instead of becoming NaN.
    for (double& p : spectrum.power) p /= double(std::max<int64_t>(1, spectrum.numFrames));
    return spectrum;
}
