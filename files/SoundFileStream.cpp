#include "SoundFileStream.h"

#include <QFile>
#include <QRegularExpression>
#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// About a third of a second at 48 kHz: few calls into the libraries, and
// small beside anything a caller keeps.
constexpr sf_count_t kBlockFrames = 16384;
// The converted samples are taken from the resampler this many at a time: a
// block of 11025 Hz sound at once, and lower rates in a few turns. A block
// sized by the rate alone would take gigabytes at a rate of 1 Hz, which a
// damaged header may give.
constexpr sf_count_t kResampledFrames = 4 * kBlockFrames + 64;

// Rounded to the nearest step, halves away from zero, and clipped. Float
// samples run from -1 to just under 1, as libsndfile reads them. Written
// without a branch, so that the loop over a block is vectorised: adding a
// half of the value's sign and cutting the fraction off rounds a half away
// from zero. A float file may hold values that are no number (a damaged
// file, or infinities of opposite sign mixed); they are silence.
inline int16_t ToSample16(float x) {
    const double number = x == x ? double(x) : 0.0;
    const double scaled = std::clamp(number * 32768.0, -32768.0, 32767.0);
    return int16_t(scaled + std::copysign(0.5, scaled));
}

// libsndfile shortens the length of a WAV or AIFF file whose header promises
// more than the file holds, and notes it in its log as "data : 400000
// (should be 199956)". A header that promises less is harmless (tags after
// the sound), so only a larger promise counts.
bool HeaderPromisesMore(SNDFILE* file) {
    char log[8192] = {};
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log);
    static const QRegularExpression kSizeNote(R"(^\s*(RIFF|FORM|data|SSND)\s*:\s*(\d+)\s*\(should be (\d+)\))",
                                              QRegularExpression::MultilineOption);
    for (auto match = kSizeNote.globalMatch(QString::fromLatin1(log)); match.hasNext();) {
        const auto m = match.next();
        if (m.captured(2).toLongLong() > m.captured(3).toLongLong()) return true;
    }
    return false;
}

// Whether the header's frame count is exact, so that fewer frames mean a cut
// file. MP3 counts may be estimates and Ogg files may give none.
bool FrameCountIsExact(const SF_INFO& info) {
    const int major = info.format & SF_FORMAT_TYPEMASK;
    return info.frames != SF_COUNT_MAX && major != SF_FORMAT_MPEG && major != SF_FORMAT_OGG;
}

}  // namespace

// The open file, the resampler, and the samples of the last block not yet
// handed out.
class SoundFileStream::Decoder {
public:
    ~Decoder() {
        if (resampler) soxr_delete(resampler);
        if (file) sf_close(file);
    }

    SNDFILE* file = nullptr;
    SF_INFO info{};
    soxr_t resampler = nullptr;
    std::vector<float> interleaved, mono, resampled;
    const float* block = nullptr;  // the last block in one channel: mono, or the file's own
    std::vector<int16_t> ready;
    std::size_t readyFrom = 0;
    sf_count_t framesRead = 0;
    bool fileEnded = false;
    bool flushed = false;

    // The next block averaged to one channel; 0 frames at the file's end.
    sf_count_t NextMonoBlock();
    void Emit(const float* samples, std::size_t count);
    bool Convert(std::size_t count);
    bool Flush();
};

sf_count_t SoundFileStream::Decoder::NextMonoBlock() {
    const sf_count_t count = sf_readf_float(file, interleaved.data(), kBlockFrames);
    if (count <= 0) return 0;
    framesRead += count;
    const int channels = info.channels;
    block = channels == 1 ? interleaved.data() : mono.data();
    if (channels == 1) return count;
    const float scale = 1.0f / float(channels);
    for (sf_count_t i = 0; i < count; ++i) {
        const float* frame = interleaved.data() + i * channels;
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) sum += frame[c];
        mono[std::size_t(i)] = sum * scale;
    }
    return count;
}

void SoundFileStream::Decoder::Emit(const float* samples, std::size_t count) {
    const std::size_t old = ready.size();
    ready.resize(old + count);
    for (std::size_t i = 0; i < count; ++i) ready[old + i] = ToSample16(samples[i]);
}

bool SoundFileStream::Decoder::Convert(std::size_t count) {
    if (!resampler) {
        Emit(block, count);
        return true;
    }
    for (std::size_t used = 0; used < count;) {
        std::size_t taken = 0, made = 0;
        if (soxr_process(resampler, block + used, count - used, &taken, resampled.data(), resampled.size(),
                         &made))
            return false;
        used += taken;
        Emit(resampled.data(), made);
    }
    return true;
}

