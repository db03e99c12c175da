// A sound file of any format, rate and channel count that libsndfile knows,
// read block by block as 44100 Hz mono 16-bit samples: the channels are
// averaged, other rates are converted with libsoxr at high quality, and the
// result is rounded to the nearest step (halves away from zero) and clipped.
// A 44.1 kHz mono 16-bit file arrives bit for bit. Only a block is held at a
// time, so a file of any length costs the same small memory; the caller keeps
// what it needs of the samples.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class SoundFileStream {
public:
    static constexpr int sSampleRate = 44100;

    SoundFileStream();
    ~SoundFileStream();
    SoundFileStream(const SoundFileStream&) = delete;
    SoundFileStream& operator=(const SoundFileStream&) = delete;

    // Opens the file at path; false with the reason in GetFailure.
    bool Open(const QString& path);

    // Writes up to capacity of the next samples to destination and returns how
    // many: at least one until the file's end, then 0. A file that turns out
    // damaged or truncated also gives 0, with the reason in GetFailure; what
    // came before it was sound of the file.
    int64_t Next(int16_t* destination, int64_t capacity);
    // Writes the next count samples to destination, or as many as are left;
    // returns how many.
    int64_t Fill(int16_t* destination, int64_t count);
    // Decodes and passes over the next count samples, or as many as are left,
    // so that what follows is what a whole read gives there.
    void Skip(int64_t count);

    // Why the file could not be read, as the end of a sentence ("it is a
    // folder"); empty while all is well.
    QString GetFailure() const { return failure; }
    // The file's own length in seconds; negative when the file does not say.
    double GetFileSeconds() const { return fileSeconds; }
    // The fraction of the file read so far, from 0 to 1; negative when the
    // file does not give its length.
    double Fraction() const;
    // Samples handed out so far.
    int64_t GetNumSamples() const { return numSamples; }

private:
    class Decoder;

    bool Fail(const QString& why);
    bool Refill();

    std::unique_ptr<Decoder> decoder;
    QString failure;
    double fileSeconds = -1.0;
    int64_t numSamples = 0;
};
