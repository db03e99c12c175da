#include "SoundInputDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <algorithm>
#include <vector>

namespace {

std::function<std::unique_ptr<SoundInputDevice>()> gFactory;

// Seconds of sound the device holds while the main thread is busy.
constexpr int kDeviceBufferSeconds = 3;

// The system's sound input through Qt Multimedia, read in pull mode only when
// polled, so sound waits in the device buffer between polls.
class QtSoundInputDevice : public SoundInputDevice {
public:
    OSStatus Open(int sampleRate, int channels, int bitsPerSample) override {
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        format.setSampleFormat(bitsPerSample == 16 ? QAudioFormat::Int16 : QAudioFormat::Unknown);
        if (Device().isNull()) return Fail(kSoundInputOpenErr, "no sound input device is available");
        if (!Device().isFormatSupported(format)) {
            return Fail(kSoundInputOpenErr, "the sound input \"" + Device().description() +
                                                "\" cannot record 44100 Hz mono 16-bit");
        }
        return noErr;
    }

    OSStatus Start() override {
        const QAudioDevice device = Device();
        if (!device.isNull() && !device.isFormatSupported(format)) {
            return Fail(kSoundInputStartErr, "the sound input \"" + device.description() +
                                                 "\" cannot record 44100 Hz mono 16-bit");
        }
        if (device.isNull()) return Fail(kSoundInputStartErr, "no sound input device is available");
        if (!source || sourceDevice != device.id()) {
            io = nullptr;
            source = std::make_unique<QAudioSource>(device, format);
            sourceDevice = device.id();
        }
        source->setBufferSize(qsizetype(format.bytesForDuration(kDeviceBufferSeconds * 1000000LL)));
        source->setVolume(level);
        pending.clear();
        pendingStart = 0;
        io = source->start();
        if (!io || source->error() != QAudio::NoError) {
            io = nullptr;
            return Fail(kSoundInputStartErr, "the sound input \"" + device.description() + "\" did not start");
        }
        return noErr;
    }

    OSStatus Stop() override {
        if (!source) return noErr;
        source->stop();
        io = nullptr;
        if (source->error() != QAudio::NoError && source->error() != QAudio::UnderrunError) {
            return Fail(kSoundInputStopErr, "the sound input did not stop cleanly");
        }
        return noErr;
    }

    void Pause() override {
        if (source && io) source->suspend();
    }

    void Resume() override {
        if (source && io) source->resume();
    }

    // The sound server hands sound over in fragments of its own size, so
    // fragments are gathered until a whole chunk is there.
    bool NextChunk(int maxBytes, const char** data, int* length, short* writeType) override {
        if (!io) return false;
        if (pendingStart > 0) {
            pending.erase(pending.begin(), pending.begin() + pendingStart);
            pendingStart = 0;
        }
        while (int(pending.size()) < maxBytes) {
            const std::size_t have = pending.size();
            pending.resize(std::size_t(maxBytes));
            const qint64 n = io->read(pending.data() + have, qint64(maxBytes) - qint64(have));
            pending.resize(have + std::size_t(std::max<qint64>(n, 0)));
            if (n <= 0) return false;
        }
        *data = pending.data();
        *length = maxBytes;
        *writeType = kSoundWriteAppend;
        pendingStart = std::size_t(maxBytes);
        return true;
    }

    double SecondsUntilChunk(int chunkBytes) const override {
        if (!io) return double(chunkBytes) / format.bytesForDuration(1000000);  // stopped: nothing can come sooner
        const qint64 have = qint64(pending.size() - pendingStart) + source->bytesAvailable();
        return double(std::max<qint64>(chunkBytes - have, 0)) / format.bytesForDuration(1000000);
    }

    bool HasFailed() const override {
        return io && (source->error() == QAudio::FatalError || source->error() == QAudio::IOError ||
                      source->state() == QAudio::StoppedState);
    }

    QString LastError() const override {
        return HasFailed() ? "the sound input \"" + Device().description() + "\" reported an error" : lastError;
    }
    void SelectInput(const QByteArray& deviceId) override { selected = deviceId; }
    QByteArray SelectedInput() const override { return selected; }
    void SetInputLevel(double value) override { level = value; }
    double InputLevel() const override { return level; }

private:
    QAudioDevice Device() const {
        for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
            if (!selected.isEmpty() && device.id() == selected) return device;
        }
        return QMediaDevices::defaultAudioInput();
    }

    OSStatus Fail(OSStatus status, const QString& reason) {
        lastError = reason;
        return status;
    }

    QAudioFormat format;
    std::unique_ptr<QAudioSource> source;
    QByteArray sourceDevice;
    QIODevice* io = nullptr;
    std::vector<char> pending;  // sound read but not yet handed over
    std::size_t pendingStart = 0;  // bytes of pending already handed over
    QString lastError;
    QByteArray selected;
    double level = 1.0;
};

}  // namespace

std::unique_ptr<SoundInputDevice> CreateSoundInputDevice() {
    if (gFactory) return gFactory();
    return CreateSystemSoundInputDevice();
}

std::unique_ptr<SoundInputDevice> CreateSystemSoundInputDevice() { return std::make_unique<QtSoundInputDevice>(); }

void SetSoundInputDeviceFactory(std::function<std::unique_ptr<SoundInputDevice>()> factory) {
    gFactory = std::move(factory);
}
