// Draws the waveform view: each transform's stretch of samples becomes a black
// vertical bar centred in its panel, as long as the stretch's largest positive
// sample, drawn with lines straight into the current port.
#pragma once

#include "Toolbox.h"

#include <cstdint>

class RamSoundBuffer;
class SoundAnalyzer;

class WaveFormPlotter {
public:
    WaveFormPlotter() = default;

    void SetSoundAnalyzer(SoundAnalyzer* a) { soundAnalyzer = a; }
    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }

    void RedrawOneTransform(const int16_t* samples, int transformSize, int bandwidth, int panelTop, int x,
                            int panelSize);
    void RedrawWholeImage(Rect bounds, long windowPos);

private:
    SoundAnalyzer* soundAnalyzer = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
};
