#include "FileDetection.h"

#include "SoundFileStream.h"

#include <algorithm>
#include <vector>

namespace {

// Samples decoded at a time: a second and a half, small beside what an
// event may need held.
constexpr int64_t kBlock = 1 << 16;

// The samples of the file from firstHeld on, as far as read.
class HeldSamples {
public:
    HeldSound Sound() const { return {samples.data(), firstHeld, firstHeld + int64_t(samples.size())}; }

    // Lets go of the samples before first once they are half of what is
    // held, so that each sample is moved a bounded number of times.
    void KeepFrom(int64_t first) {
        const int64_t drop = std::min(first - firstHeld, int64_t(samples.size()));
        if (drop <= 0 || drop < int64_t(samples.size()) / 2) return;
        samples.erase(samples.begin(), samples.begin() + drop);
        firstHeld += drop;
    }

    // The next block of the stream; false at its end.
    bool Read(SoundFileStream& stream) {
        const std::size_t old = samples.size();
        samples.resize(old + std::size_t(kBlock));
        const int64_t n = stream.Next(samples.data() + old, kBlock);
        samples.resize(old + std::size_t(n));
        return n > 0;
    }

    int64_t Held() const { return int64_t(samples.size()); }

private:
    std::vector<int16_t> samples;
    int64_t firstHeld = 0;
};

bool TellAll(const std::vector<DetectedEvent>& events, const HeldSound& sound, const DetectedEventSink& sink) {
    return std::all_of(events.begin(), events.end(), [&](const DetectedEvent& event) { return sink(event, sound); });
}

}  // namespace

FileDetectionResult DetectInFile(const QString& path, const DetectorSettings& settings, const DetectedEventSink& sink) {
    FileDetectionResult result;
    SoundFileStream stream;
    if (!stream.Open(path)) {
        result.failure = stream.GetFailure();
        return result;
    }
    SoundDetector detector(settings);
    HeldSamples held;
    while (held.Read(stream)) {
        result.mostHeld = std::max(result.mostHeld, held.Held());
        if (!TellAll(detector.Follow(held.Sound()), held.Sound(), sink)) return result;
        held.KeepFrom(detector.FirstNeeded());
    }
    result.numSamples = stream.GetNumSamples();
    result.failure = stream.GetFailure();
    if (result.failure.isEmpty() && result.numSamples == 0) result.failure = "the file holds no sound";
    if (result.failure.isEmpty()) TellAll(detector.Finish(held.Sound()), held.Sound(), sink);
    return result;
}
