// A whole 32-minute take through the real sound path: a private sound server
// whose default input is a pipe, fed with a signal that shows any lost or
// repeated sample, at up to a hundred times real time on PulseAudio and at
// real time on PipeWire, whose pipe source keeps its own clock. The take must stop by
// itself when the buffer is full, hold every sample, and save, without a copy
// of the take, to a file that an independent reader gives back bit for bit.
#include "AppHarness.h"
#include "PacedFeeder.h"
#include "PrivateSoundServer.h"
#include "RamSoundBuffer.h"
#include "SoundInputDevice.h"
#include "SoundSourceInterface.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <sndfile.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr long kRate = 44100;
constexpr long kFullTake = 32L * 60 * kRate;         // what the buffer holds: 32:00.00
constexpr long kFedSamples = (32L * 60 + 10) * kRate;  // ten seconds more than fits
constexpr long kSpeedUp = 100;                        // times real time
constexpr long kFeedBlock = 8820;                     // 2 ms of wall time at that pace
// Fed but not yet in the take, at most: well inside the device's own buffer,
// so that a machine too busy to keep up slows the feed down instead of
// overflowing it, and whatever is lost is lost by the sound path itself.
constexpr long kMostAhead = 2 * kRate;

// Within each stretch of a prime number of samples, the sample's place times
// a factor of its own, modulo the prime. A dropped or repeated stretch of any
// length shifts the sequence, and a shifted sequence disagrees at almost
// every sample; two samples in a row tell which stretch they belong to.
constexpr long kPeriod = 65521;
constexpr long kMatch = 8;  // samples that must agree to place a piece of the take

long Factor(long period) { return period % (kPeriod - 1) + 1; }

int16_t SignalAt(long i) { return int16_t((i % kPeriod) * Factor(i / kPeriod) % kPeriod - 32760); }

// The inverse of each stretch's factor modulo the prime.
const std::vector<long>& InverseFactors() {
    static const std::vector<long> inverses = [] {
        std::vector<long> result;
        for (long period = 0; period * kPeriod < kFedSamples; ++period) {
            long power = 1;  // Factor^(kPeriod - 2), which is its inverse as kPeriod is prime
            for (long base = Factor(period), e = kPeriod - 2; e > 0; e >>= 1, base = base * base % kPeriod) {
                if (e & 1) power = power * base % kPeriod;
            }
            result.push_back(power);
        }
        return result;
    }();
    return inverses;
}

// Where in the fed signal kMatch samples come from; -1 when nowhere.
long FindInSignal(const int16_t* samples) {
    const long value = long(samples[0]) + 32760;
    if (value < 0 || value >= kPeriod) return -1;
    const std::vector<long>& inverses = InverseFactors();
    for (std::size_t period = 0; period < inverses.size(); ++period) {
        const long i = long(period) * kPeriod + value * inverses[period] % kPeriod;
        bool agrees = i + kMatch <= kFedSamples;
        for (long k = 1; k < kMatch && agrees; ++k) agrees = SignalAt(i + k) == samples[k];
        if (agrees) return i;
    }
    return -1;
}

// How a take differs from an unbroken stretch of the signal.
struct Breaks {
    long count = 0;     // places where the take leaves the signal
    long lost = 0;      // signal samples skipped at those places
    long repeated = 0;  // signal samples given again at those places
    long foreign = 0;   // take samples found nowhere in the signal
    std::string firstFew;
};

// Follows the take through the signal from its first sample, finding the
// signal again wherever it leaves it; stops counting after many breaks.
Breaks FollowSignal(const int16_t* take, long recorded, long first) {
    constexpr long kMostBreaks = 10000;
    Breaks breaks;
    long expected = first;
    for (long i = 0; i < recorded && breaks.count + breaks.foreign < kMostBreaks; ++i, ++expected) {
        if (take[i] == SignalAt(expected)) continue;
        const long found = i + kMatch <= recorded ? FindInSignal(take + i) : -1;
        if (found < 0) {
            ++breaks.foreign;
            continue;
        }
        ++breaks.count;
        const long shift = found - expected;
        (shift > 0 ? breaks.lost : breaks.repeated) += std::abs(shift);
        if (breaks.count <= 5) {
            char line[128];
            std::snprintf(line, sizeof line, "at %.3f s of the take %ld samples %s; ", double(i) / kRate,
                          std::abs(shift), shift > 0 ? "lost" : "again");
            breaks.firstFew += line;
        }
        expected = found;
    }
    return breaks;
}

// A line of /proc/self/status, in kB. It allocates nothing, so sampling it
// often does not itself grow the process (freed blocks stay resident for a
// while under the address sanitizer).
long StatusKb(const char* field) {
    char text[4096];
    const int fd = open("/proc/self/status", O_RDONLY);
    if (fd < 0) return -1;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    text[std::max<ssize_t>(n, 0)] = 0;
    const char* line = std::strstr(text, field);
    return line ? std::atol(line + std::strlen(field)) : -1;
}

