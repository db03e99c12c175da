// Plays through the real sound path, on each sound server a desktop runs: the
// system's sound output into a private PulseAudio's or PipeWire's null sink,
// whose monitor a recorder started by the test takes down. What it heard must
// hold the played samples bit for bit.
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
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;


double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Where the first samples of expected are in heard, or -1.
long Find(const std::vector<int16_t>& heard, const std::vector<int16_t>& expected) {
    for (std::size_t i = 0; i + 16 <= heard.size(); ++i) {
        if (std::equal(expected.begin(), expected.begin() + 16, heard.begin() + long(i))) return long(i);
    }
    return -1;
}

// One server per test, with the application recording from a scripted input
// and playing through the system's output.
class SoundOutputPath : public ::testing::Test {
protected:
    void Begin(SoundServerKind kind) {
        SoundServer::Start(kind);
        ASSERT_GT(SoundServer::pid, 0) << "the private sound server did not start";
        harness = std::make_unique<AppHarness>(
            [script = input] { return std::make_unique<ScriptedSoundInput>(script); },
            [this] {
                std::unique_ptr<SoundOutputDevice> device = CreateSystemSoundOutputDevice();
                output = device.get();
                return device;
            });
    }

    void TearDown() override {
        if (recorder.state() != QProcess::NotRunning) {
            recorder.kill();
            recorder.waitForFinished();
        }
        harness.reset();
        SoundServer::Stop();
    }

    void Record(const std::vector<int16_t>& take) {
        harness->Command('rec+');
        input->QueueSamples(take, kChunkSamples);
        harness->RecordQueuedSound();
        harness->Command('rec-');
    }

    // Takes down the null sink's monitor, as 44100 Hz mono 16-bit, once it
    // is running; false when it did not start within a few seconds. Its
    // fragment is the program's own on PipeWire, 1024 samples: PipeWire's
    // pulse server loses and repeats parts of a record stream in shorter ones
    // (bench/README.md).
    bool StartRecorder() {
        if (!heard.open()) return false;
        recorder.setStandardOutputFile(heard.fileName());
        recorder.start("parec", {"--device=testsink.monitor", "--format=s16le", "--rate=44100", "--channels=1",
                                 "--raw", "--latency=2048"});
        if (!recorder.waitForStarted(5000)) return false;
        return harness->RunInRealTimeUntil([this] { return QFileInfo(heard.fileName()).size() > 0; }, 5.0);
    }

