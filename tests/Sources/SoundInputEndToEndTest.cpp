// Records through the real sound path, on each sound server a desktop runs: a
// private PulseAudio, or PipeWire with its pulse server, whose default input
// is a pipe; the system's sound input; and the whole application.
#include "AppHarness.h"
#include "Capabilities.h"
#include "PacedFeeder.h"
#include "PrivateSoundServer.h"
#include "DataWindow.h"
#include "DropoutList.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SelectionModel.h"
#include "SelectionRows.h"
#include "SelectionsMenu.h"
#include "SoundAnalyzer.h"
#include "SoundSettingsDialog.h"
#include "SoundSourceInterface.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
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
    long LeadingSilence() { return ::LeadingSilence(Samples(), Recorded()); }

    // The take must hold the fed signal from its start, unbroken, with
    // nothing but silence around it.
    void ExpectTheFedSignal(long fed) { EXPECT_EQ(WhatTheTakeLacks(fed), ""); }

    // Where the take is not the fed signal with silence around it, or
    // nothing when it is.
    std::string WhatTheTakeLacks(long fed) {
        const long recorded = Recorded();
        const long lead = LeadingSilence();
        if (!SoundServer::PacesItsPipe() && lead != 0) return "the take begins with silence";
        if (recorded - lead < fed) return "the take lacks the end of the signal; " + TakeStory(lead);
        for (long i = 0; i < fed; ++i) {
            if (Samples()[lead + i] != PlaceSignalAt(i))
                return "sample " + std::to_string(i) + " of the signal is wrong; " + TakeStory(lead);
        }
        for (long i = lead + fed; i < recorded; ++i) {
            if (Samples()[i] != 0) return "sample " + std::to_string(i) + " after the signal is not silent";
        }
        return "";
    }

    // What a take that is not the fed signal holds instead, so that a failure
    // tells a loss from inserted sound.
    std::string TakeStory(long lead) {
        std::string story = std::to_string(Dropouts().size()) + " dropouts marked";
        for (const SoundInputDropout& d : Dropouts())
            story += " (" + std::to_string(d.position) + ", " + std::to_string(d.length) + ")";
        story += "; losses in the take:";
        for (const SignalLoss& loss : LossesInTake(Samples() + lead, Recorded() - lead, 0))
            story += " (" + std::to_string(loss.position) + ", " + std::to_string(loss.length) + ")";
        long zeros = 0;
        for (long i = lead; i < Recorded(); ++i) zeros += Samples()[i] == 0;
        return story + "; " + std::to_string(zeros) + " zero samples after the lead";
    }

    std::vector<int> lengths;
    std::unique_ptr<AppHarness> harness;
};

class RealSoundInput : public SoundPath, public ::testing::WithParamInterface<SoundServerKind> {
protected:
    void SetUp() override { Begin(GetParam()); }
};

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

// A dialog held open for 3 s in the middle of a take, ten takes in a row:
// meanwhile the take goes on and the live picture is drawn (a modal
// dialog's own event loop runs the idle cycle, as the script below does),
// and every take comes out whole with no dropout listed.
TEST_P(RealSoundInput, ADialogHeldOpenDuringATakeLosesNothingAndMarksNothing) {
    constexpr long kFed = long(4.5 * 44100);
    MainWindow& window = *harness->App().GetMainWindow();
    for (int run = 0; run < 10; ++run) {
        long recordedMeanwhile = 0;
        bool drewMeanwhile = false;
        SetSoundSettingsDialogScript([&](SoundInputDevice&, SoundOutputDevice&) {
            const long before = Recorded();
            const SInt32 column = window.GetTransformWindowIndex();
            RunFor(3.0);
            recordedMeanwhile = Recorded() - before;
            drewMeanwhile = window.GetTransformWindowIndex() != column;
        });
        harness->Command('rec+');
        ASSERT_TRUE(Source().GetIsRecording());
        {
            PacedFeeder feeder(4.5);
            RunFor(0.7);
            harness->Command('sett');
            Record(feeder);
        }
        harness->Command('rec-');
        SCOPED_TRACE("take " + std::to_string(run + 1));
        ExpectTheFedSignal(kFed);
        EXPECT_TRUE(Dropouts().empty()) << Dropouts().size() << " dropouts, the first at "
                                        << Dropouts().front().position;
        EXPECT_GT(recordedMeanwhile, long(2.5 * 44100)) << "the take stood still while the dialog was open";
        EXPECT_TRUE(drewMeanwhile) << "the live picture stood still while the dialog was open";
    }
    SetSoundSettingsDialogScript(nullptr);
}

