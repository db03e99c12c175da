// Writes the recording as an uncompressed mono 16-bit AIFF file at 44.1 or
// 22.05 kHz, and holds the choice between the two rates. A save that fails
// leaves any older file of the name as it was and says why in an alert.
#pragma once

#include <cstdint>

class AIFFfileHandler {
public:
    AIFFfileHandler() = default;

    void ChangeSaveRate() { saveRate = !saveRate; }
    bool GetSaveRate() const { return saveRate; }  // true: 22.05 kHz
    static bool systemUsesBigEndian();
    // Asks for a file and writes numFrames samples from data into it; true
    // when the whole file was written.
    bool WriteAIFFfile(const char* data, int32_t numFrames, int32_t numChannels, int32_t sampleSize,
                       uint32_t sampleRate);

private:
    bool saveRate = false;
};
