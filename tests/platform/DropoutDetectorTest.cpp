// The detector against a model of the sound path: a card captures 441
// samples every 10 ms on its own clock, the sound server queues them up to a
// capacity and drops what does not fit, and the reader drains the queue every
// 5 ms unless it is stopped. The model knows where the take truly lacks
// sound; the detector must find the same within 50 ms.
#include "DropoutDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr double kNever = 1e9;
constexpr int64_t kTolerance = 2205;  // 50 ms

struct PathCase {
    const char* name;
    double cardClockRatio;     // card seconds per monotonic second
    double stallAt, stallFor;  // the reader stops (seconds)
    double serverQueueSeconds;
    double silentAt, silentFor;  // the card delivers nothing, and that sound is lost
    double pauseAt, pauseFor;    // the input is paused on purpose
    double seconds;
    // Seconds of sound one read takes in per second it lasts; 0 reads at
    // once. A slow read of a backlog takes in sound captured meanwhile too.
    double readSpeed = 0.0;
    double hiccupAt = kNever;  // the reader misses reads here, which loses nothing
    bool stallInsideARead = false;  // the reader stops after it noted the time
    // After the stall the sound server goes on dropping for this long: the
    // reader finds only what its sound library held from before the stall.
    double serverLateFor = 0.0;
    double hiccupFor = 0.02;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

struct Outcome {
    std::vector<SoundInputDropout> truth, found;
};

// The card and the server's queue, up to a moment.
class SoundPath {
public:
    explicit SoundPath(const PathCase& c) : c(c) {}

    void CaptureUntil(double t, Outcome& out) {
        for (; now + 0.005 <= t; now += 0.005) {
            cardTime += 0.005 * c.cardClockRatio;
            const auto due = int64_t(std::floor(cardTime * 100.0)) * 441 - captured;
            if (due <= 0) continue;
            captured += due;
            const bool silent = now >= c.silentAt && now < c.silentAt + c.silentFor;
            const int64_t room = int64_t(c.serverQueueSeconds * kRate) - (queued - held);
            const int64_t kept = silent ? 0 : std::min(due, room);
            if (kept < due && !dropping) out.truth.push_back({taken + queued + kept, 0});
            if (kept < due) out.truth.back().length += due - kept;
            dropping = kept < due;
            queued += kept;
        }
    }

    int64_t Read() {
        const int64_t read = queued;
        taken += read;
        queued = 0;
        held = 0;
        return read;
    }

    // What the reader's sound library already holds: it has left the server's
    // queue, and the reader gets it while the server does not answer.
    int64_t ReadHeld() {
        const int64_t read = held;
        taken += read;
        queued -= read;
        held = 0;
        return read;
    }

    void HoldForTheReader() { held = queued; }

