// Reads a whole sound file, or as much of it as fits, into 44100 Hz mono
// 16-bit samples, as SoundFileStream decodes it.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class SoundFileReader {
public:
    enum Outcome { kRead, kCancelled, kFailed };
    static constexpr int sSampleRate = 44100;

    // Told the fraction of the file read so far (0 to 1); false stops the read.
    using Progress = std::function<bool(double fraction)>;

    // Reads the file at path into destination, at most capacity samples.
    Outcome Read(const QString& path, int16_t* destination, int64_t capacity, const Progress& progress);

    // Why the read failed, as the end of a sentence ("it is a folder").
    QString GetFailure() const { return failure; }
    // Samples written to the destination.
    int64_t GetNumSamples() const { return numSamples; }
    // The file's own length in seconds; negative when the file does not say.
    double GetFileSeconds() const { return fileSeconds; }
    // Whether the file held more than the destination's capacity.
    bool GetCutShort() const { return cutShort; }

private:
    QString failure;
    int64_t numSamples = 0;
    double fileSeconds = -1.0;
    bool cutShort = false;
};
