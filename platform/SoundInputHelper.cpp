#include "SoundInputHelper.h"

#include "DropoutDetector.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Seconds of sound Qt is asked to hold for the input.
constexpr int kDeviceBufferSeconds = 3;
// How often the input is emptied, and the sound passed on: once per chunk the
// application takes (882 samples), so that neither process wakes up more
// often than the picture can use. The sound server's queues hold far more
// than arrives in this time.
constexpr int kDrainMilliseconds = 20;
// Sound kept while the application does not read it: the longest take and a
// minute more, so a take is never cut short by a busy application.
constexpr qint64 kBacklogBytes = 33LL * 60 * 44100 * 2;

void Say(const QString& reason) {
    std::fprintf(stderr, "%s%s\n", kHelperReasonPrefix, qPrintable(reason));
    std::fflush(stderr);
}

QAudioDevice FindInput(const QByteArray& deviceId) {
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        if (!deviceId.isEmpty() && device.id() == deviceId) return device;
    }
    return QMediaDevices::defaultAudioInput();
}

class Helper : public QObject {
public:
    Helper(const QByteArray& deviceId, double level) : deviceId(deviceId), level(level) {}

    // Returns 0 when started, or the exit status after saying why not.
    int Start() {
        QAudioFormat format;
        format.setSampleRate(44100);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        device = FindInput(deviceId);
        if (device.isNull()) return Refuse("no sound input device is available");
        if (!device.isFormatSupported(format)) {
            return Refuse("the sound input \"" + device.description() + "\" cannot record 44100 Hz mono 16-bit");
        }
        source = new QAudioSource(device, format, this);
        source->setBufferSize(qsizetype(format.bytesForDuration(kDeviceBufferSeconds * 1000000LL)));
        source->setVolume(level);
        io = source->start();
        if (!io || source->error() != QAudio::NoError) {
            return Refuse("the sound input \"" + device.description() + "\" did not start");
        }
        fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
        output = new QSocketNotifier(STDOUT_FILENO, QSocketNotifier::Write, this);
        output->setEnabled(false);
        connect(output, &QSocketNotifier::activated, this, &Helper::Flush);
        Send("OK\n", 3);
        connect(source, &QAudioSource::stateChanged, this, &Helper::Watch);
        connect(&drainTimer, &QTimer::timeout, this, &Helper::Drain);
        drainTimer.start(kDrainMilliseconds);
        clock.start();
        commands = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(commands, &QSocketNotifier::activated, this, &Helper::ReadCommands);
        return 0;
    }

private:
    int Refuse(const QString& reason) {
        Say(reason);
        return kHelperDidNotStart;
    }

    // Qt deletes the input's device when the stream fails, hence the guarded
    // pointer. Each read is stamped before and after: the first read after a
    // stall may wait while the sound library takes in the server's backlog,
    // and a read the stall held up ends when the helper goes on.
    void Drain() {
        char block[1 << 16];
        qint64 n = 0;
        double from = Now();
        bool found = false;
        while (io && (n = io->read(block, sizeof block)) > 0) {
            const double to = Now();
            Send(block, n);
            Detect(from, to, n);
            found = true;
            from = Now();
        }
        if (!found) Detect(from, Now(), 0);  // when sound was not there counts too
        Watch();
    }

    double Now() const { return double(clock.nsecsElapsed()) / 1e9; }

    void Detect(double from, double to, qint64 arrivedBytes) {
        if (const auto dropout = detector.Arrived(from, to, arrivedBytes / 2)) {
            std::fprintf(stderr, "%s%lld %lld\n", kHelperDropoutPrefix, static_cast<long long>(dropout->position),
                         static_cast<long long>(dropout->length));
            std::fflush(stderr);
        }
    }

