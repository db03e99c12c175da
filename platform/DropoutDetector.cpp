#include "DropoutDetector.h"

#include <algorithm>
#include <cmath>

// The lag is how many samples the clock says should have arrived beyond the
// ones that did. Its lowest values come from the quickest deliveries; that
// floor is the baseline.
// The lag is taken at the end of the read, when all it took in had arrived.
std::optional<SoundInputDropout> DropoutDetector::Arrived(double from, double to, int64_t samples) {
    if (samples <= 0) {
        if (rising && awaitingFlow) lastEmptyLook = to;
        return std::nullopt;
    }
    const int64_t countBefore = count;
    count += samples;
    const bool resumed = from - lastArrival > sPauseSeconds || to - from > sLongReadSeconds;
    lastArrival = to;
    if (!anchored) {
        Anchor(to);
        return std::nullopt;
    }
    const double lag = Lag(to);
    // A rise under watch that the flow's stop interrupts was late delivery,
    // unless the flow began again no further behind than before: then the
    // reader was only held up while the backlog was read. The rise that
    // counts begins when the flow begins again.
    if (rising && (!resumed || lag <= floorLag + sThresholdSeconds * rate)) {
        FlowBegan(from);
        return Settle(to, lag);
    }
    if (lag > baseline + sThresholdSeconds * rate) {
        Open(from, to, lag, countBefore);
    } else {
        FollowDrift(to, lag);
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

// The read that first took in sound after a stall began when sound flowed
// again: whatever the sound server kept during the stall comes at once, and
// sound captured from then on follows it. A read held up by the stall itself
// ended when the flow began again.
void DropoutDetector::Open(double from, double to, double lag, int64_t countBefore) {
    rising = true;
    floorLag = lag;
    riseTime = to - from > sLongReadSeconds ? to : from;
    floorTime = to;
    riseCountBefore = countBefore;
    awaitingFlow = true;
    lastEmptyLook = riseTime;
}

// The first read after a stall may take in only what the sound library held
// from before it, while the sound server has not yet made room again. Looks
// that then find nothing show the flow had not begun; it began between the
// last of them and the read that took in sound again.
void DropoutDetector::FlowBegan(double from) {
    if (!awaitingFlow) return;
    awaitingFlow = false;
    if (lastEmptyLook > riseTime && from > lastEmptyLook) riseTime = (lastEmptyLook + from) / 2.0;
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
