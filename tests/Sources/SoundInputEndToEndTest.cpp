// Records through the real sound path, on each sound server a desktop runs: a
// private PulseAudio, or PipeWire with its pulse server, whose default input
// is a pipe; the system's sound input; and the whole application.
#include "AppHarness.h"
#include "PacedFeeder.h"
#include "PrivateSoundServer.h"
#include "DataWindow.h"
#include "DropoutList.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundSourceInterface.h"

#include <gtest/gtest.h>

#include <QFile>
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

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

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

// One server per test, of the kind the row names.
class SoundPath : public ::testing::Test {
protected:
    void Begin(SoundServerKind kind) {
        std::signal(SIGPIPE, SIG_IGN);  // a feeder whose server went sees a failed write
        SoundServer::Start(kind);
        ASSERT_GT(SoundServer::pid, 0) << "the private sound server did not start";
        harness = std::make_unique<AppHarness>(
            [this] { return std::make_unique<SpyingInput>(CreateSystemSoundInputDevice(), &lengths); });
    }

    void TearDown() override {
        harness.reset();
        SoundServer::Stop();
    }

    // Runs the idle cycle in real time for the given seconds.
    void RunFor(double seconds) { harness->RunInRealTimeUntil([] { return false; }, seconds); }

    // Runs the idle cycle in real time until the feeder is done and the
    // input has had time to hand everything over; optionally blocks the main
    // thread once, in the middle.
    void Record(PacedFeeder& feeder, double blockSeconds = 0.0) {
        bool blocked = blockSeconds == 0.0;
        const auto start = Clock::now();
        harness->RunInRealTimeUntil(
            [&] {
                if (!blocked && SecondsSince(start) > 0.8) {
                    std::this_thread::sleep_for(std::chrono::duration<double>(blockSeconds));
                    blocked = true;
                }
                return bool(feeder.done);
            },
            60.0);
        RunFor(0.5);
    }

    int Recorded() { return harness->App().GetRamSoundBuffer()->GetBufferNumRecordedShorts(); }
    const int16_t* Samples() { return harness->App().GetRamSoundBuffer()->GetStart(); }
    const std::vector<SoundInputDropout>& Dropouts() { return harness->App().GetDropoutList()->GetDropouts(); }
    SoundSourceInterface& Source() { return *harness->App().GetSoundSourceInterface(); }

    // PipeWire's pipe source sends silence while nothing is fed, so a take
    // there begins with silence.
    long LeadingSilence() {
        long i = 0;
        while (i < Recorded() && Samples()[i] == 0) ++i;
        return i;
    }

    // The take must hold the fed signal from its start, unbroken, with
    // nothing but silence around it.
    void ExpectTheFedSignal(long fed) {
        const long recorded = Recorded();
        const long lead = LeadingSilence();
        if (!SoundServer::PacesItsPipe()) ASSERT_EQ(lead, 0) << "the take begins with silence";
        ASSERT_GE(recorded - lead, fed) << "the take lacks the end of the signal";
        for (long i = 0; i < fed; ++i) {
            ASSERT_EQ(Samples()[lead + i], PlaceSignalAt(i)) << "sample " << i << " of the signal";
        }
        for (long i = lead + fed; i < recorded; ++i) ASSERT_EQ(Samples()[i], 0) << "sample " << i << " after the signal";
    }

    std::vector<int> lengths;
    std::unique_ptr<AppHarness> harness;
};

class RealSoundInput : public SoundPath, public ::testing::WithParamInterface<SoundServerKind> {
protected:
    void SetUp() override { Begin(GetParam()); }
};

TEST_P(RealSoundInput, RecordsTheSignalBitForBitInWholeChunksAndDrawsLiveColumns) {
    ASSERT_EQ(harness->Beeps(), 0) << "the input did not open";
    harness->Command('rec+');
    ASSERT_TRUE(Source().GetIsRecording());
    {
        PacedFeeder feeder(2.0);
        Record(feeder);
    }
    harness->Command('rec-');
    ExpectTheFedSignal(2 * 44100);
    EXPECT_TRUE(Dropouts().empty());
    ASSERT_FALSE(lengths.empty());
    EXPECT_LE(lengths.back(), 1764) << "the last piece, handed over at the stop";
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 1764) << "chunk " << i;
    EXPECT_GT(harness->App().GetMainWindow()->GetTransformWindowIndex(), 500);
}

