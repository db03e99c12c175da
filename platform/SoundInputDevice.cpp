#include "SoundInputDevice.h"

#include "SoundInputHelper.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

std::function<std::unique_ptr<SoundInputDevice>()> gFactory;

// Milliseconds the helper has to start or to stop before it is given up.
constexpr int kHelperWaitMilliseconds = 10000;

// The system's sound input, read by a helper process for each take (see
// SoundInputHelper.h). The helper's output is read on the event loop into the
// process's buffer and handed over in whole chunks when polled.
class QtSoundInputDevice : public SoundInputDevice {
public:
    ~QtSoundInputDevice() override { Stop(); }

    // Only tells whether an input is there now; each start looks again.
    OSStatus Open(int sampleRate, int channels, int bitsPerSample) override {
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        format.setSampleFormat(bitsPerSample == 16 ? QAudioFormat::Int16 : QAudioFormat::Unknown);
        const QAudioDevice device = Device();
        if (device.isNull()) return Fail(kSoundInputOpenErr, "no sound input device is available");
        if (!device.isFormatSupported(format)) {
            return Fail(kSoundInputOpenErr,
                        "the sound input \"" + device.description() + "\" cannot record 44100 Hz mono 16-bit");
        }
        return noErr;
    }

    OSStatus Start() override {
        Stop();
        pending.clear();
        pendingStart = 0;
        failed = false;
        lost = 0;
        dropouts.clear();
        errorText.clear();
        failureReason.clear();
        helper = std::make_unique<QProcess>();
        helper->setProgram(QCoreApplication::applicationFilePath());
        helper->setArguments(SoundInputHelperArguments(selected, level));
        helper->start();
        if (!helper->waitForStarted(kHelperWaitMilliseconds)) {
            const QString reason = "the sound input could not be opened: " + helper->errorString();
            helper.reset();
            return Fail(kSoundInputStartErr, reason);
        }
        QDeadlineTimer deadline(kHelperWaitMilliseconds);
        while (helper->bytesAvailable() < 3 && helper->state() == QProcess::Running && !deadline.hasExpired()) {
            helper->waitForReadyRead(int(deadline.remainingTime()));
        }
        if (helper->read(3) != "OK\n") {
            EndHelper();
            return Fail(kSoundInputStartErr, failureReason.isEmpty() ? "the sound input did not start" : failureReason);
        }
        QObject::connect(helper.get(), &QProcess::finished, [this] { NoteEnd(); });
        QObject::connect(helper.get(), &QProcess::readyReadStandardError, [this] { ReadWhy(); });
        return noErr;
    }

    OSStatus Stop() override {
        if (!helper) return noErr;
        EndHelper();
        return noErr;
    }

    void Pause() override {
        if (helper) helper->write("p");
    }

    void Resume() override {
        if (helper) helper->write("r");
    }

    // The helper hands sound over in pieces of its own size, so they are
    // gathered until a whole chunk is there.
    bool NextChunk(int maxBytes, const char** data, int* length, short* writeType) override {
        if (!helper) return false;
        if (Waiting() < std::size_t(maxBytes)) {
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(pendingStart));
            pendingStart = 0;
            const std::size_t have = pending.size();
            const qint64 more = helper->bytesAvailable();
            pending.resize(have + std::size_t(more));
            pending.resize(have + std::size_t(std::max<qint64>(helper->read(pending.data() + have, more), 0)));
            if (pending.size() < std::size_t(maxBytes)) return false;
        }
        *data = pending.data() + pendingStart;
        *length = maxBytes;
        *writeType = kSoundWriteAppend;
        pendingStart += std::size_t(maxBytes);
        return true;
    }

    double SecondsUntilChunk(int chunkBytes) const override {
        const double bytesPerSecond = 44100.0 * 2;
        if (!helper) return chunkBytes / bytesPerSecond;  // stopped: nothing can come sooner
        const qint64 have = qint64(Waiting()) + helper->bytesAvailable();
        return double(std::max<qint64>(chunkBytes - have, 0)) / bytesPerSecond;
    }

    // Set once the helper has ended on its own; all it wrote before is
    // already in the process's buffer by then.
    bool HasFailed() const override { return helper && failed; }

    QString LastError() const override { return HasFailed() ? failureReason : lastError; }
    qint64 LostBytes() const override { return lost; }
    const std::vector<SoundInputDropout>& Dropouts() const override { return dropouts; }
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

    std::size_t Waiting() const { return pending.size() - pendingStart; }

    // The helper ended by itself: the input broke down, or the helper did.
    void NoteEnd() {
        ReadWhy();
        if (failureReason.isEmpty() || helper->exitStatus() == QProcess::CrashExit) {
            failureReason = "the sound input stopped unexpectedly";
        }
        failed = true;
    }

    // Asks the helper to end, and waits until it has. Sound it still sends
    // is not wanted.
    void EndHelper() {
        QObject::disconnect(helper.get(), nullptr, nullptr, nullptr);
        helper->closeWriteChannel();
        if (!helper->waitForFinished(kHelperWaitMilliseconds)) {
            helper->kill();
            helper->waitForFinished(kHelperWaitMilliseconds);
        }
        ReadWhy();
        helper.reset();
    }

    // The helper's standard error, read as it comes: the bytes it had no room
    // for, the input it found lost, why it ended or did not start, and the
    // sound library's own messages, which are passed on. A line not yet
    // ended waits for the rest.
    void ReadWhy() {
        errorText += helper->readAllStandardError();
        const qsizetype end = errorText.lastIndexOf('\n') + 1;
        const QList<QByteArray> lines = errorText.left(end).split('\n');
        errorText.remove(0, end);
        for (const QByteArray& line : lines) {
            if (line.startsWith(kHelperDropoutPrefix)) {
                const QList<QByteArray> figures = line.mid(qsizetype(qstrlen(kHelperDropoutPrefix))).split(' ');
                if (figures.size() == 2) dropouts.push_back({figures[0].toLongLong(), figures[1].toLongLong()});
            } else if (line.startsWith(kHelperLostPrefix)) {
                lost += line.mid(qsizetype(qstrlen(kHelperLostPrefix))).toLongLong();
            } else if (line.startsWith(kHelperReasonPrefix)) {
                failureReason = QString::fromUtf8(line.mid(qsizetype(qstrlen(kHelperReasonPrefix))));
            } else if (!line.isEmpty()) {
                std::fprintf(stderr, "%s\n", line.constData());
            }
        }
    }

    OSStatus Fail(OSStatus status, const QString& reason) {
        lastError = reason;
        return status;
    }

    std::unique_ptr<QProcess> helper;
    bool failed = false;
    QString failureReason;
    qint64 lost = 0;
    std::vector<SoundInputDropout> dropouts;
    QByteArray errorText;  // the start of a line of the helper's standard error
    std::vector<char> pending;     // sound read from the helper but not yet handed over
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