    // Sound is queued here and written as fast as the application reads it,
    // so the sound server's own queues never wait on a busy application.
    void Send(const char* data, qint64 length) {
        const qint64 kept = std::min(length, std::max<qint64>(kBacklogBytes - queued, 0));
        if (kept > 0) {
            queue.emplace_back(data, kept);
            queued += kept;
        }
        lost += length - kept;
        Flush();
    }

    void Flush() {
        while (!queue.empty()) {
            QByteArray& front = queue.front();
            const ssize_t n = ::write(STDOUT_FILENO, front.constData() + sent, std::size_t(front.size() - sent));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n <= 0) {
                Finish(0, {}, false);  // the application has gone
                return;
            }
            sent += n;
            if (sent < front.size()) continue;
            queued -= front.size();
            queue.pop_front();
            sent = 0;
        }
        output->setEnabled(!queue.empty());
    }

    void Watch() {
        const QAudio::Error error = source->error();
        const bool broken = !io || error == QAudio::FatalError || error == QAudio::IOError ||
                            source->state() == QAudio::StoppedState;
        if (!broken) return;
        Finish(kHelperInputBrokeDown,
               io ? "the sound input \"" + device.description() + "\" reported an error"
                  : "the sound input \"" + device.description() + "\" lost its sound server",
               true);
    }

    // Ends the helper once. After a breakdown everything that arrived before
    // it is written first; after a stop the application wants no more.
    void Finish(int status, const QString& reason, bool flush) {
        if (ending) return;
        ending = true;
        drainTimer.stop();
        if (flush) {
            fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) & ~O_NONBLOCK);
            Flush();
        }
        if (lost > 0) std::fprintf(stderr, "%s%lld\n", kHelperLostPrefix, static_cast<long long>(lost));
        if (!reason.isEmpty()) Say(reason);
        QCoreApplication::exit(status);
    }

    void ReadCommands() {
        char command[64];
        const ssize_t n = ::read(STDIN_FILENO, command, sizeof command);
        if (n < 0 && errno == EINTR) return;
        if (n <= 0) {
            commands->setEnabled(false);
            Finish(0, {}, false);
            source->stop();
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (command[i] == 'p') source->suspend();
            if (command[i] == 'r') source->resume();
            // The time paused is no loss.
            detector.Restart();
        }
    }

    QByteArray deviceId;
    double level;
    QAudioDevice device;
    QAudioSource* source = nullptr;
    QPointer<QIODevice> io;
    QTimer drainTimer;
    QElapsedTimer clock;  // monotonic
    DropoutDetector detector{44100.0};
    QSocketNotifier* commands = nullptr;
    QSocketNotifier* output = nullptr;
    std::deque<QByteArray> queue;  // sound not yet written
    qint64 queued = 0;
    qsizetype sent = 0;  // bytes of the queue's front already written
    qint64 lost = 0;
    bool ending = false;
};

}  // namespace

QStringList SoundInputHelperArguments(const QByteArray& deviceId, double level) {
    return {kSoundInputHelperOption, QString::fromLatin1(deviceId.toHex()), QString::number(level, 'g', 17)};
}

bool IsSoundInputHelperCall(int argc, char** argv) {
    return argc >= 2 && std::strcmp(argv[1], kSoundInputHelperOption) == 0;
}

int RunSoundInputHelper(int argc, char** argv) {
    // A reader that has gone is seen as a failed write, not a signal; and an
    // interrupt or termination meant for the application is the application's
    // to act on: it ends the helper by closing its input.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4) {
        Say("the sound input helper takes a device and a level");
        return kHelperDidNotStart;
    }
    bool levelOk = false;
    const double level = arguments[3].toDouble(&levelOk);
    if (!levelOk || level < 0.0 || level > 1.0) {
        Say("the sound input helper's level must lie between 0 and 1");
        return kHelperDidNotStart;
    }
    Helper helper(QByteArray::fromHex(arguments[2].toLatin1()), level);
    if (const int refused = helper.Start(); refused != 0) return refused;
    return application.exec();
}