    std::vector<int16_t> StopRecorder() {
        harness->RunInRealTimeUntil([] { return false; }, 0.3);  // the last of the sound reaches the monitor
        recorder.terminate();
        recorder.waitForFinished(5000);
        QFile file(heard.fileName());
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        std::vector<int16_t> samples(std::size_t(bytes.size()) / 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return samples;
    }

    SoundPlayer& Player() { return *harness->App().GetSoundPlayer(); }

    std::shared_ptr<SoundInputScript> input = std::make_shared<SoundInputScript>();
    std::unique_ptr<AppHarness> harness;
    SoundOutputDevice* output = nullptr;  // the player's
    QProcess recorder;
    QTemporaryFile heard;
};

struct PlayCase {
    const char* name;
    SoundServerKind server;
    int chunks;           // the take's length, which the window holds
    double blockSeconds;  // how long the main thread is busy once, while it plays
};

void PrintTo(const PlayCase& row, std::ostream* out) { *out << row.name; }

class RealSoundOutput : public SoundOutputPath, public ::testing::WithParamInterface<PlayCase> {
protected:
    void SetUp() override { Begin(GetParam().server); }
};

// The window plays all of the take, its end included, and the playing ends
// only once the end has been played.
TEST_P(RealSoundOutput, PlaysTheWindowBitForBitAndStopsAtItsEnd) {
    const PlayCase& row = GetParam();
    const std::vector<int16_t> take = SweepWithNoise(row.chunks * kChunkSamples);
    Record(take);
    ASSERT_TRUE(StartRecorder()) << "parec did not record the null sink's monitor";
    int64_t first = 0, count = 0;
    ASSERT_TRUE(Player().CalculatePlayRange(&first, &count));
    ASSERT_EQ(count, int64_t(take.size()));

    const auto start = Clock::now();
    harness->Key(' ');
    ASSERT_TRUE(Player().GetIsPlaying()) << "the output did not start";
    PlayCursor& cursor = *harness->App().GetPlayCursor();
    bool cursorShown = false;
    bool blocked = row.blockSeconds == 0.0;
    EXPECT_TRUE(harness->RunInRealTimeUntil(
        [&] {
            if (!blocked && SecondsSince(start) > 0.5) {
                std::this_thread::sleep_for(std::chrono::duration<double>(row.blockSeconds));
                blocked = true;
            }
            cursorShown = cursorShown || cursor.IsShown();
            return !Player().GetIsPlaying();
        },
        10.0))
        << "the playing did not end";
    const double playedFor = SecondsSince(start);
    EXPECT_TRUE(cursorShown);
    EXPECT_FALSE(cursor.IsShown());
    EXPECT_EQ(harness->Beeps(), 0);
    const std::vector<int16_t> heardSamples = StopRecorder();
    const double seconds = double(take.size()) / 44100;
    EXPECT_GE(playedFor, seconds) << "the playing ended before the sound did";
    EXPECT_LT(playedFor, seconds + 1.0) << "the playing went on long after the sound";

    const long at = Find(heardSamples, take);
    ASSERT_GE(at, 0) << "the played samples are not in the " << heardSamples.size() << " heard";
    std::printf("played %zu samples in %.3f s; heard %zu, the take from %ld\n", take.size(), playedFor,
                heardSamples.size(), at);
    ASSERT_LE(at + long(take.size()), long(heardSamples.size())) << "the end of the sound was not heard";
    for (std::size_t i = 0; i < take.size(); ++i) {
        ASSERT_EQ(heardSamples[std::size_t(at) + i], take[i]) << "sample " << i << " of " << take.size();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Takes, RealSoundOutput,
    ::testing::Values(PlayCase{"PulseAudioTwoSeconds", SoundServerKind::PulseAudio, 100, 0.0},
                      PlayCase{"PipeWireTwoSeconds", SoundServerKind::PipeWire, 100, 0.0},
                      PlayCase{"PulseAudioShorterThanTheQueue", SoundServerKind::PulseAudio, 5, 0.0},
                      PlayCase{"PipeWireShorterThanTheQueue", SoundServerKind::PipeWire, 5, 0.0},
                      PlayCase{"PulseAudioBusyMainThread", SoundServerKind::PulseAudio, 100, 0.6},
                      PlayCase{"PipeWireBusyMainThread", SoundServerKind::PipeWire, 100, 0.6}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

class SoundOutputOnEachServer : public SoundOutputPath, public ::testing::WithParamInterface<SoundServerKind> {
protected:
    void SetUp() override { Begin(GetParam()); }

    // Plays the take and waits a moment into it; false when it did not start.
    bool PlayFor(const std::vector<int16_t>& take, double seconds) {
        Record(take);
        harness->Key(' ');
        if (!Player().GetIsPlaying()) return false;
        harness->RunInRealTimeUntil([] { return false; }, seconds);
        return Player().GetIsPlaying();
    }
};

// How much of the take was heard: up to the place in it of the last sound
// heard; 0 when none of it was.
long HeardUpTo(const std::vector<int16_t>& heard, const std::vector<int16_t>& take) {
    long last = long(heard.size()) - 1;
    while (last >= 15 && heard[std::size_t(last)] == 0) --last;
    if (last < 15) return 0;
    const auto tail = heard.begin() + last - 15;
    for (std::size_t i = take.size(); i >= 16; --i) {
        if (std::equal(tail, tail + 16, take.begin() + long(i) - 16)) return long(i);
    }
    return 0;
}

// A stop is heard at once: what the server had queued is dropped, so no more
// is heard than the output had processed by the stop.
TEST_P(SoundOutputOnEachServer, StoppingEndsTheSoundAtOnce) {
    const std::vector<int16_t> take = SweepWithNoise(200 * kChunkSamples);
    ASSERT_TRUE(StartRecorder()) << "parec did not record the null sink's monitor";
    ASSERT_TRUE(PlayFor(take, 1.0));
    const double processed = output->ProcessedMicroseconds() / 1e6;
    harness->Key(' ');
    EXPECT_FALSE(Player().GetIsPlaying());
    const double heard = HeardUpTo(StopRecorder(), take) / 44100.0;
    std::printf("processed %.3f s by the stop; the take was heard up to %.3f s\n", processed, heard);
    EXPECT_GT(processed, 0.5) << "the output's time does not follow the sound";
    EXPECT_NEAR(heard, processed, 0.05) << "what was heard against what the output had processed";
}

// A server that goes away while it plays ends the playing with a beep.
TEST_P(SoundOutputOnEachServer, AServerThatGoesAwayEndsThePlaying) {
    ASSERT_TRUE(PlayFor(SweepWithNoise(300 * kChunkSamples), 0.5));
    SoundServer::Kill(SIGKILL);
    EXPECT_TRUE(harness->RunInRealTimeUntil([&] { return !Player().GetIsPlaying(); }, 2.0))
        << "the playing went on without a server";
    EXPECT_EQ(harness->Beeps(), 1);
    EXPECT_FALSE(harness->App().GetPlayCursor()->IsShown());
}

// Without a server the play request is refused with a beep, and the next
// one plays once a server is back.
TEST_P(SoundOutputOnEachServer, WithoutAServerThePlayRequestBeepsUntilOneIsBack) {
    Record(SweepWithNoise(50 * kChunkSamples));
    SoundServer::Kill(SIGKILL);
    harness->Key(' ');
    EXPECT_FALSE(Player().GetIsPlaying());
    EXPECT_EQ(harness->Beeps(), 1);
    SoundServer::Launch();
    ASSERT_GT(SoundServer::pid, 0) << "the private sound server did not start again";
    harness->Key(' ');
    EXPECT_TRUE(Player().GetIsPlaying());
    EXPECT_TRUE(harness->RunInRealTimeUntil([&] { return !Player().GetIsPlaying(); }, 5.0));
    EXPECT_EQ(harness->Beeps(), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundOutputOnEachServer, kEverySoundServer, SoundServerName);

}  // namespace
