// A stall of the whole recording program, longer than the sound server's
// queue of a stream, through the real sound path on each server: this test
// program, started again as a child process, records from a private server
// whose pipe source is fed in real time, and is stopped (SIGSTOP) for 55 s in
// the middle of the take. The server drops what no longer fits its queue,
// and the take must list that loss as one dropout, at its place and with its
// length.
#include "AppHarness.h"
#include "ChildRole.h"
#include "DropoutList.h"
#include "PacedFeeder.h"
#include "PrivateSoundServer.h"
#include "RamSoundBuffer.h"
#include "SoundInputDevice.h"
#include "SoundSourceInterface.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kFolderVariable[] = "TARVOLIN_TEST_STALL_FOLDER";

// The child: records until the parent leaves a file named "stop", then
// writes its take ("take", the raw samples) and its dropouts ("dropouts",
// one "position length" line each) into the folder.
int RecordUntilTold() {
    const QString folder = qEnvironmentVariable(kFolderVariable);
    AppHarness harness([] { return CreateSystemSoundInputDevice(); });
    harness.Command('rec+');
    if (!harness.App().GetSoundSourceInterface()->GetIsRecording()) return 1;
    std::printf("recording\n");
    std::fflush(stdout);
    harness.RunInRealTimeUntil([&] { return QFile::exists(folder + "/stop"); }, 600.0);
    harness.Command('rec-');
    const RamSoundBuffer& buffer = *harness.App().GetRamSoundBuffer();
    QFile take(folder + "/take");
    if (!take.open(QIODevice::WriteOnly)) return 1;
    take.write(reinterpret_cast<const char*>(buffer.GetStart()), qint64(buffer.GetBufferNumRecordedShorts()) * 2);
    QFile dropouts(folder + "/dropouts");
    if (!dropouts.open(QIODevice::WriteOnly)) return 1;
    for (const SoundInputDropout& dropout : harness.App().GetDropoutList()->GetDropouts()) {
        dropouts.write(QByteArray::number(qlonglong(dropout.position)) + " " +
                       QByteArray::number(qlonglong(dropout.length)) + "\n");
    }
    return 0;
}

const ChildRole kRecordUntilTold("RecordUntilTold", RecordUntilTold);

// Where the stretch of losses that lacks the most begins; a stretch keeps
// less than a tenth of a second of sound between its losses.
long PlaceOfTheWorstStretch(const std::vector<SignalLoss>& losses) {
    long start = 0, lacked = 0, worstStart = 0, worstLacked = 0;
    for (std::size_t i = 0; i < losses.size(); ++i) {
        if (i == 0 || losses[i].position - losses[i - 1].position >= 4410) {
            start = losses[i].position;
            lacked = 0;
        }
        lacked += losses[i].length;
        if (lacked > worstLacked) {
            worstStart = start;
            worstLacked = lacked;
        }
    }
    return worstStart;
}

class Stall : public ::testing::TestWithParam<SoundServerKind> {
protected:
    void SetUp() override {
        SoundServer::Start(GetParam());
        ASSERT_GT(SoundServer::pid, 0) << "the private sound server did not start";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildRoleVariable, "RecordUntilTold");
        environment.insert(kFolderVariable, folder.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForStarted());
    }
    void TearDown() override {
        if (child.state() != QProcess::NotRunning) {
            kill(pid_t(child.processId()), SIGCONT);
            child.kill();
            child.waitForFinished();
        }
        SoundServer::Stop();
    }

    QTemporaryDir folder;
    QProcess child;
};

// The server keeps about 47 s of a stream that is not read (4 MB, its
// longest queue); sound that comes while it is full is lost. Where the take
// lacks sound is held to a tenth of a second, how much it lacks to 50 ms.
// Built with the sanitizers the program runs several times slower, so there
// both are held to a quarter second.
#ifdef __SANITIZE_ADDRESS__
constexpr double kPlaceTolerance = 0.25 * 44100, kLengthTolerance = 0.25 * 44100;
#else
constexpr double kPlaceTolerance = 0.1 * 44100, kLengthTolerance = 0.05 * 44100;
#endif

TEST_P(Stall, ReportsAStallLongerThanTheServerQueueAtItsPlaceWithItsLength) {
    constexpr double kStallFrom = 2.0, kStallSeconds = 55.0, kSeconds = 62.0;
    ASSERT_TRUE(child.waitForReadyRead(20000));
    ASSERT_EQ(child.readLine().trimmed(), "recording") << "the child did not start recording";
    const pid_t recorder = pid_t(child.processId());
    {
        PacedFeeder feeder(kSeconds);
        const auto start = Clock::now();
        bool stopped = false, continued = false;
        while (!feeder.done) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (!stopped && seconds >= kStallFrom) stopped = kill(recorder, SIGSTOP) == 0;
            if (stopped && !continued && seconds >= kStallFrom + kStallSeconds) continued = kill(recorder, SIGCONT) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (stopped && !continued) kill(recorder, SIGCONT);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    QFile(folder.path() + "/stop").open(QIODevice::WriteOnly);
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0);

    QFile takeFile(folder.path() + "/take");
    ASSERT_TRUE(takeFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = takeFile.readAll();
    const auto* take = reinterpret_cast<const int16_t*>(bytes.constData());
    const long recorded = long(bytes.size() / 2);
    long lead = 0;
    while (lead < recorded && take[lead] == 0) ++lead;  // PipeWire's silence before the feed
    const long first = PlaceInSignal(take + lead);
    ASSERT_GE(first, 0);
    std::vector<SignalLoss> losses;
    std::string told = "losses in the take (place, length):";
    for (SignalLoss loss : LossesInTake(take + lead, recorded - lead, first)) {
        loss.position += lead;
        told += " " + std::to_string(loss.position) + "," + std::to_string(loss.length);
        if (loss.length > 0) losses.push_back(loss);
    }
    ASSERT_FALSE(losses.empty()) << "the take lost nothing";
    EXPECT_LT(losses.back().position - losses.front().position, 44100) << "the losses lie more than a second apart";
    long lacking = 0;
    for (const SignalLoss& loss : losses) lacking += loss.length;

    QFile dropoutFile(folder.path() + "/dropouts");
    ASSERT_TRUE(dropoutFile.open(QIODevice::ReadOnly));
    std::vector<SoundInputDropout> dropouts;
    for (const QByteArray& line : dropoutFile.readAll().split('\n')) {
        const QList<QByteArray> figures = line.split(' ');
        if (figures.size() == 2) dropouts.push_back({figures[0].toLongLong(), figures[1].toLongLong()});
    }
    for (const SoundInputDropout& dropout : dropouts) {
        told += "; dropout " + std::to_string(dropout.position) + "," + std::to_string(dropout.length);
    }
    std::printf("%s\n", told.c_str());
    ASSERT_EQ(dropouts.size(), 1u) << told;
    EXPECT_NEAR(double(dropouts[0].position), double(PlaceOfTheWorstStretch(losses)), kPlaceTolerance) << told;
    EXPECT_NEAR(double(dropouts[0].length), double(lacking), kLengthTolerance) << told;
}

INSTANTIATE_TEST_SUITE_P(Servers, Stall, kEverySoundServer, SoundServerName);

}  // namespace
