#include "PacedFeeder.h"

#include "PrivateSoundServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kBlock = 441;
constexpr long kRate = 44100;
constexpr int kTold = 4;  // samples in a row that tell a place
constexpr long kLongestLoss = 70 * kRate;  // looked for beyond a gap

// Where in the signal any four samples in a row stand, for the places of a
// window that slides forward along a take: each place is looked up once and
// added once, so describing a take costs time in proportion to its length
// and the longest loss searched, never their product.
class SignalIndex {
public:
    explicit SignalIndex(long from) : begin(from), end(from) {}

    // The place in [from, from + kLongestLoss) whose samples the take's next
    // ones are, or -1. Places before from are no longer looked for.
    long Find(const int16_t* take, long from) {
        DropBefore(from);
        const uint64_t key = KeyOf(take);
        for (;;) {
            const auto hit = places.find(key);
            if (hit != places.end() && hit->second >= from) return hit->second;
            if (end >= from + kLongestLoss) return -1;
            Extend(std::min(from + kLongestLoss, end + std::max<long>(end - begin, 4096)));
        }
    }

private:
    static uint64_t KeyOf(const int16_t* samples) {
        uint64_t key = 0;
        for (int k = 0; k < kTold; ++k) key = key << 16 | uint16_t(samples[k]);
        return key;
    }
    // Each new place's key is the last one's shifted by one sample.
    void Extend(long to) {
        for (; end < to; ++end) {
            if (keys.empty()) {
                for (int k = 0; k < kTold - 1; ++k) rolling = rolling << 16 | uint16_t(PlaceSignalAt(end + k));
            }
            rolling = rolling << 16 | uint16_t(PlaceSignalAt(end + kTold - 1));
            keys.push_back(rolling);
            places.emplace(rolling, end);
        }
    }
    void DropBefore(long from) {
        for (; begin < std::min(from, end); ++begin) {
            places.erase(keys.front());
            keys.pop_front();
        }
        if (begin < from) {
            begin = end = from;
            rolling = 0;
        }
    }

    long begin, end;  // the places indexed
    uint64_t rolling = 0;  // the key of the place before end
    std::deque<uint64_t> keys;  // of the places indexed, in order
    std::unordered_map<uint64_t, long> places;
};

bool MatchesAt(const int16_t* take, long place) {
    for (int k = 0; k < kTold; ++k) {
        if (take[k] != PlaceSignalAt(place + k)) return false;
    }
    return true;
}

}  // namespace

// A hash of the place, kept well inside the 16-bit range: no stretch of the
// signal repeats, so a take's samples can be placed after any gap.
int16_t PlaceSignalAt(long i) {
    uint64_t x = uint64_t(i) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    return int16_t(long(x % 30001) - 15000);
}

long PlaceInSignal(const int16_t* take) {
    for (long place = 0; place < 30 * kRate; ++place) {
        if (MatchesAt(take, place)) return place;
    }
    return -1;
}

long LeadingSilence(const int16_t* take, long count) {
    long i = 0;
    while (i < count && take[i] == 0) ++i;
    return i;
}

std::vector<SignalLoss> LossesInTake(const int16_t* take, long count, long first) {
    std::vector<SignalLoss> losses;
    SignalIndex index(first);
    long place = first;  // of the take's sample i in the signal
    long i = 0;
    while (i + kTold <= count) {
        if (take[i] == PlaceSignalAt(place)) {
            ++i;
            ++place;
            continue;
        }
        // Skips samples that are not the signal until the signal goes on.
        // Silence, as a server may send while no sound comes, is passed over
        // without a search.
        const long lostAt = i;
        long found = index.Find(take + i, place);
        while (found < 0 && i + kTold < count) {
            if (take[++i] != 0) found = index.Find(take + i, place);
        }
        if (found < 0) break;
        losses.push_back({lostAt, found - place - (i - lostAt)});
        place = found;
    }
    return losses;
}

bool WriteToPipe(int fd, const int16_t* samples, long count, std::chrono::milliseconds patience) {
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + patience;
    const char* bytes = reinterpret_cast<const char*>(samples);
    std::size_t left = std::size_t(count) * sizeof(int16_t);
    while (left > 0) {
        const ssize_t n = write(fd, bytes, left);
        if (n > 0) {
            bytes += n;
            left -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
        pollfd room{fd, POLLOUT, 0};
        if (wait.count() <= 0 || poll(&room, 1, int(wait.count())) <= 0) return false;
    }
    return true;
}

void KeepTimeLikeACard() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

PacedFeeder::PacedFeeder(double seconds, double speed, long from)
    : thread([this, seconds, speed, from] { Feed(seconds, speed, from); }) {}

PacedFeeder::~PacedFeeder() {
    stop = true;
    thread.join();
}

void PacedFeeder::Feed(double seconds, double speed, long from) {
    KeepTimeLikeACard();
    const int fd = open(SoundServer::fifo.c_str(), O_WRONLY);  // waits for the server to read
    if (fd < 0) return;
    fcntl(fd, F_SETFL, O_NONBLOCK);
    const long total = long(seconds * 44100);
    std::vector<int16_t> block(kBlock);
    // A pipe read at the pace of the server's clock must never run dry while
    // the signal flows, and gives up its last part only when more follows,
    // as a card's sound always does.
    const bool clocked = SoundServer::PacesItsPipe();
    const auto lead = std::chrono::microseconds(clocked ? 100000 : 0);
    const auto start = std::chrono::steady_clock::now();
    for (long written = 0; written < total && !stop; written += kBlock) {
        for (int i = 0; i < kBlock; ++i) block[std::size_t(i)] = PlaceSignalAt(from + written + i);
        if (!WriteToPipe(fd, block.data(), kBlock)) break;
        std::this_thread::sleep_until(start - lead +
                                      std::chrono::microseconds(long(double(written + kBlock) * 1e6 / 44100 / speed)));
    }
    if (clocked && !stop) {
        const std::vector<int16_t> silence(4410);
        WriteToPipe(fd, silence.data(), long(silence.size()));
    }
    close(fd);
    done = !stop;
}
