/*
 * Runs a SoundDetector over a take already in memory by pretending that it grows piece by piece,
 * then finishes it. Since the take's start stays held throughout, firstHeld is 0 in every call.
 */
#include "TakeDetection.h"

#include <algorithm>

namespace {

// Two seconds of sound between looks at the progress bar.
constexpr int64_t kPiece = 2 * SoundSection::sSampleRate;

}  // namespace

std::optional<std::vector<DetectedEvent>> DetectInTake(const int16_t* take, int64_t recorded,
                                                       const DetectorSettings& settings,
                                                       const DetectionProgress& progress) {
    SoundDetector detector(settings);
    std::vector<DetectedEvent> events;
    // A take of 200000 samples is followed up to 88200, 176400 and 200000. An empty one makes a
    // single pass, reports 1.0 and leaves at the break.
    for (int64_t upTo = std::min(kPiece, recorded);; upTo = std::min(upTo + kPiece, recorded)) {
        for (const DetectedEvent& e : detector.Follow({take, 0, upTo})) events.push_back(e);
        if (progress && !progress(recorded > 0 ? double(upTo) / double(recorded) : 1.0)) return std::nullopt;
        if (upTo == recorded) break;
    }
    for (const DetectedEvent& e : detector.Finish({take, 0, recorded})) events.push_back(e);
    return events;
}
