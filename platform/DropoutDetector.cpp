#include "DropoutDetector.h"

#include <algorithm>
#include <cmath>

// The lag is how many samples the clock says should have arrived beyond the
// ones that did. Its lowest values come from the quickest deliveries; that
// floor is the baseline.
std::optional<SoundInputDropout> DropoutDetector::Arrived(double seconds, int64_t samples) {
    if (samples <= 0) return std::nullopt;
    const int64_t countBefore = count;
    count += samples;
    if (!anchored) {
        Anchor(seconds);
        return std::nullopt;
    }
    const double lag = Lag(seconds);
    if (rising) return Settle(seconds, lag);
    if (lag > baseline + sThresholdSeconds * rate) {
        Open(seconds, lag, countBefore);
    } else {
        FollowDrift(seconds, lag);
    }
    return std::nullopt;
}

void DropoutDetector::Anchor(double seconds) {
    anchored = true;
    rising = false;
    anchorTime = seconds;
    anchorCount = count;
    baseline = 0.0;
    windowStart = seconds;
    windowLow = 0.0;
}

// Quicker delivery lowers the baseline at once; a card clock slower than the
// monotonic one raises it, a little in each window.
void DropoutDetector::FollowDrift(double seconds, double lag) {
    baseline = std::min(baseline, lag);
    windowLow = std::min(windowLow, lag);
    if (seconds - windowStart < sDriftWindowSeconds) return;
    baseline = std::max(baseline, windowLow);
    windowStart = seconds;
    windowLow = lag;
}

// The first arrival after a stall marks when sound flowed again: whatever the
// sound server kept during the stall comes at once, and sound captured from
// then on follows it. Its own lag may be lower than the settled one, since a
// long read of the backlog takes in fresh sound too.
void DropoutDetector::Open(double seconds, double lag, int64_t countBefore) {
    rising = true;
    floorLag = lag;
    riseTime = floorTime = seconds;
    riseCountBefore = countBefore;
}

// While the server's backlog is read the lag falls; if it settles above the
// baseline, what is missing lies where the sound captured when the rise began
// begins: the server keeps the oldest sound and drops what does not fit.
std::optional<SoundInputDropout> DropoutDetector::Settle(double seconds, double lag) {
    // The backlog is read once the lag stops falling by more than a little.
    if (lag < floorLag - sSettledSeconds * rate) floorTime = seconds;
    floorLag = std::min(floorLag, lag);
    if (floorLag <= baseline + sThresholdSeconds * rate) {
        rising = false;
        baseline = std::min(baseline, floorLag);
        windowStart = seconds;
        windowLow = lag;
        return std::nullopt;
    }
    if (seconds - floorTime < sSettleSeconds) return std::nullopt;
    const auto capturedAtRise = int64_t(std::llround((riseTime - anchorTime) * rate - floorLag)) + anchorCount;
    const SoundInputDropout dropout{std::clamp(capturedAtRise, riseCountBefore, count),
                                    int64_t(std::llround(floorLag - baseline))};
    rising = false;
    baseline = floorLag;
    windowStart = seconds;
    windowLow = lag;
    return dropout;
}