// The resampler holds the last few samples back until told the input ended.
bool SoundFileStream::Decoder::Flush() {
    if (!resampler) return true;
    for (std::size_t made = 1; made > 0;) {
        if (soxr_process(resampler, nullptr, 0, nullptr, resampled.data(), resampled.size(), &made)) return false;
        Emit(resampled.data(), made);
    }
    return true;
}

SoundFileStream::SoundFileStream() = default;
SoundFileStream::~SoundFileStream() = default;

bool SoundFileStream::Fail(const QString& why) {
    failure = why;
    decoder.reset();
    return false;
}

// The file is opened here first, so a missing, unreadable or empty file and a
// folder each get their own reason instead of libsndfile's general one.
bool SoundFileStream::Open(const QString& path) {
    decoder = std::make_unique<Decoder>();
    failure.clear();
    fileSeconds = -1.0;
    numSamples = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(QString("it cannot be read: %1").arg(std::strerror(errno)));
    struct stat status {};
    fstat(fd, &status);
    if (S_ISDIR(status.st_mode) || status.st_size == 0) {
        ::close(fd);
        return Fail(S_ISDIR(status.st_mode) ? "it is a folder, not a file" : "the file is empty");
    }
    Decoder& d = *decoder;
    d.file = sf_open_fd(fd, SFM_READ, &d.info, SF_TRUE);
    if (!d.file) return Fail(QString("it is not a sound file that can be read (%1)").arg(sf_strerror(nullptr)));
    if (d.info.channels <= 0) return Fail("the file has no channels");
    if (HeaderPromisesMore(d.file)) return Fail("the file is truncated: it ends before the sound its header announces");
    if (d.info.frames != SF_COUNT_MAX) fileSeconds = double(d.info.frames) / d.info.samplerate;
    d.interleaved.resize(std::size_t(kBlockFrames * d.info.channels));
    d.mono.resize(std::size_t(kBlockFrames));
    if (d.info.samplerate == sSampleRate) return true;
    soxr_error_t error = nullptr;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    d.resampler = soxr_create(d.info.samplerate, sSampleRate, 1, &error, nullptr, &quality, nullptr);
    if (error) return Fail(QString("its rate of %1 Hz cannot be converted (%2)").arg(d.info.samplerate).arg(error));
    d.resampled.resize(std::size_t(kResampledFrames));
    return true;
}

// Decodes the next block into the ready samples; false when nothing is left
// or the file turned out bad.
bool SoundFileStream::Refill() {
    Decoder& d = *decoder;
    d.ready.clear();
    d.readyFrom = 0;
    while (d.ready.empty() && !d.flushed) {
        if (!d.fileEnded) {
            const sf_count_t count = d.NextMonoBlock();
            if (count > 0) {
                if (!d.Convert(std::size_t(count))) return Fail("its sample rate could not be converted");
                continue;
            }
            d.fileEnded = true;
            if (sf_error(d.file) != SF_ERR_NO_ERROR)
                return Fail(QString("the file is damaged or truncated: reading stopped partway (%1)")
                                .arg(sf_strerror(d.file)));
            if (FrameCountIsExact(d.info) && d.framesRead < d.info.frames)
                return Fail("the file is truncated: it ends before the sound its header announces");
        }
        if (!d.Flush()) return Fail("its sample rate could not be converted");
        d.flushed = true;
    }
    return !d.ready.empty();
}

int64_t SoundFileStream::Next(int16_t* destination, int64_t capacity) {
    if (!decoder || capacity <= 0) return 0;
    if (decoder->readyFrom == decoder->ready.size() && !Refill()) return 0;
    Decoder& d = *decoder;
    const int64_t n = std::min<int64_t>(capacity, int64_t(d.ready.size() - d.readyFrom));
    std::copy_n(d.ready.begin() + std::ptrdiff_t(d.readyFrom), n, destination);
    d.readyFrom += std::size_t(n);
    numSamples += n;
    return n;
}

int64_t SoundFileStream::Fill(int16_t* destination, int64_t count) {
    int64_t filled = 0;
    while (filled < count) {
        const int64_t n = Next(destination + filled, count - filled);
        if (n == 0) break;
        filled += n;
    }
    return filled;
}

void SoundFileStream::Skip(int64_t count) {
    std::vector<int16_t> passed(std::size_t(std::clamp<int64_t>(count, 0, kBlockFrames)));
    for (int64_t left = count; left > 0;) {
        const int64_t n = Next(passed.data(), std::min(left, int64_t(passed.size())));
        if (n == 0) break;
        left -= n;
    }
}

double SoundFileStream::Fraction() const {
    if (!decoder) return -1.0;
    const SF_INFO& info = decoder->info;
    if (info.frames == SF_COUNT_MAX || info.frames <= 0) return -1.0;
    return std::min(1.0, double(decoder->framesRead) / double(info.frames));
}
