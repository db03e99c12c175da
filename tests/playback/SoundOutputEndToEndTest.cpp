// Plays through the real sound path: Qt Multimedia's output into a private
// PulseAudio server's null sink, whose monitor a recorder started by the test
// takes down. What it heard must hold the played samples bit for bit.
#include "AppHarness.h"
#include "PlayCursor.h"
#include "PrivateSoundServer.h"
#include "Signals.h"
#include "SoundPlayer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChunk = 882;

class RealSoundOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SoundServer::Start(); }
    static void TearDownTestSuite() { SoundServer::Stop(); }

    void SetUp() override {
        ASSERT_GT(SoundServer::pid, 0) << "the private sound server did not start";
        harness = std::make_unique<AppHarness>(
            [script = input] { return std::make_unique<ScriptedSoundInput>(script); },
            [] { return CreateSystemSoundOutputDevice(); });
    }

    void TearDown() override {
        if (recorder.state() != QProcess::NotRunning) {
            recorder.kill();
            recorder.waitForFinished();
        }
    }

    void Record(const std::vector<int16_t>& take) {
        harness->Command('rec+');
        input->QueueSamples(take, kChunk);
        harness->RecordQueuedSound();
        harness->Command('rec-');
    }

    // Takes down the null sink's monitor, as 44100 Hz mono 16-bit, once it
    // is running; false when it did not start within a few seconds.
    bool StartRecorder() {
        recorder.setStandardOutputFile(heard.fileName());
        recorder.start("parec", {"--device=testsink.monitor", "--format=s16le", "--rate=44100", "--channels=1",
                                 "--raw", "--latency-msec=10"});
        if (!recorder.waitForStarted(5000)) return false;
        return harness->RunInRealTimeUntil([this] { return QFileInfo(heard.fileName()).size() > 0; }, 5.0);
    }

    std::vector<int16_t> StopRecorder() {
        recorder.terminate();
        recorder.waitForFinished(5000);
        QFile file(heard.fileName());
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        std::vector<int16_t> samples(std::size_t(bytes.size()) / 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return samples;
    }

    std::shared_ptr<SoundInputScript> input = std::make_shared<SoundInputScript>();
    std::unique_ptr<AppHarness> harness;
    QProcess recorder;
    QTemporaryFile heard;
};

// Where the first samples of expected are in heard, or -1.
long Find(const std::vector<int16_t>& heard, const std::vector<int16_t>& expected) {
    for (std::size_t i = 0; i + 16 <= heard.size(); ++i) {
        if (std::equal(expected.begin(), expected.begin() + 16, heard.begin() + long(i))) return long(i);
    }
    return -1;
}

// The take fits in the window, so the window plays all of it.
TEST_F(RealSoundOutput, PlaysTheWindowBitForBitAndStopsAtItsEnd) {
    const std::vector<int16_t> take = SweepWithNoise(100 * kChunk);
    Record(take);
    ASSERT_TRUE(heard.open());
    ASSERT_TRUE(StartRecorder()) << "parec did not record the null sink's monitor";
    SoundPlayer& player = *harness->App().GetSoundPlayer();
    int64_t first = 0, count = 0;
    ASSERT_TRUE(player.CalculatePlayRange(&first, &count));
    ASSERT_EQ(count, int64_t(take.size()));

    harness->Key(' ');
    ASSERT_TRUE(player.GetIsPlaying()) << "the output did not start";
    PlayCursor& cursor = *harness->App().GetPlayCursor();
    bool cursorShown = false;
    EXPECT_TRUE(harness->RunInRealTimeUntil(
        [&] {
            cursorShown = cursorShown || cursor.IsShown();
            return !player.GetIsPlaying();
        },
        10.0))
        << "the playing did not end";
    EXPECT_TRUE(cursorShown);
    EXPECT_FALSE(cursor.IsShown());
    EXPECT_EQ(harness->Beeps(), 0);
    harness->RunInRealTimeUntil([] { return false; }, 0.3);  // the last of the sound reaches the monitor
    const std::vector<int16_t> heardSamples = StopRecorder();

    const long start = Find(heardSamples, take);
    ASSERT_GE(start, 0) << "the played samples are not in the " << heardSamples.size() << " heard";
    ASSERT_LE(start + long(take.size()), long(heardSamples.size())) << "the end of the sound was not heard";
    for (std::size_t i = 0; i < take.size(); ++i) {
        ASSERT_EQ(heardSamples[std::size_t(start) + i], take[i]) << "sample " << i << " of " << take.size();
    }
}

}  // namespace
