// Finds where sound input was lost, from when it arrives. PulseAudio drops
// what no longer fits a record stream's queue without a word to the client.
// So the input's own position, the count of samples that arrived, is set
// against the monotonic clock. While nothing is lost the clock keeps level
// with the position, apart from delivery jitter and a slow drift of the sound
// card's clock, both tracked here; a loss leaves the clock ahead of the
// position for good, by the length of what was lost.
#pragma once

#include "SoundInputDevice.h"

#include <cstdint>
#include <optional>

class DropoutDetector {
public:
    explicit DropoutDetector(double sampleRate) : rate(sampleRate) {}

    // Notes samples taken in by a read that began at from and ended at to,
    // seconds on the monotonic clock; a long read of a backlog takes in what
    // arrives meanwhile too. A read that found nothing is noted with no
    // samples. Returns a dropout once it is certain: a second of steady
    // arrival after the loss.
    std::optional<SoundInputDropout> Arrived(double from, double to, int64_t samples);
    // The input paused on purpose: time without sound from here to the next
    // arrival is no loss.
    void Restart() { anchored = false; }

    // A loss shorter than this is not told apart from late delivery.
    static constexpr double sThresholdSeconds = 0.01;
    // How long the clock must stay ahead, falling back by no more than
    // sSettledSeconds, before a loss is certain.
    static constexpr double sSettleSeconds = 1.0;
    static constexpr double sSettledSeconds = 0.002;
    // Drift of the sound card's clock is followed once per this time.
    static constexpr double sDriftWindowSeconds = 2.0;
    // No arrival for this long, or a read that lasted this long, means the
    // flow stopped and began again.
    static constexpr double sPauseSeconds = 0.25;
    static constexpr double sLongReadSeconds = 1.0;

private:
    double Lag(double seconds) const { return (seconds - anchorTime) * rate - double(count - anchorCount); }
    void Anchor(double seconds);
    void FollowDrift(double seconds, double lag);
    void Open(double from, double to, double lag, int64_t countBefore);
    void FlowBegan(double from);
    std::optional<SoundInputDropout> Settle(double seconds, double lag);
    double lastArrival = 0.0;  // when the last read ended

    double rate;
    int64_t count = 0;  // samples that arrived since the start
    bool anchored = false;
    double anchorTime = 0.0;
    int64_t anchorCount = 0;
    double baseline = 0.0;  // the lag, in samples, of the quickest deliveries
    double windowStart = 0.0;
    double windowLow = 0.0;
    // A rise of the lag under watch: when it began and how low it fell since.
    bool rising = false;
    double riseTime = 0.0;
    int64_t riseCountBefore = 0;
    double floorLag = 0.0;
    double floorTime = 0.0;
    // Whether sound has come since the read that opened the rise, and when a
    // look last found none.
    bool awaitingFlow = false;
    double lastEmptyLook = 0.0;
};
