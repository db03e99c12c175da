// The spectrum of the last second of a take still being recorded, kept up to
// date at little cost: each frame is transformed once, when it has arrived,
// and dropped when it is more than a second old. Frames and levels follow
// the frequency analysis (Hann window, half-overlapping frames on the grid of
// the take's first sample, the same reference), so the live plot and a later
// measurement of the same second agree.
#pragma once

#include "FramePower.h"
#include "FrequencyAnalysis.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class LiveSpectrum {
public:
    static constexpr int64_t sSpanSamples = SoundSection::sSampleRate;  // one second

    // Transforms the frames that arrived since the last call and gives the
    // mean power of the frames lying wholly inside the last second, over the
    // band. No frame (numFrames 0) while less than one transform is recorded.
    BandSpectrum Update(const int16_t* samples, int64_t numRecorded, const FrequencyBand& band, int transformSize);
    // Forgets every frame: a new take begins.
    void Reset();

private:
    struct Frame {
        int64_t start;
        std::vector<double> power;
    };

    std::unique_ptr<FramePower> framePower;
    std::deque<Frame> frames;
    int64_t nextStart = 0;
};
