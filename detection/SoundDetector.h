// The band energy detector on a take's sound as it arrives: each spectrogram
// column's band energy is computed, exactly as the time analysis computes it
// (TimeAnalysis), once its samples and the filter's reach past them are there,
// and fed to the detector in order. A take given at once, in pieces of any
// size, or held only in part as a file is read, gives the same columns and so
// the same events.
#pragma once

#include "BandEnergyDetector.h"
#include "DetectorSettings.h"
#include "FramePower.h"

#include <cstdint>
#include <vector>

// The take's sound as far as it is recorded: held points to the take's sample
// firstHeld, and recorded counts the take's samples from its first.
struct HeldSound {
    const int16_t* held = nullptr;
    int64_t firstHeld = 0;
    int64_t recorded = 0;
};

class SoundDetector {
public:
    // Prepares the columns' transform: make it on the thread that prepares
    // transforms.
    explicit SoundDetector(const DetectorSettings& settings);

    // Computes every column not yet computed whose reach is recorded; the
    // events the columns finish, in time order.
    std::vector<DetectedEvent> Follow(const HeldSound& sound);
    // The take ended: the columns whose span is recorded (the filter reads
    // silence past the end, as in the time analysis), then the event still
    // open.
    std::vector<DetectedEvent> Finish(const HeldSound& sound);

    // The take's first sample that later calls still read, to compute the
    // next columns or to measure an event not yet told: the caller may let go
    // of the samples before it.
    int64_t FirstNeeded() const;
    // Columns computed so far.
    int64_t Columns() const { return detector.Columns(); }
    const DetectorSettings& Settings() const { return settings; }

private:
    std::vector<DetectedEvent> ColumnsUpTo(const HeldSound& sound, int64_t lastReadable);

    DetectorSettings settings;
    FramePower frame;
    BinRange bins;
    BandEnergyDetector detector;
};