// Ten takes of 10 s fed in real time, as a card delivers sound, each whole
// and bit for bit with no dropout listed: a fault of the stream that comes
// every few seconds, or in one take of several, hides in a short take.
TEST_P(RealSoundInput, TenTakesOfTenSecondsAreEachWholeAndBitForBit) {
    constexpr int kTakes = 10;
    constexpr long kFed = 10 * 44100;
    int whole = 0;
    for (int take = 1; take <= kTakes; ++take) {
        harness->Command('rec+');
        ASSERT_TRUE(Source().GetIsRecording());
        {
            PacedFeeder feeder(10.0);
            Record(feeder);
        }
        harness->Command('rec-');
        const std::string lacks = WhatTheTakeLacks(kFed);
        EXPECT_EQ(lacks, "") << "take " << take;
        EXPECT_TRUE(Dropouts().empty()) << "take " << take << ": " << TakeStory(LeadingSilence());
        whole += lacks.empty() && Dropouts().empty();
    }
    std::printf("%d of %d takes of 10 s whole and bit for bit\n", whole, kTakes);
}

INSTANTIATE_TEST_SUITE_P(Servers, RealSoundInput, kEverySoundServer, SoundServerName);

// The live picture at the defaults and at the longest transforms with the
// most overlap, on each server: a column every hop, each one drawn once its
// span (and the filter's reach) has arrived.
struct LiveCase {
    const char* name;
    SoundServerKind server;
    int transformSize, overlap, bandwidth;
    double seconds;  // of the signal fed
};

class LiveColumns : public SoundPath, public ::testing::WithParamInterface<LiveCase> {
protected:
    void SetUp() override {
        Begin(GetParam().server);
        SoundAnalyzer& analyzer = *harness->App().GetSoundAnalyzer();
        while (analyzer.GetTransformSize() < GetParam().transformSize) harness->Command('tra+');
        while (analyzer.GetBandwidth() > GetParam().bandwidth) harness->Command('bdw+');
        analyzer.SetOverlap(GetParam().overlap);
    }
};

