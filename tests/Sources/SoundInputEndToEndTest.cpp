// Records through the real sound path: a private PulseAudio server whose
// default input is a pipe, Qt Multimedia's input, and the whole application.
#include "AppHarness.h"
#include "PacedFeeder.h"
#include "PrivateSoundServer.h"
#include "DataWindow.h"
#include "DropoutList.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundInputHelper.h"
#include "SoundSourceInterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sndfile.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Wraps the real input and notes the size of every chunk it hands over.
class SpyingInput : public SoundInputDevice {
public:
    SpyingInput(std::unique_ptr<SoundInputDevice> real, std::vector<int>* lengths)
        : real(std::move(real)), lengths(lengths) {}
    OSStatus Open(int r, int c, int b) override { return real->Open(r, c, b); }
    OSStatus Start() override { return real->Start(); }
    OSStatus Stop() override { return real->Stop(); }
    void Pause() override { real->Pause(); }
    void Resume() override { real->Resume(); }
    bool NextChunk(int maxBytes, const char** data, int* length, short* writeType) override {
        const bool got = real->NextChunk(maxBytes, data, length, writeType);
        if (got) lengths->push_back(*length);
        return got;
    }
    double SecondsUntilChunk(int chunkBytes) const override { return real->SecondsUntilChunk(chunkBytes); }
    bool HasFailed() const override { return real->HasFailed(); }
    QString LastError() const override { return real->LastError(); }
    qint64 LostBytes() const override { return real->LostBytes(); }
    const std::vector<SoundInputDropout>& Dropouts() const override { return real->Dropouts(); }
    void SelectInput(const QByteArray& id) override { real->SelectInput(id); }
    QByteArray SelectedInput() const override { return real->SelectedInput(); }
    void SetInputLevel(double level) override { real->SetInputLevel(level); }
    double InputLevel() const override { return real->InputLevel(); }

private:
    std::unique_ptr<SoundInputDevice> real;
    std::vector<int>* lengths;
};

class RealSoundInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SoundServer::Start(); }
    static void TearDownTestSuite() { SoundServer::Stop(); }

    void SetUp() override {
        ASSERT_GT(SoundServer::pid, 0) << "the private sound server did not start";
        harness = std::make_unique<AppHarness>(
            [this] { return std::make_unique<SpyingInput>(CreateSystemSoundInputDevice(), &lengths); });
    }

    // Runs the idle cycle in real time until the feeder is done and the
    // input has had time to hand everything over; optionally blocks the main
    // thread once, in the middle.
    void Record(PacedFeeder& feeder, double blockSeconds = 0.0) {
        bool blocked = blockSeconds == 0.0;
        const auto start = Clock::now();
        auto finished = Clock::time_point::max();
        while (Clock::now() < finished && Clock::now() - start < std::chrono::seconds(30)) {
            harness->Clock().Run(0.0025);
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(2500));
            if (!blocked && Clock::now() - start > std::chrono::milliseconds(800)) {
                std::this_thread::sleep_for(std::chrono::duration<double>(blockSeconds));
                blocked = true;
            }
            if (feeder.done && finished == Clock::time_point::max()) finished = Clock::now() + std::chrono::milliseconds(500);
        }
    }

    int Recorded() { return harness->App().GetRamSoundBuffer()->GetBufferNumRecordedShorts(); }
    const std::vector<SoundInputDropout>& Dropouts() { return harness->App().GetDropoutList()->GetDropouts(); }
    SoundSourceInterface& Source() { return *harness->App().GetSoundSourceInterface(); }

    // The recording must be one unbroken stretch of the signal.
    void ExpectUnbrokenSignal(long atLeast) {
        RamSoundBuffer& buffer = *harness->App().GetRamSoundBuffer();
        const int recorded = buffer.GetBufferNumRecordedShorts();
        ASSERT_GE(recorded, atLeast);
        const int16_t* samples = buffer.GetStart();
        const long first = PlaceInSignal(samples);
        ASSERT_GE(first, 0) << "the recording does not start inside the signal";
        for (int i = 0; i < recorded; ++i) {
            ASSERT_EQ(samples[i], PlaceSignalAt(first + i)) << "sample " << i << " of " << recorded;
        }
    }

    std::vector<int> lengths;
    std::unique_ptr<AppHarness> harness;
};

