#include "SoundOutputDevice.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace {

std::function<std::unique_ptr<SoundOutputDevice>()> gFactory;

constexpr int kSampleRate = 44100;
// A quarter of a second in the sink: enough that a busy main thread does not
// starve it, little enough that stopping is heard at once.
constexpr qsizetype kSinkBufferBytes = kSampleRate / 4 * 2;

// The system's sound output: a QAudioSink that pulls the samples straight from
// the caller's memory, without a copy.
class QtSoundOutputDevice : public SoundOutputDevice {
public:
    ~QtSoundOutputDevice() override { Stop(); }

    OSStatus Start(const int16_t* samples, int64_t count) override {
        Stop();
        QAudioFormat format;
        format.setSampleRate(kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        const QAudioDevice device = Device();
        if (device.isNull()) return Fail(kSoundOutputOpenErr, "no sound output device is available");
        if (!device.isFormatSupported(format)) {
            return Fail(kSoundOutputOpenErr,
                        "the sound output \"" + device.description() + "\" cannot play 44100 Hz mono 16-bit");
        }
        durationMicroseconds = count * 1000000 / kSampleRate;
        source.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(samples), qsizetype(count) * 2));
        source.open(QIODevice::ReadOnly);
        sink = std::make_unique<QAudioSink>(device, format);
        sink->setBufferSize(kSinkBufferBytes);
        sink->start(&source);
        if (sink->error() != QAudio::NoError || sink->state() == QAudio::StoppedState) {
            const QString reason = "the sound output \"" + device.description() + "\" did not start";
            Stop();
            return Fail(kSoundOutputStartErr, reason);
        }
        return noErr;
    }

    void Stop() override {
        if (sink) sink->stop();
        sink.reset();
        source.close();
        source.setData(QByteArray());
    }

    int64_t ProcessedMicroseconds() const override { return sink ? sink->processedUSecs() : 0; }

    // The end is judged by the processed time, so the last of the sound is
    // heard before the sink is stopped; a sink that stopped by itself broke down.
    bool HasFinished() const override {
        if (!sink) return true;
        return ProcessedMicroseconds() >= durationMicroseconds || sink->state() == QAudio::StoppedState;
    }

    bool HasFailed() const override { return sink && sink->state() == QAudio::StoppedState; }

    QString LastError() const override {
        if (HasFailed()) return "the sound output stopped unexpectedly";
        return lastError;
    }
    void SelectOutput(const QByteArray& deviceId) override { selected = deviceId; }
    QByteArray SelectedOutput() const override { return selected; }

private:
    QAudioDevice Device() const {
        for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
            if (!selected.isEmpty() && device.id() == selected) return device;
        }
        return QMediaDevices::defaultAudioOutput();
    }

    OSStatus Fail(OSStatus status, const QString& reason) {
        lastError = reason;
        return status;
    }

    std::unique_ptr<QAudioSink> sink;
    QBuffer source;
    int64_t durationMicroseconds = 0;
    QString lastError;
    QByteArray selected;
};

}  // namespace

std::unique_ptr<SoundOutputDevice> CreateSoundOutputDevice() {
    if (gFactory) return gFactory();
    return CreateSystemSoundOutputDevice();
}

std::unique_ptr<SoundOutputDevice> CreateSystemSoundOutputDevice() { return std::make_unique<QtSoundOutputDevice>(); }

void SetSoundOutputDeviceFactory(std::function<std::unique_ptr<SoundOutputDevice>()> factory) {
    gFactory = std::move(factory);
}