// After every idle pass no column whose sound is recorded is left undrawn,
// and no pass finds more than a few chunks waiting: drawing keeps pace with
// the sound. The live page is then the one a redraw of it gives, and the
// take is the fed signal bit for bit, in whole chunks.
TEST_P(LiveColumns, RecordTheSignalBitForBitInWholeChunksAndDrawEveryColumnAsItsSoundArrives) {
    // Half a second of sound: one slow pass on a busy machine stays below it,
    // a backlog that grows over the take does not.
    constexpr std::size_t kMostChunksInAPass = 25;
    ASSERT_EQ(harness->Beeps(), 0) << "the input did not open";
    const SoundAnalyzer& analyzer = *harness->App().GetSoundAnalyzer();
    MainWindow& window = *harness->App().GetMainWindow();
    const PageGeometry page = window.GetPageGeometry();
    ASSERT_EQ(page.Hop(), int64_t(GetParam().transformSize) * GetParam().bandwidth / GetParam().overlap);
    const auto wholeColumns = [&](int64_t recorded) {
        return recorded < page.Reach() ? 0 : (recorded - page.Reach()) / page.Hop() + 1;
    };
    harness->Command('rec+');
    ASSERT_TRUE(Source().GetIsRecording());
    int64_t mostUndrawn = 0;
    std::size_t handedOver = 0, mostChunks = 0;
    {
        PacedFeeder feeder(GetParam().seconds);
        harness->RunInRealTimeUntil(
            [&] {
                const int64_t drawn = analyzer.GetNextTransformIndex() / page.Hop();
                mostUndrawn = std::max(mostUndrawn, wholeColumns(Recorded()) - drawn);
                mostChunks = std::max(mostChunks, lengths.size() - handedOver);
                handedOver = lengths.size();
                return bool(feeder.done);
            },
            60.0);
        RunFor(0.5);
    }
    EXPECT_EQ(mostUndrawn, 0) << "columns whose sound had arrived were left for a later pass";
    EXPECT_LE(mostChunks, kMostChunksInAPass) << "the sound piled up between passes";
    EXPECT_EQ(analyzer.GetNextTransformIndex(), wholeColumns(Recorded()) * page.Hop());
    EXPECT_GT(window.GetTransformWindowIndex(), 0);
    EXPECT_EQ(window.GetLivePagePosition() + window.GetTransformWindowIndex() * page.Hop(),
              analyzer.GetNextTransformIndex())
        << "the live page holds every column drawn";
    const QImage live = WindowPixels(window.GetMainWindow());
    window.RedrawWholeWindow();
    EXPECT_EQ(WindowPixels(window.GetMainWindow()), live) << "the live page differs from its redraw";
    harness->Command('rec-');
    ExpectTheFedSignal(long(GetParam().seconds * 44100));
    EXPECT_TRUE(Dropouts().empty());
    ASSERT_FALSE(lengths.empty());
    EXPECT_LE(lengths.back(), 1764) << "the last piece, handed over at the stop";
    for (std::size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 1764) << "chunk " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Servers, LiveColumns,
    ::testing::Values(LiveCase{"Defaults_PulseAudio", SoundServerKind::PulseAudio, 128, 2, 2, 2.0},
                      LiveCase{"Defaults_PipeWire", SoundServerKind::PipeWire, 128, 2, 2, 2.0},
                      LiveCase{"Transform16384Overlap16Bandwidth1_PulseAudio", SoundServerKind::PulseAudio, 16384, 16, 1,
                               5.0},
                      LiveCase{"Transform16384Overlap16Bandwidth1_PipeWire", SoundServerKind::PipeWire, 16384, 16, 1,
                               5.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Feeds sound at the place the clock says, as a card goes on capturing
// whether or not a server listens: what falls due while no server reads the
// pipe is lost, and feeding goes on once a new server's pipe is there.
class ClockedFeeder {
public:
    // lead: seconds fed ahead of the clock, so that a pipe read at the pace
    // of the server's own clock never runs dry.
    ClockedFeeder(double seconds, std::function<int16_t(long)> signal, double lead)
        : signal(std::move(signal)), lead(lead), start(Clock::now()), thread([this, seconds] { Feed(seconds); }) {}
    ~ClockedFeeder() {
        stop = true;
        thread.join();
    }
    // When the sample at place reached the server: when the write that
    // held it ended.
    Clock::time_point WrittenAt(long place) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto write = std::upper_bound(writes.begin(), writes.end(), place,
                                            [](long p, const auto& w) { return p < w.first; });
        return write == writes.end() ? Clock::time_point::max() : write->second;
    }
    std::atomic<bool> done{false};

private:
    void Feed(double seconds) {
        KeepTimeLikeACard();
        const long total = long(seconds * 44100);
        int fd = -1;
        long written = 0;
        while (!stop && written < total) {
            // Whole blocks of 10 ms, as PacedFeeder writes them.
            const long due = std::min(total, long((SecondsSince(start) + lead) * 100) * 441);
            if (fd < 0 && (fd = open(SoundServer::fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0) {
                written = due;  // what fell due meanwhile is gone
            }
            if (fd >= 0 && written < due) {
                std::vector<int16_t> block;
                for (long i = written; i < due; ++i) block.push_back(signal(i));
                // A server gone, or one that hangs on its way out and reads
                // no more, gets no more; feeding goes on into the next one.
                if (!WriteToPipe(fd, block.data(), long(block.size()))) {
                    close(fd);
                    fd = -1;
                } else {
                    written = due;
                    std::lock_guard<std::mutex> lock(mutex);
                    writes.emplace_back(due, Clock::now());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd >= 0 && SoundServer::PacesItsPipe()) {
            const std::vector<int16_t> silence(4410);
            WriteToPipe(fd, silence.data(), long(silence.size()));
        }
        if (fd >= 0) close(fd);
        done = true;
    }

    std::function<int16_t(long)> signal;
    double lead;
    Clock::time_point start;
    std::mutex mutex;
    std::vector<std::pair<long, Clock::time_point>> writes;  // the place each write ended at, and when
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Built with the sanitizers the program runs several times slower; there
// the figures are held to twice as much.
#ifdef __SANITIZE_ADDRESS__
constexpr double kSlower = 2.0;
#else
constexpr double kSlower = 1.0;
#endif
constexpr double kStopTolerance = 0.03 * kSlower;

// A click falls due every 0.3 s; each is timed from when it reached the
// server (its write into the server's pipe ended) to the end of the idle
// pass that drew its column (the pass that stores a chunk analyses and
// draws it). The figure allowed is one chunk and 30 ms on PulseAudio, and
// two chunks and 30 ms on PipeWire, whose pulse server delivers a record
// stream whole only in fragments of 1024 samples or more
// (platform/PulseSoundInput.cpp).
TEST_P(RealSoundInput, DrawsEachClickWithinItsServersLatencyTarget) {
    constexpr long kEvery = 13230, kClicks = 12;
    harness->Command('rec+');
    ASSERT_TRUE(Source().GetIsRecording());
    ClockedFeeder feeder(double(kEvery * kClicks + kEvery / 2) / 44100,
                         [](long i) { return int16_t(i % kEvery == kEvery / 2 ? 30000 : 0); }, 0.0);
    std::vector<double> latencies;
    long looked = 0;
    harness->RunInRealTimeUntil(
        [&] {
            const auto now = Clock::now();
            for (; looked < Recorded() - 256; ++looked) {  // a transform past the click is drawn
                if (Samples()[looked] != 30000) continue;
                const long click = long(latencies.size()) * kEvery + kEvery / 2;
                latencies.push_back(std::chrono::duration<double>(now - feeder.WrittenAt(click)).count());
            }
            return bool(feeder.done);
        },
        10.0);
    harness->Command('rec-');
    ASSERT_EQ(latencies.size(), std::size_t(kClicks));
    std::string told = "latencies (ms):";
    for (double latency : latencies) told += " " + std::to_string(int(latency * 1000));
    std::printf("%s\n", told.c_str());
    const double most = (SoundServer::PacesItsPipe() ? 0.070 : 0.050) * kSlower;
    for (double latency : latencies) EXPECT_LE(latency, most) << told;
}

// A server that goes away during a take and comes back (PipeWire restarts
// when devices change) leaves one take, with the time without a server
// marked as one dropout of its length.
struct RestartCase {
    const char* name;
    SoundServerKind server;
    int signal;
};

class ServerRestart : public SoundPath, public ::testing::WithParamInterface<RestartCase> {
protected:
    void SetUp() override { Begin(GetParam().server); }
};

TEST_P(ServerRestart, TheTakeGoesOnWithTheGapMarked) {
    harness->Command('rec+');
    ASSERT_TRUE(Source().GetIsRecording());
    ClockedFeeder feeder(6.0, PlaceSignalAt, SoundServer::PacesItsPipe() ? 0.1 : 0.0);
    RunFor(2.0);
    SoundServer::Kill(GetParam().signal);
    RunFor(1.0);
    SoundServer::Launch();
    ASSERT_GT(SoundServer::pid, 0) << "the new sound server did not start";
    harness->RunInRealTimeUntil([&] { return bool(feeder.done); }, 10.0);
    RunFor(0.5);
    ASSERT_TRUE(Source().GetIsRecording()) << "the take ended";
    harness->Command('rec-');
    EXPECT_EQ(harness->Beeps(), 0);
    const long lead = LeadingSilence();
    const long first = PlaceInSignal(Samples() + lead);
    ASSERT_GE(first, 0);
    // PipeWire's pipe source, fed from a thread of the test, now and then
    // sends a cycle of silence (256 samples) in place of sound that was late
    // into the pipe; those are below the 10 ms a dropout has at least, and
    // are not the restart's.
    std::vector<SignalLoss> losses;
    std::string told = "losses in the take (place, length):";
    for (const SignalLoss& loss : LossesInTake(Samples() + lead, Recorded() - lead, first)) {
        told += " " + std::to_string(loss.position) + "," + std::to_string(loss.length);
        if (loss.length > 441) losses.push_back(loss);
    }
    ASSERT_EQ(losses.size(), 1u) << told;
    ASSERT_EQ(Dropouts().size(), 1u) << told;
    std::printf("%s; dropout %lld,%lld\n", told.c_str(), static_cast<long long>(Dropouts()[0].position),
                static_cast<long long>(Dropouts()[0].length));
    EXPECT_NEAR(double(Dropouts()[0].position), double(losses[0].position + lead), 0.05 * 44100) << told;
    EXPECT_NEAR(double(Dropouts()[0].length), double(losses[0].length), 0.1 * 44100) << told;
}

INSTANTIATE_TEST_SUITE_P(Restarts, ServerRestart,
                         ::testing::Values(RestartCase{"PulseAudioKilled", SoundServerKind::PulseAudio, SIGKILL},
                                           RestartCase{"PulseAudioTerminated", SoundServerKind::PulseAudio, SIGTERM},
                                           RestartCase{"PipeWireKilled", SoundServerKind::PipeWire, SIGKILL},
                                           RestartCase{"PipeWireTerminated", SoundServerKind::PipeWire, SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// The band of the data window below the resolutions, where it says why a
// take ended.
QImage StatusBand(DataWindow& data) { return WindowPixels(data.GetWindow()).copy(0, 152, 300, 13); }

// A server that does not come back within 10 s ends the take as a stop
// does: everything that arrived is kept, shown and can be saved; a server
// started later is found by the next start.
TEST_P(RealSoundInput, ATakeWhoseServerDoesNotReturnEndsKeptWhole) {
    harness->Command('rec+');
    {
        PacedFeeder feeder(1.0);
        Record(feeder);
    }
    DataWindow& data = *harness->App().GetDataWindow();
    const QImage quietStatus = StatusBand(data);
    const long atTheKill = Recorded();
    const auto lost = Clock::now();
    SoundServer::Kill(SIGKILL);
    ASSERT_TRUE(harness->RunInRealTimeUntil([this] { return !Source().GetIsRecording(); }, 15.0))
        << "the take did not end";
    EXPECT_GE(SecondsSince(lost), 9.9) << "the take ended before the server had 10 s to return";
    EXPECT_EQ(harness->Beeps(), 1);
    EXPECT_NE(StatusBand(data), quietStatus) << "the data window does not say why the take ended";
    // PipeWire's silence goes on arriving until the kill; nothing that
    // arrived is lost.
    EXPECT_GE(Recorded(), atTheKill);
    ExpectTheFedSignal(44100);
    const long before = Recorded();

    QTemporaryDir folder;
    const QString path = folder.path() + "/take.aiff";
    harness->ScriptSaveAnswer(path);
    harness->Command('svaf');
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    ASSERT_EQ(info.frames, before);
    std::vector<short> saved(static_cast<std::size_t>(before));
    EXPECT_EQ(sf_read_short(file, saved.data(), before), before);
    sf_close(file);
    for (long i = 0; i < before; ++i) ASSERT_EQ(saved[std::size_t(i)], Samples()[i]) << "saved sample " << i;

    harness->Command('rec+');
    EXPECT_FALSE(Source().GetIsRecording()) << "a start without a server";
    EXPECT_EQ(harness->Beeps(), 2);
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
    ExpectTheFedSignal(44100);
}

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
    constexpr double kTolerance = kStopTolerance;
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

// Calls detected live through a real server, whose chunks come as its
// fragments fall, are the calls the take gives when detected afterwards:
// the detector is causal, so the same sound gives the same table. A tone of
// 0.15 s every 0.8 s from 5.2 s on (past the noise estimate's 5 s), over
// noise.
int16_t CallsInNoiseAt(long i) {
    const double t = double(i) / 44100;
    std::uint32_t h = std::uint32_t(i) * 2654435761u;  // a fixed noise, the same for every take
    h ^= h >> 15;
    const double noise = double(h % 301) - 150.0;
    const double phase = std::fmod(t - 5.2, 0.8);
    const bool calling = t >= 5.2 && phase < 0.15;
    return int16_t(noise + (calling ? 4000.0 * std::sin(2 * M_PI * 2000.0 * t) : 0.0));
}

class LiveDetection : public SoundPath, public ::testing::WithParamInterface<SoundServerKind> {
protected:
    void SetUp() override { Begin(GetParam()); }
    SelectionModel& Table() { return harness->App().GetCapabilities()->GetSelectionsMenu()->GetModel(); }
    std::string Rows(int first, int last) { return RowsAsText(Table(), first, last); }
};

TEST_P(LiveDetection, FindsTheCallsTheTakeGivesAfterwards) {
    constexpr double kSeconds = 9.0;
    harness->Command('dtlv');
    harness->Command('rec+');
    ASSERT_TRUE(Source().GetIsRecording());
    {
        ClockedFeeder feeder(kSeconds, CallsInNoiseAt, 0.1);
        harness->RunInRealTimeUntil([&] { return bool(feeder.done); }, kSeconds + 10.0);
        RunFor(0.5);
    }
    harness->Command('rec-');
    EXPECT_TRUE(Dropouts().empty());
    const int live = Table().rowCount(QModelIndex());
    int calls = 0;
    for (int r = 0; r < live; ++r) calls += Table().At(r).begin >= 5.0;
    EXPECT_EQ(calls, 5) << Rows(0, live);
    // Detect Calls... over the take, with the live detector's settings.
    const QString high = QString::number(63 * 44100.0 / 256, 'g', 12);
    harness->ScriptTypedValues(std::vector<QString>{"0", high, "10", "3", "0.05", "10", "0.05", "5", "20"});
    harness->Command('dtct');
    ASSERT_EQ(Table().rowCount(QModelIndex()), 2 * live);
    EXPECT_EQ(Rows(live, 2 * live), Rows(0, live));
}

INSTANTIATE_TEST_SUITE_P(Servers, LiveDetection, kEverySoundServer, SoundServerName);

}  // namespace