// Writes the signal into the pipe from its own thread, paced at kSpeedUp
// times real time and never more than kMostAhead beyond the take. It never
// blocks for long, so a failing test still ends.
class Feeder {
public:
    Feeder() : thread([this] { Feed(); }) {}
    ~Feeder() {
        stop = true;
        thread.join();
    }
    long LargestBacklog() const { return largestBacklog; }
    // What the take holds so far; the feeder keeps at most kMostAhead beyond it.
    void SetTaken(long samples) { taken = samples; }

private:
    void Feed() {
        // Non-blocking, so a server that is gone is an error and not a hang.
        const int fd = open(SoundServer::fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0 && SoundServer::PacesItsPipe()) {
            FeedOnTheClock(fd);
        } else if (fd >= 0) {
            auto next = Clock::now();
            std::vector<int16_t> block(kFeedBlock);
            while (written < kFedSamples && !stop) {
                const long count = std::min(kFeedBlock, kFedSamples - written);
                for (long i = 0; i < count; ++i) block[std::size_t(i)] = SignalAt(written + i);
                while (written - taken > kMostAhead && !stop) std::this_thread::sleep_for(100us);
                largestBacklog = std::max(largestBacklog.load(), written - taken);
                if (!WriteAll(fd, block.data(), std::size_t(count) * 2)) break;
                written += count;
                // After a wait the pace starts again from now, without a burst.
                next = std::max(next, Clock::now() - 1ms) +
                       std::chrono::microseconds(count * 1000000 / (kRate * kSpeedUp));
                std::this_thread::sleep_until(next);
            }
        }
        if (fd >= 0) close(fd);
    }

    // A pipe read at the pace of the server's clock is fed as a card would
    // feed it: a hundredth of a second at a time, a little ahead of that clock,
    // so that it neither runs dry nor fills up.
    void FeedOnTheClock(int fd) {
        constexpr long kBlock = kRate / 100;
        const auto start = Clock::now() - 100ms;
        std::vector<int16_t> block(kBlock);
        while (written < kFedSamples && !stop) {
            const long count = std::min(kBlock, kFedSamples - written);
            for (long i = 0; i < count; ++i) block[std::size_t(i)] = SignalAt(written + i);
            largestBacklog = std::max(largestBacklog.load(), written - taken);
            if (!WriteAll(fd, block.data(), std::size_t(count) * 2)) break;
            written += count;
            std::this_thread::sleep_until(start + std::chrono::microseconds(written * 1000000 / kRate));
        }
    }

    bool WriteAll(int fd, const void* bytes, std::size_t size) {
        const auto* next = static_cast<const char*>(bytes);
        while (size > 0 && !stop) {
            pollfd ready{fd, POLLOUT, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            const ssize_t n = write(fd, next, size);
            if (n < 0 && errno == EAGAIN) continue;
            if (n <= 0) return false;
            next += n;
            size -= std::size_t(n);
        }
        return size == 0;
    }

    std::atomic<bool> stop{false};
    std::atomic<long> written{0};
    std::atomic<long> taken{0};
    std::atomic<long> largestBacklog{0};
    std::thread thread;
};

// Samples the resident size every millisecond and keeps the largest.
class ResidentPeak {
public:
    ResidentPeak()
        : thread([this] {
              while (!stop) {
                  peak = std::max(peak.load(), StatusKb("VmRSS:"));
                  std::this_thread::sleep_for(1ms);
              }
          }) {}
    // The largest resident size seen, in kB, including one last look.
    long Stop() {
        stop = true;
        thread.join();
        return std::max(peak.load(), StatusKb("VmRSS:"));
    }

private:
    std::atomic<bool> stop{false};
    std::atomic<long> peak{0};
    std::thread thread;
};

class FullTake : public ::testing::TestWithParam<SoundServerKind> {
protected:
    void SetUp() override {
        std::signal(SIGPIPE, SIG_IGN);  // a server that dies mid-feed is a failed write, not the end
        SoundServer::Start(GetParam());
        ASSERT_GT(SoundServer::pid, 0) << "the private sound server did not start";
        ASSERT_TRUE(saveFolder.isValid());
        harness = std::make_unique<AppHarness>([] { return CreateSystemSoundInputDevice(); });
    }

    void TearDown() override {
        harness.reset();
        SoundServer::Stop();
    }

    RamSoundBuffer& Buffer() { return *harness->App().GetRamSoundBuffer(); }

    // Idle passes while the real device delivers, until the take has stopped
    // by itself or has not grown for a few seconds.
    void RecordUntilFull(Feeder& feeder) {
        const auto giveUp = Clock::now() + (SoundServer::PacesItsPipe() ? 2100s : 400s);
        long taken = 0;
        auto grewAt = Clock::now();
        while (MainObject::GetIdleEventTimer() && Clock::now() < giveUp && Clock::now() < grewAt + 5s) {
            harness->Clock().Run(0.02);  // long enough for the idle timer to fire at least once
            QCoreApplication::processEvents();
            if (Buffer().GetBufferNumRecordedShorts() != taken) {
                taken = Buffer().GetBufferNumRecordedShorts();
                grewAt = Clock::now();
                feeder.SetTaken(taken);
            }
            std::this_thread::sleep_for(1ms);
        }
        feeder.SetTaken(kFedSamples);  // the rest goes nowhere, and may come at full pace
    }

