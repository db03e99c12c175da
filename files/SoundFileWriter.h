// Writes mono 16-bit samples as a WAV file (16-bit PCM) or a FLAC file
// through libsndfile, into a device the caller opened and later commits or
// discards. The samples are taken every step-th one from the source, as the
// AIFF save takes them, so every format holds the same samples.
#pragma once

#include <QString>

#include <cstdint>

class QIODevice;

class SoundFileWriter {
public:
    enum Format { kWAV, kFLAC };

    // Writes numFrames samples in host order, every step-th one from data on,
    // at sampleRate samples per second; false when the file could not be
    // written whole.
    bool Write(QIODevice& device, Format format, int sampleRate, const char* data, int32_t numFrames, int step);
    // Why the write failed: the device's own reason when a write to it
    // failed, else libsndfile's.
    QString GetFailure() const { return failure; }

private:
    class Session;

    QString failure;
};