    double now = 0.0;

private:
    const PathCase& c;
    double cardTime = 0.0;
    int64_t captured = 0, queued = 0, taken = 0, held = 0;
    bool dropping = false;
};

Outcome Simulate(const PathCase& c) {
    DropoutDetector detector(kRate);
    Outcome out;
    SoundPath path(c);
    for (double t = 0.0; t < c.seconds; t += 0.005) {
        if (t >= c.pauseAt && t < c.pauseAt + c.pauseFor) {
            path.now = t;  // nothing is captured while paused
            continue;
        }
        if (t >= c.pauseAt + c.pauseFor && t < c.pauseAt + c.pauseFor + 0.005) detector.Restart();
        path.CaptureUntil(t, out);
        const double stamp = t;  // the reader notes the time before it reads
        if (c.stallInsideARead && t >= c.stallAt && t < c.stallAt + 0.005) {
            const int64_t read = path.Read();  // what was there before the stall
            t = c.stallAt + c.stallFor;
            path.CaptureUntil(t, out);
            if (const auto d = detector.Arrived(stamp, t, read)) out.found.push_back(*d);
            continue;
        }
        if (t >= c.stallAt && t < c.stallAt + 0.005) path.HoldForTheReader();
        if (t >= c.stallAt && t < c.stallAt + c.stallFor) continue;
        if (t >= c.hiccupAt && t < c.hiccupAt + c.hiccupFor) continue;
        const double stallEnd = c.stallAt + c.stallFor;
        const bool serverLate = t >= stallEnd && t < stallEnd + c.serverLateFor;
        int64_t read = serverLate ? path.ReadHeld() : path.Read();
        if (c.readSpeed > 0.0 && read > 0) {
            t += double(read) / kRate / c.readSpeed;
            path.CaptureUntil(t, out);
            read += path.Read();
        }
        if (const auto d = detector.Arrived(stamp, t, read)) out.found.push_back(*d);
    }
    return out;
}

class DropoutDetectorPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(DropoutDetectorPath, FindsEachLossAtItsPlaceWithItsLength) {
    const Outcome out = Simulate(GetParam());
    ASSERT_EQ(out.found.size(), out.truth.size());
    for (std::size_t i = 0; i < out.truth.size(); ++i) {
        EXPECT_NEAR(double(out.found[i].position), double(out.truth[i].position), kTolerance) << "dropout " << i;
        EXPECT_NEAR(double(out.found[i].length), double(out.truth[i].length), kTolerance) << "dropout " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DropoutDetectorPath,
    ::testing::Values(
        PathCase{"Steady", 1.0, kNever, 0, 49, kNever, 0, kNever, 0, 20},
        PathCase{"CardClockSlow", 0.9998, kNever, 0, 49, kNever, 0, kNever, 0, 600},
        PathCase{"CardClockFast", 1.0002, kNever, 0, 49, kNever, 0, kNever, 0, 600},
        PathCase{"StallWithinTheServerQueue", 1.0, 2, 40, 49, kNever, 0, kNever, 0, 50},
        PathCase{"StallBeyondTheServerQueue", 1.0, 2, 60, 49, kNever, 0, kNever, 0, 70},
        PathCase{"StallWithASlowReadOfTheBacklog", 1.0, 2, 60, 49, kNever, 0, kNever, 0, 70, 200},
        PathCase{"StallRightAfterALateDelivery", 1.0, 2, 60, 49, kNever, 0, kNever, 0, 70, 200, 1.975},
        PathCase{"StallInsideARead", 1.0, 2, 60, 49, kNever, 0, kNever, 0, 70, 200, kNever, true},
        PathCase{"StallWithTheServerLateToMakeRoom", 1.0, 2.013, 60, 49, kNever, 0, kNever, 0, 70, 0, kNever, false,
                 0.08},
        PathCase{"ReaderHeldUpWhileTheBacklogSettles", 1.0, 2, 60, 49, kNever, 0, kNever, 0, 70, 200, 62.5, false, 0,
                 0.4},
        PathCase{"ShortQueueShortStall", 1.0, 3, 0.5, 0.2, kNever, 0, kNever, 0, 8},
        PathCase{"StallOnASlowCard", 0.9998, 300, 60, 49, kNever, 0, kNever, 0, 400},
        PathCase{"CardSilentForAWhile", 1.0, kNever, 0, 49, 5, 0.3, kNever, 0, 10},
        PathCase{"TwoLosses", 1.0, 2, 3, 1, 20, 0.5, kNever, 0, 30},
        PathCase{"PausedOnPurpose", 1.0, kNever, 0, 49, kNever, 0, 3, 5, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// Sound that pours in faster than real time, as a backlog does, loses nothing.
TEST(DropoutDetector, ABurstFasterThanRealTimeIsNoLoss) {
    DropoutDetector detector(kRate);
    for (int i = 0; i < 2000; ++i) EXPECT_FALSE(detector.Arrived(i * 0.005, i * 0.005, 441 * 50));
    for (int i = 2000; i < 4000; ++i) EXPECT_FALSE(detector.Arrived(i * 0.005, i * 0.005, 441 / 2 + (i % 2)));
}

}  // namespace
