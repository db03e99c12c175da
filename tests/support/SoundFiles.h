// Small sound files for tests, written with libsndfile in any format it
// writes, and the libsndfile format codes by name.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct SoundFileFormat {
    int format;  // major format | subtype, as libsndfile codes them
    int rate;
    int channels;
};

// Writes interleaved frames given as floats from -1 to 1; true on success.
bool WriteSoundFile(const QString& path, const SoundFileFormat& format, const std::vector<float>& interleaved);
// Writes interleaved 16-bit frames exactly as given; true on success.
bool WriteSoundFile16(const QString& path, const SoundFileFormat& format, const std::vector<int16_t>& interleaved);
// Writes interleaved 32-bit integer frames (24-bit files keep the top 24 bits).
bool WriteSoundFile32(const QString& path, const SoundFileFormat& format, const std::vector<int32_t>& interleaved);
// Writes a mono file of frames 16-bit samples made one by one, a block at a
// time, so long files need little memory.
bool WriteLongSoundFile(const QString& path, const SoundFileFormat& format, int64_t frames,
                        const std::function<int16_t(int64_t)>& sample);