TEST_F(RealSoundInput, RecordsTheSignalBitForBitInWholeChunksAndDrawsLiveColumns) {
    ASSERT_EQ(harness->Beeps(), 0) << "the input did not open";
    harness->Command('rec+');
    ASSERT_TRUE(harness->App().GetSoundSourceInterface()->GetIsRecording());
    {
        PacedFeeder feeder(2.0);
        Record(feeder);
    }
    harness->Command('rec-');
    ExpectUnbrokenSignal(44100);
    EXPECT_TRUE(Dropouts().empty());
    ASSERT_FALSE(lengths.empty());
    for (int length : lengths) EXPECT_EQ(length, 1764);
    MainWindow& window = *harness->App().GetMainWindow();
    EXPECT_GT(window.GetTransformWindowIndex(), 500);
}

TEST_F(RealSoundInput, LosesNoSampleWhileTheMainThreadIsBusy) {
    harness->Command('rec+');
    {
        PacedFeeder feeder(3.0);
        Record(feeder, 1.5);
    }
    harness->Command('rec-');
    ExpectUnbrokenSignal(44100 * 2);
    EXPECT_TRUE(Dropouts().empty()) << "a busy application loses nothing";
}

// The band of the data window below the resolutions, where it says why a
// take ended.
QImage StatusBand(DataWindow& data) { return WindowPixels(data.GetWindow()).copy(0, 137, 300, 13); }

struct ServerLossCase {
    const char* name;
    int signal;
};

class ServerLoss : public RealSoundInput, public ::testing::WithParamInterface<ServerLossCase> {
protected:
    void TearDown() override {
        if (SoundServer::pid <= 0 || kill(SoundServer::pid, 0) != 0) SoundServer::Launch();
    }
};