TEST_P(RealSoundInput, LosesNoSampleWhileTheMainThreadIsBusy) {
    harness->Command('rec+');
    {
        PacedFeeder feeder(3.0);
        Record(feeder, 1.5);
    }
    harness->Command('rec-');
    ExpectTheFedSignal(3 * 44100);
    EXPECT_TRUE(Dropouts().empty()) << "a busy application loses nothing";
}

// Far more sound than the sound server's queue of a stream holds (4 MB,
// about 47 s) arrives while the main thread does not poll; once it polls
// again, every sample is there. PulseAudio's pipe takes the sound at fifty
// times real time; PipeWire's takes it at the pace of its clock.
TEST_P(RealSoundInput, TakesABacklogWholeWhileTheMainThreadIsBusy) {
    const bool paced = GetParam() == SoundServerKind::PipeWire;
    const double seconds = paced ? 60.0 : 120.0;
    harness->Command('rec+');
    {
        PacedFeeder feeder(seconds, paced ? 1.0 : 50.0);
        while (!feeder.done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const long total = long(seconds * 44100);
    ASSERT_TRUE(harness->RunInRealTimeUntil([&] { return Recorded() - LeadingSilence() >= total; }, 20.0))
        << "only " << Recorded() << " of " << total;
    RunFor(0.3);
    harness->Command('rec-');
    ExpectTheFedSignal(total);
    EXPECT_EQ(harness->Beeps(), 0);
    EXPECT_TRUE(Dropouts().empty()) << "a backlog is no loss";
}

INSTANTIATE_TEST_SUITE_P(Servers, RealSoundInput, kEverySoundServer, SoundServerName);

// Where the fed signal stands in the take at the stop: every sample that
// reached the server before the stop is in the take, and nothing fed after
// it. The pipe source takes what is fed within a cycle of its clock, so the
// stop is held to that: 30 ms.
struct StopCase {
    const char* name;
    SoundServerKind server;
    double fedSeconds;   // the signal fed in real time from the start
    double stopSeconds;  // when the stop is pressed
};

class StopMoment : public SoundPath, public ::testing::WithParamInterface<StopCase> {
protected:
    void SetUp() override { Begin(GetParam().server); }
};

TEST_P(StopMoment, TheTakeEndsAtTheMomentOfTheStop) {
    const StopCase& row = GetParam();
    constexpr double kTolerance = 0.03;
    harness->Command('rec+');
    ASSERT_TRUE(Source().GetIsRecording());
    const auto start = Clock::now();
    PacedFeeder feeder(row.fedSeconds);
    harness->RunInRealTimeUntil([&] { return SecondsSince(start) >= row.stopSeconds; }, row.stopSeconds + 5.0);
    const double stoppedAt = SecondsSince(start);
    harness->Command('rec-');
    const long fedByTheStop = std::min(long(stoppedAt * 44100), long(row.fedSeconds * 44100));
    const long lead = LeadingSilence();
    const long signal = std::min<long>(Recorded() - lead, long(row.fedSeconds * 44100));
    for (long i = 0; i < signal; ++i) ASSERT_EQ(Samples()[lead + i], PlaceSignalAt(i)) << "sample " << i;
    EXPECT_NEAR(double(signal), double(fedByTheStop), kTolerance * 44100) << "of the signal fed by the stop";
    std::printf("stop at %.4f s: signal %ld fed %ld, take %d (%.4f s), lead %ld\n", stoppedAt, signal, fedByTheStop,
                Recorded(), Recorded() / 44100.0, lead);
    if (SoundServer::PacesItsPipe()) {
        // The silence the server sends counts as sound up to the stop too.
        EXPECT_NEAR(Recorded() / 44100.0, stoppedAt, kTolerance + 0.05) << "the take's length against the stop";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopMoment,
    ::testing::Values(StopCase{"PulseAudioWhileSoundFlows", SoundServerKind::PulseAudio, 6.0, 3.0},
                      StopCase{"PipeWireWhileSoundFlows", SoundServerKind::PipeWire, 6.0, 3.0},
                      StopCase{"PulseAudioJustAfterTheSound", SoundServerKind::PulseAudio, 4.0, 4.3},
                      StopCase{"PipeWireJustAfterTheSound", SoundServerKind::PipeWire, 4.0, 4.3},
                      StopCase{"PipeWireLongAfterTheSound", SoundServerKind::PipeWire, 2.0, 4.5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
