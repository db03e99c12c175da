/*
 * Writes sample vectors or generated samples to a sound file through libsndfile. The three vector
 * functions differ only in the libsndfile call they hand to one template, which opens, writes and
 * closes the file. The long writer has its own loop, since it asks a callback for its samples
 * block by block. Success means the file opened, took every frame and closed without error.
 */
#include "SoundFiles.h"

#include <sndfile.h>

#include <algorithm>

namespace {

template <typename Sample, typename Writer>
bool Write(const QString& path, const SoundFileFormat& format, const std::vector<Sample>& interleaved, Writer write) {
    SF_INFO info{};
    info.samplerate = format.rate;
    info.channels = format.channels;
    info.format = format.format;
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!file) return false;
    // The writer counts frames, not samples: 10 values in 2 channels make 5 frames.
    const sf_count_t frames = sf_count_t(interleaved.size()) / format.channels;
    const bool whole = write(file, interleaved.data(), frames) == frames;
    // Closing stands first in the expression so that the handle is released even after a short
    // write.
    return sf_close(file) == 0 && whole;
}

}  // namespace

bool WriteSoundFile(const QString& path, const SoundFileFormat& format, const std::vector<float>& interleaved) {
    return Write(path, format, interleaved, sf_writef_float);
}

bool WriteSoundFile16(const QString& path, const SoundFileFormat& format, const std::vector<int16_t>& interleaved) {
    return Write(path, format, interleaved, sf_writef_short);
}

bool WriteSoundFile32(const QString& path, const SoundFileFormat& format, const std::vector<int32_t>& interleaved) {
    return Write(path, format, interleaved, sf_writef_int);
}

bool WriteLongSoundFile(const QString& path, const SoundFileFormat& format, int64_t frames,
                        const std::function<int16_t(int64_t)>& sample) {
    SF_INFO info{};
    info.samplerate = format.rate;
    // Mono whatever format.channels says, so one sample is one frame.
    info.channels = 1;
    info.format = format.format;
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!file) return false;
    std::vector<int16_t> block(65536);
    bool whole = true;
    for (int64_t first = 0; first < frames && whole; first += int64_t(block.size())) {
        // The last block may be short: 100000 frames go out as 65536 and then 34464.
        const sf_count_t count = sf_count_t(std::min<int64_t>(int64_t(block.size()), frames - first));
        for (sf_count_t i = 0; i < count; ++i) block[std::size_t(i)] = sample(first + i);
        whole = sf_writef_short(file, block.data(), count) == count;
    }
    return sf_close(file) == 0 && whole;
}
