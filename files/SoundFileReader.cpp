#include "SoundFileReader.h"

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
// small beside the take.
constexpr sf_count_t kBlockFrames = 16384;
// The converted samples are taken from the resampler this many at a time: a
// block of 11025 Hz sound at once, and lower rates in a few turns. A block
// sized by the rate alone would take gigabytes at a rate of 1 Hz, which a
// damaged header may give.
constexpr sf_count_t kResampledFrames = 4 * kBlockFrames + 64;

// Rounded to the nearest step, halves away from zero, and clipped. Float
// samples run from -1 to just under 1, as libsndfile reads them. A float file
// may hold values that are no number (a damaged file, or infinities of
// opposite sign mixed); they are silence.
inline int16_t ToSample16(float x) {
    if (std::isnan(x)) return 0;
    const double scaled = std::clamp(double(x) * 32768.0, -32768.0, 32767.0);
    return int16_t(scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5);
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

// One read: the open file, the resampler and the blocks between them.
class SoundFileReader::Session {
public:
    Session(SoundFileReader& reader, int16_t* destination, int64_t capacity)
        : reader(reader), destination(destination), capacity(capacity) {}
    ~Session() {
        if (resampler) soxr_delete(resampler);
        if (file) sf_close(file);
    }

    bool Open(const QString& path);
    Outcome ReadAll(const Progress& progress);

private:
    bool Fail(const QString& why) {
        reader.failure = why;
        return false;
    }
    const float* NextMonoBlock(sf_count_t* count);
    bool Convert(const float* mono, std::size_t count);
    bool Flush();
    bool Emit(const float* samples, std::size_t count);
    double Fraction() const;

    SoundFileReader& reader;
    int16_t* destination;
    int64_t capacity;
    SNDFILE* file = nullptr;
    SF_INFO info{};
    soxr_t resampler = nullptr;
    std::vector<float> interleaved, mono, resampled;
    sf_count_t framesRead = 0;
};

// The file is opened here first, so a missing, unreadable or empty file and a
// folder each get their own reason instead of libsndfile's general one.
bool SoundFileReader::Session::Open(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(QString("it cannot be read: %1").arg(std::strerror(errno)));
    struct stat status {};
    fstat(fd, &status);
    if (S_ISDIR(status.st_mode) || status.st_size == 0) {
        ::close(fd);
        return Fail(S_ISDIR(status.st_mode) ? "it is a folder, not a file" : "the file is empty");
    }
    file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) return Fail(QString("it is not a sound file that can be read (%1)").arg(sf_strerror(nullptr)));
    if (info.channels <= 0) return Fail("the file has no channels");
    if (HeaderPromisesMore(file)) return Fail("the file is truncated: it ends before the sound its header announces");
    if (info.frames != SF_COUNT_MAX) reader.fileSeconds = double(info.frames) / info.samplerate;
    interleaved.resize(std::size_t(kBlockFrames * info.channels));
    mono.resize(std::size_t(kBlockFrames));
    if (info.samplerate == sSampleRate) return true;
    soxr_error_t error = nullptr;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    resampler = soxr_create(info.samplerate, sSampleRate, 1, &error, nullptr, &quality, nullptr);
    if (error) return Fail(QString("its rate of %1 Hz cannot be converted (%2)").arg(info.samplerate).arg(error));
    resampled.resize(std::size_t(kResampledFrames));
    return true;
}

SoundFileReader::Outcome SoundFileReader::Session::ReadAll(const Progress& progress) {
    sf_count_t count = 0;
    while (const float* block = NextMonoBlock(&count)) {
        if (!Convert(block, std::size_t(count))) return reader.cutShort ? kRead : kFailed;
        if (progress && !progress(Fraction())) return kCancelled;
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        Fail(QString("the file is damaged or truncated: reading stopped partway (%1)").arg(sf_strerror(file)));
        return kFailed;
    }
    if (FrameCountIsExact(info) && framesRead < info.frames) {
        Fail("the file is truncated: it ends before the sound its header announces");
        return kFailed;
    }
    if (!Flush()) return reader.cutShort ? kRead : kFailed;
    return kRead;
}

// The next block averaged to one channel, or null at the end of the file.
const float* SoundFileReader::Session::NextMonoBlock(sf_count_t* count) {
    *count = sf_readf_float(file, interleaved.data(), kBlockFrames);
    if (*count <= 0) return nullptr;
    framesRead += *count;
    const int channels = info.channels;
    if (channels == 1) return interleaved.data();
    const float scale = 1.0f / float(channels);
    for (sf_count_t i = 0; i < *count; ++i) {
        const float* frame = interleaved.data() + i * channels;
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c) sum += frame[c];
        mono[std::size_t(i)] = sum * scale;
    }
    return mono.data();
}

bool SoundFileReader::Session::Convert(const float* samples, std::size_t count) {
    if (!resampler) return Emit(samples, count);
    std::size_t used = 0;
    while (used < count) {
        std::size_t taken = 0, made = 0;
        if (soxr_process(resampler, samples + used, count - used, &taken, resampled.data(), resampled.size(), &made)) {
            return Fail("its sample rate could not be converted");
        }
        used += taken;
        if (!Emit(resampled.data(), made)) return false;
    }
    return true;
}

// The resampler holds the last few samples back until told the input ended.
bool SoundFileReader::Session::Flush() {
    if (!resampler) return true;
    for (std::size_t made = 1; made > 0;) {
        if (soxr_process(resampler, nullptr, 0, nullptr, resampled.data(), resampled.size(), &made)) {
            return Fail("its sample rate could not be converted");
        }
        if (!Emit(resampled.data(), made)) return false;
    }
    return true;
}

// False once the destination is full and more was to come.
bool SoundFileReader::Session::Emit(const float* samples, std::size_t count) {
    const int64_t room = capacity - reader.numSamples;
    const int64_t n = std::min<int64_t>(room, int64_t(count));
    int16_t* out = destination + reader.numSamples;
    for (int64_t i = 0; i < n; ++i) out[i] = ToSample16(samples[i]);
    reader.numSamples += n;
    reader.cutShort = int64_t(count) > room;
    return !reader.cutShort;
}

// By frames when the file gives its length, else by how full the destination is.
double SoundFileReader::Session::Fraction() const {
    if (info.frames != SF_COUNT_MAX && info.frames > 0) return std::min(1.0, double(framesRead) / double(info.frames));
    return double(reader.numSamples) / double(std::max<int64_t>(capacity, 1));
}

SoundFileReader::Outcome SoundFileReader::Read(const QString& path, int16_t* destination, int64_t capacity,
                                               const Progress& progress) {
    failure.clear();
    numSamples = 0;
    fileSeconds = -1.0;
    cutShort = false;
    Session session(*this, destination, capacity);
    if (!session.Open(path)) return kFailed;
    const Outcome outcome = session.ReadAll(progress);
    if (outcome != kRead || numSamples > 0) return outcome;
    failure = "the file holds no sound";
    return kFailed;
}
