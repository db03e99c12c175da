// Records through the real sound path: a private PulseAudio server whose
// default input is a pipe, Qt Multimedia's input, and the whole application.
#include "AppHarness.h"
#include "PrivateSoundServer.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundSourceInterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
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
    void SelectInput(const QByteArray& id) override { real->SelectInput(id); }
    QByteArray SelectedInput() const override { return real->SelectedInput(); }
    void SetInputLevel(double level) override { real->SetInputLevel(level); }
    double InputLevel() const override { return real->InputLevel(); }

private:
    std::unique_ptr<SoundInputDevice> real;
    std::vector<int>* lengths;
};

// A signal in which every sample tells its own index.
int16_t SignalAt(long i) { return int16_t((i * 7) % 30011 - 15000); }

// Writes seconds of the signal into the pipe at the pace of real time.
class Feeder {
public:
    explicit Feeder(double seconds)
        : thread([this, seconds] {
              const int fd = open(SoundServer::fifo.c_str(), O_WRONLY);
              if (fd < 0) return;
              const long total = long(seconds * 44100);
              std::vector<int16_t> block(441);
              const auto start = Clock::now();
              for (long written = 0; written < total; written += 441) {
                  for (int i = 0; i < 441; ++i) block[std::size_t(i)] = SignalAt(written + i);
                  if (write(fd, block.data(), block.size() * 2) < 0) break;
                  std::this_thread::sleep_until(start + std::chrono::microseconds((written + 441) * 1000000 / 44100));
              }
              close(fd);
              done = true;
          }) {}
    ~Feeder() { thread.join(); }
    std::atomic<bool> done{false};

private:
    std::thread thread;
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
    void Record(Feeder& feeder, double blockSeconds = 0.0) {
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

    // The recording must be one unbroken stretch of the signal.
    void ExpectUnbrokenSignal(long atLeast) {
        RamSoundBuffer& buffer = *harness->App().GetRamSoundBuffer();
        const int recorded = buffer.GetBufferNumRecordedShorts();
        ASSERT_GE(recorded, atLeast);
        const int16_t* samples = buffer.GetStart();
        long first = -1;
        for (long i = 0; i < 30011 && first < 0; ++i) {
            if (SignalAt(i) == samples[0] && SignalAt(i + 1) == samples[1]) first = i;
        }
        ASSERT_GE(first, 0) << "the recording does not start inside the signal";
        for (int i = 0; i < recorded; ++i) {
            ASSERT_EQ(samples[i], SignalAt(first + i)) << "sample " << i << " of " << recorded;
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
        Feeder feeder(2.0);
        Record(feeder);
    }
    harness->Command('rec-');
    ExpectUnbrokenSignal(44100);
    ASSERT_FALSE(lengths.empty());
    for (int length : lengths) EXPECT_EQ(length, 1764);
    MainWindow& window = *harness->App().GetMainWindow();
    EXPECT_GT(window.GetTransformWindowIndex(), 500);
}

TEST_F(RealSoundInput, LosesNoSampleWhileTheMainThreadIsBusy) {
    harness->Command('rec+');
    {
        Feeder feeder(3.0);
        Record(feeder, 1.5);
    }
    harness->Command('rec-');
    ExpectUnbrokenSignal(44100 * 2);
}

}  // namespace
