/*
 * Encodes mono 16-bit samples as WAV or FLAC by letting libsndfile drive a QIODevice. A write
 * opens a session bound to the device, feeds it blocks of picked samples and closes the file,
 * while libsndfile calls back into the session to move and transfer bytes. The session must
 * outlive the open file, because its address is the callbacks' user pointer. Success needs full
 * counts from the block writes, a close without error and no recorded device failure.
 */
#include "SoundFileWriter.h"

#include <QIODevice>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int SoundFileFormat(SoundFileWriter::Format format) {
    return (format == SoundFileWriter::kFLAC ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
}

}  // namespace

// libsndfile reaches the device through these callbacks; both WAV and FLAC
// seek back at the end to complete their headers. The first failed write
// keeps the device's reason, since libsndfile reports only a short count.
class SoundFileWriter::Session {
public:
    explicit Session(QIODevice& d) : device(d) {}

    SNDFILE* Open(int format, int sampleRate) {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 1;
        info.format = format;
        return sf_open_virtual(&io, SFM_WRITE, &info, this);
    }
    QString GetDeviceFailure() const { return deviceFailure; }

private:
    static Session& Of(void* user) { return *static_cast<Session*>(user); }
    static sf_count_t Length(void* user) { return Of(user).device.size(); }
    static sf_count_t Tell(void* user) { return Of(user).device.pos(); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        QIODevice& device = Of(user).device;
        // With 100 bytes in the device, SEEK_END and an offset of -4 lead to position 96.
        const qint64 base = whence == SEEK_CUR ? device.pos() : whence == SEEK_END ? device.size() : 0;
        return device.seek(base + offset) ? device.pos() : -1;
    }
    static sf_count_t Read(void* to, sf_count_t count, void* user) {
        return std::max<qint64>(Of(user).device.read(static_cast<char*>(to), count), 0);
    }
    static sf_count_t Write(const void* from, sf_count_t count, void* user) {
        Session& session = Of(user);
        const auto* next = static_cast<const char*>(from);
        sf_count_t done = 0;
        // A device may take fewer bytes than offered, so the rest is offered again; a result of 0
        // or less ends the loop, which would otherwise spin.
        while (done < count) {
            const qint64 written = session.device.write(next + done, count - done);
            if (written <= 0) {
                if (session.deviceFailure.isEmpty()) session.deviceFailure = session.device.errorString();
                break;
            }
            done += written;
        }
        return done;
    }

    QIODevice& device;
    QString deviceFailure;
    // The order must match the fields of SF_VIRTUAL_IO: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
};

bool SoundFileWriter::Write(QIODevice& device, Format format, int sampleRate, const char* data, int32_t numFrames,
                            int step) {
    Session session(device);
    SNDFILE* file = session.Open(SoundFileFormat(format), sampleRate);
    if (!file) {
        failure = session.GetDeviceFailure().isEmpty() ? QString(sf_strerror(nullptr)) : session.GetDeviceFailure();
        return false;
    }
    // Copied a block at a time, taking every step-th sample: a copy of a
    // full take would need 169 MB.
    constexpr int32_t kBlockFrames = 65536;
    std::vector<short> block(std::size_t(std::min(kBlockFrames, std::max(numFrames, 1))));
    bool written = true;
    for (int32_t first = 0; written && first < numFrames; first += kBlockFrames) {
        const int32_t count = std::min(kBlockFrames, numFrames - first);
        for (int32_t i = 0; i < count; ++i) {
            // Widened before multiplying, so large takes don't overflow 32 bits: frame 65536 at
            // step 2 starts at byte 262144.
            std::memcpy(&block[std::size_t(i)], data + 2 * std::size_t(first + i) * std::size_t(step), 2);
        }
        written = sf_write_short(file, block.data(), count) == count;
    }
    // Fetched before the close, which frees the handle.
    QString soundFileError = sf_strerror(file);
    // Closed even after a failed write, to release the handle; completing the header here can
    // itself fail.
    const int closeError = sf_close(file);
    if (written && closeError == 0 && session.GetDeviceFailure().isEmpty()) return true;
    if (written) soundFileError = sf_error_number(closeError);
    failure = session.GetDeviceFailure().isEmpty() ? soundFileError : session.GetDeviceFailure();
    return false;
}