// Everything received before the server went is kept and saved; a new server
// in the same place, started long after the loss, is found by the next start.
TEST_P(ServerLoss, EndsTheTakeKeepsItWholeAndRecordsAgainOnANewServer) {
    harness->Command('rec+');
    ASSERT_TRUE(Source().GetIsRecording());
    {
        PacedFeeder feeder(1.0);
        Record(feeder);
    }
    ASSERT_EQ(Recorded(), 44100);
    DataWindow& data = *harness->App().GetDataWindow();
    const QImage quietStatus = StatusBand(data);
    const int beeps = harness->Beeps();

    SoundServer::Kill(GetParam().signal);
    ASSERT_TRUE(harness->RunInRealTimeUntil([this] { return !Source().GetIsRecording(); }, 10.0))
        << "the take did not end";
    EXPECT_EQ(harness->Beeps(), beeps + 1);
    EXPECT_NE(StatusBand(data), quietStatus) << "the data window does not say why the take ended";
    EXPECT_EQ(Recorded(), 44100);
    ExpectUnbrokenSignal(44100);

    QTemporaryDir folder;
    const QString path = folder.path() + "/take.aiff";
    harness->ScriptSaveAnswer(path);
    harness->Command('svaf');
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(info.frames, 44100);
    std::vector<short> saved(44100);
    EXPECT_EQ(sf_read_short(file, saved.data(), 44100), 44100);
    sf_close(file);
    const int16_t* recorded = harness->App().GetRamSoundBuffer()->GetStart();
    for (int i = 0; i < 44100; ++i) ASSERT_EQ(saved[std::size_t(i)], recorded[i]) << "saved sample " << i;

    // While no server runs a start is refused with a beep; the server comes
    // back only after any retry of the sound library's own has passed.
    harness->Command('rec+');
    EXPECT_FALSE(Source().GetIsRecording());
    EXPECT_EQ(harness->Beeps(), beeps + 2);
    harness->RunInRealTimeUntil([] { return false; }, 4.0);

    SoundServer::Launch();
    ASSERT_GT(SoundServer::pid, 0) << "the new sound server did not start";
    harness->Command('rec+');
    ASSERT_TRUE(Source().GetIsRecording()) << "the next start did not find the new server";
    EXPECT_EQ(StatusBand(data), quietStatus) << "the reason stays shown while recording again";
    {
        PacedFeeder feeder(1.0);
        Record(feeder);
    }
    harness->Command('rec-');
    EXPECT_EQ(Recorded(), 44100);
    ExpectUnbrokenSignal(44100);
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerLoss,
                         ::testing::Values(ServerLossCase{"Killed", SIGKILL}, ServerLossCase{"Terminated", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two minutes of sound (10 MB, far beyond the sound server's queues of 4 MB)
// pour in at fifty times real time while the main thread does not poll; once
// it polls again, every sample arrives.
TEST_F(RealSoundInput, TakesABacklogWholeWhileTheMainThreadIsBusy) {
    constexpr double kBacklogSeconds = 120.0;
    harness->Command('rec+');
    {
        PacedFeeder feeder(kBacklogSeconds, 50.0);
        while (!feeder.done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int total = int(kBacklogSeconds * 44100);
    ASSERT_TRUE(harness->RunInRealTimeUntil([&] { return Recorded() >= total; }, 20.0))
        << "only " << Recorded() << " of " << total;
    harness->RunInRealTimeUntil([] { return false; }, 0.3);
    harness->Command('rec-');
    EXPECT_EQ(Recorded(), total);
    ExpectUnbrokenSignal(total);
    EXPECT_EQ(harness->Beeps(), 0);
    EXPECT_TRUE(Dropouts().empty()) << "sound faster than real time is no loss";
}

// The process that holds the input for the take.
pid_t SoundInputHelperPid() {
    for (const QFileInfo& entry : QDir("/proc").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile cmdline(entry.filePath() + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(kSoundInputHelperOption)) continue;
        QFile stat(entry.filePath() + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        if (fields.size() > 3 && fields[3].toInt() == getpid()) return entry.fileName().toInt();
    }
    return 0;
}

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

// The sound server queues about 49 s of a stream that is not read (4 MB, its
// longest queue); a process stopped longer loses what arrives once the
// queue is full. The server keeps the oldest sound, so the take lacks the
// stretch from the full queue's end to the moment the process continued.
// When the process goes on, the server's backlog floods in; the sound library
// inside the process holds no more than the server did, and if the process
// does not take the flood in time the library drops part of it too: whole
// blocks, right beside the server's own gap. Such losses lie within a second
// and are told as one dropout; its place is where the stretch of losses that
// lacks the most begins.
// That place is taken from when the sound input helper reads again after the
// stall. Where the library dropped part of the flood the stall's end is seen
// only to within the flood, a twentieth of a second or so on this machine,
// so the place is held to a tenth; the length is held to 50 ms. Built with
// the sanitizers the helper runs several times slower and reads later, so
// there both are held to a quarter second.
#ifdef __SANITIZE_ADDRESS__
constexpr double kPlaceTolerance = 0.25 * 44100, kLengthTolerance = 0.25 * 44100;
#else
constexpr double kPlaceTolerance = 0.1 * 44100, kLengthTolerance = 0.05 * 44100;
#endif

TEST_F(RealSoundInput, ReportsAStallLongerThanTheServerQueueAtItsPlaceWithItsLength) {
    constexpr double kStallFrom = 2.0, kStallSeconds = 55.0, kSeconds = 62.0;
    harness->Command('rec+');
    ASSERT_TRUE(Source().GetIsRecording());
    const pid_t helper = SoundInputHelperPid();
    ASSERT_GT(helper, 0) << "no sound input process";
    {
        PacedFeeder feeder(kSeconds);
        const auto start = Clock::now();
        bool stopped = false, continued = false;
        harness->RunInRealTimeUntil(
            [&] {
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                if (!stopped && seconds >= kStallFrom) stopped = kill(helper, SIGSTOP) == 0;
                if (stopped && !continued && seconds >= kStallFrom + kStallSeconds) continued = kill(helper, SIGCONT) == 0;
                return bool(feeder.done);
            },
            kSeconds + 10.0);
        if (stopped && !continued) kill(helper, SIGCONT);
        harness->RunInRealTimeUntil([] { return false; }, 0.5);
    }
    harness->Command('rec-');
    // Where the take lacks the most, and how much it lacks in all.
    const int16_t* samples = harness->App().GetRamSoundBuffer()->GetStart();
    const long first = PlaceInSignal(samples);
    ASSERT_GE(first, 0);
    const std::vector<SignalLoss> losses = LossesInTake(samples, Recorded(), first);
    ASSERT_FALSE(losses.empty()) << "the take lost nothing";
    EXPECT_LT(losses.back().position - losses.front().position, 44100) << "the losses lie more than a second apart";
    const long lacking = long(kSeconds * 44100) - first - Recorded();
    std::string told = "losses in the take (place, length):";
    for (const SignalLoss& loss : losses) told += " " + std::to_string(loss.position) + "," + std::to_string(loss.length);
    ASSERT_EQ(Dropouts().size(), 1u) << told;
    EXPECT_NEAR(double(Dropouts()[0].position), double(PlaceOfTheWorstStretch(losses)), kPlaceTolerance) << told;
    EXPECT_NEAR(double(Dropouts()[0].length), double(lacking), kLengthTolerance) << told;
}

}  // namespace
