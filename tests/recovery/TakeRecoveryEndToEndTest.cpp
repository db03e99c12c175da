// A take cut off by kill -9 in the middle, through the real sound path: this
// test program, started again as a child process, records from a private
// sound server (PulseAudio, or PipeWire with its pulse server) whose default
// input is a pipe fed with a signal in real time, and tells after every idle
// pass how many samples its buffer holds.
// After the kill a new start recovers the take: every sample the child had in
// its buffer is there, in order. A second instance started while the child
// records is not offered the child's take and does not touch it.
#include "AppHarness.h"
#include "ChildRole.h"
#include "FileBackedMemory.h"
#include "PacedFeeder.h"
#include "PrivateSoundServer.h"
#include "RamSoundBuffer.h"
#include "SoundInputDevice.h"
#include "SoundSourceInterface.h"
#include "TakeFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int Recorded(AppHarness& harness) { return harness.App().GetRamSoundBuffer()->GetBufferNumRecordedShorts(); }

// The child: records through the real input until it is killed, and prints
// the samples in its buffer after every pass that changed them.
int RecordUntilKilled() {
    AppHarness harness([] { return CreateSystemSoundInputDevice(); });
    harness.Command('rec+');
    if (!harness.App().GetSoundSourceInterface()->GetIsRecording()) return 1;
    std::printf("recording\n");
    std::fflush(stdout);
    int told = 0;
    harness.RunInRealTimeUntil(
        [&] {
            if (Recorded(harness) != told) {
                told = Recorded(harness);
                std::printf("%d\n", told);
                std::fflush(stdout);
            }
            return false;
        },
        60.0);
    return 0;
}

const ChildRole kRecordUntilKilled("RecordUntilKilled", RecordUntilKilled);

// One server per test, of the kind the row names. The child inherits the
// server's runtime folder from the environment Start set.
class TakeSurvivesAKill : public ::testing::TestWithParam<SoundServerKind> {
protected:
    void SetUp() override {
        SoundServer::Start(GetParam());
        ASSERT_GT(SoundServer::pid, 0) << "the private sound server did not start";
        QDir(UserStateFolder() + "/TarvolinLive").removeRecursively();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildRoleVariable, "RecordUntilKilled");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForStarted());
    }
    void TearDown() override {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
        SoundServer::Stop();
    }

    // The child's next line; empty when none came in time.
    QByteArray NextLine(int timeoutMs = 10000) {
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(timeoutMs)) return {};
        }
        return child.readLine().trimmed();
    }

    // Reads what the child tells until its buffer holds atLeast samples.
    bool WaitUntilRecorded(long atLeast) {
        while (told < atLeast) {
            const QByteArray line = NextLine();
            if (line.isEmpty()) return false;
            told = line.toLong();
        }
        return true;
    }

    QProcess child;
    long told = 0;  // the most samples the child said its buffer held
};

// PipeWire's pipe source sends silence while nothing is fed, so a take there
// begins with silence; PulseAudio's sends nothing until the signal comes.
long LeadingSilence(const int16_t* samples, long count) {
    long i = 0;
    while (i < count && samples[i] == 0) ++i;
    return i;
}

TEST_P(TakeSurvivesAKill, EverySampleInTheBufferBeforeTheKillIsRecovered) {
    ASSERT_EQ(NextLine(20000), "recording") << "the child did not start recording";
    PacedFeeder feeder(10.0);
    ASSERT_TRUE(WaitUntilRecorded(44100 * 2)) << "the child recorded only " << told << " samples";
    {
        AppHarness second;
        EXPECT_TRUE(second.RecoveryQuestions().empty()) << "offered the take of an instance that runs";
        second.Command('rec+');
        second.RecordInChunks(std::vector<int16_t>(44100, 1234), 882);
        second.Command('rec-');
    }
    ASSERT_TRUE(WaitUntilRecorded(told + 44100)) << "the child stopped recording at " << told;

    kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    // Only whole lines were told; a line cut by the kill tells nothing.
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) told = std::max(told, lines[i].toLong());

    AppHarness next(RecoveryAnswer::kRecover);
    ASSERT_EQ(next.RecoveryQuestions().size(), 1u);
    const RamSoundBuffer& buffer = *next.App().GetRamSoundBuffer();
    const int recovered = buffer.GetBufferNumRecordedShorts();
    ASSERT_GE(recovered, told);
    const int16_t* samples = buffer.GetStart();
    const long lead = LeadingSilence(samples, recovered);
    if (!SoundServer::PacesItsPipe()) {
        ASSERT_EQ(lead, 0) << "the recovered take begins with silence";
    }
    ASSERT_GE(recovered - lead, 44100) << "the recovered take holds only " << recovered - lead << " samples of the signal";
    const long first = PlaceInSignal(samples + lead);
    ASSERT_GE(first, 0) << "the recovered take does not go on with the signal after its silence";
    for (int i = lead; i < recovered; ++i) {
        ASSERT_EQ(samples[i], PlaceSignalAt(first + i - lead)) << "sample " << i << " of " << recovered;
    }
    std::printf("told %ld, recovered %d: %ld of silence, then the signal from its place %ld\n", told, recovered, lead,
                first);
}

INSTANTIATE_TEST_SUITE_P(Servers, TakeSurvivesAKill, kEverySoundServer, SoundServerName);

}  // namespace