    // Every sample of the take must be the next one of the signal, from its
    // first sample on; where it is not, the message says what happened.
    void ExpectEverySampleRight() {
        // A pipe read at the pace of the server's clock gives silence until
        // the feed begins; the take is the signal from there on.
        const int16_t* start = Buffer().GetStart();
        const long lead =
            SoundServer::PacesItsPipe() ? LeadingSilence(start, Buffer().GetBufferNumRecordedShorts()) : 0;
        const int16_t* take = start + lead;
        const long recorded = Buffer().GetBufferNumRecordedShorts() - lead;
        ASSERT_GE(recorded, kMatch);
        const long first = FindInSignal(take);
        ASSERT_GE(first, 0) << "the take does not begin with the signal; it begins " << take[0] << ", " << take[1]
                            << ", " << take[2] << ", " << take[3];
        EXPECT_EQ(first, 0) << "the take misses the first samples of the signal";
        const Breaks breaks = FollowSignal(take, recorded, first);
        std::printf("full take: %ld samples; %ld breaks, %ld samples lost, %ld again, %ld from nowhere\n", recorded,
                    breaks.count, breaks.lost, breaks.repeated, breaks.foreign);
        EXPECT_EQ(breaks.count + breaks.foreign, 0)
            << "the take leaves the signal " << breaks.count << " times (" << breaks.lost << " samples lost, "
            << breaks.repeated << " again) and holds " << breaks.foreign << " samples from nowhere in it; "
            << breaks.firstFew;
    }

    // The saved file, read with libsndfile, against the buffer.
    void ExpectFileEqualsTake(const QString& path) {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
        EXPECT_EQ(info.samplerate, kRate);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.frames, kFullTake);
        const int16_t* take = Buffer().GetStart();
        std::vector<short> block(1 << 20);
        long read = 0;
        long firstDifferent = -1;
        while (firstDifferent < 0) {
            const sf_count_t n = sf_readf_short(file, block.data(), sf_count_t(block.size()));
            if (n <= 0) break;
            const long count = std::min(long(n), kFullTake - read);
            if (std::memcmp(block.data(), take + read, std::size_t(std::max(count, 0L)) * 2) != 0) {
                for (long i = 0; i < count && firstDifferent < 0; ++i) {
                    if (block[std::size_t(i)] != take[read + i]) firstDifferent = read + i;
                }
            }
            read += n;
        }
        sf_close(file);
        EXPECT_EQ(firstDifferent, -1) << "the file differs from the take first at frame " << firstDifferent;
        EXPECT_EQ(read, kFullTake);
    }

    QTemporaryDir saveFolder;  // holds the saved take; removed whatever the outcome
    std::unique_ptr<AppHarness> harness;
};

TEST_P(FullTake, StopsByItselfAtFullHoldsEverySampleAndSavesBitForBit) {
    ASSERT_EQ(Buffer().GetBufferSizeShorts(), kFullTake);
    ASSERT_EQ(harness->Beeps(), 0) << "the input did not open";
    harness->Command('rec+');
    ASSERT_TRUE(harness->App().GetSoundSourceInterface()->GetIsRecording()) << "recording did not start";
    {
        const auto start = Clock::now();
        Feeder feeder;
        RecordUntilFull(feeder);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("full take: recorded in %.1f s (%.0f times real time), fed at most %ld samples ahead of it\n",
                    seconds, double(Buffer().GetBufferNumRecordedShorts()) / kRate / seconds,
                    feeder.LargestBacklog());
    }
    ExpectEverySampleRight();  // first, as it tells what happened to a take that fell short
    ASSERT_FALSE(harness->App().GetSoundSourceInterface()->GetIsRecording())
        << "the take did not stop by itself; it holds " << Buffer().GetBufferNumRecordedShorts() << " of "
        << kFullTake << " samples";
    EXPECT_EQ(MainObject::GetIdleEventTimer(), nullptr) << "the idle timer outlived the take";
    EXPECT_TRUE(Buffer().GetBufferFull());
    ASSERT_EQ(Buffer().GetBufferNumRecordedShorts(), kFullTake);

    const long residentAtFull = StatusKb("VmRSS:");
    const QString path = saveFolder.filePath("full take.aiff");
    harness->ScriptSaveAnswer(path);
    ResidentPeak peak;
    harness->Command('svaf');
    const long residentDuringSave = peak.Stop();
    std::printf("full take: resident %ld kB at full, at most %ld kB during the save (%+ld kB)\n", residentAtFull,
                residentDuringSave, residentDuringSave - residentAtFull);
    RecordProperty("ResidentAtFullKB", std::to_string(residentAtFull));
    RecordProperty("PeakResidentDuringSaveKB", std::to_string(residentDuringSave));
    EXPECT_TRUE(harness->Alerts().empty()) << "the save failed";
    EXPECT_LE(residentDuringSave - residentAtFull, 16 * 1024) << "the save holds more than a block beside the take";
    ExpectFileEqualsTake(path);
}

INSTANTIATE_TEST_SUITE_P(Servers, FullTake, kEverySoundServer, SoundServerName);

}  // namespace
