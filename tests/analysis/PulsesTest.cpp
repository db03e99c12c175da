// Pulse trains of known onsets, lengths and intervals, found in the band
// envelope on the spectrogram's default columns.
#include "AnalysisSignals.h"
#include "Pulses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using namespace testsound;

constexpr double kToneHz = 4000.0;
// About 2.9 ms, the distance between two envelope columns and so the finest step in which the
// tests expect an onset or an end to be placed.
const double kHop = 128.0 / kRate;  // the default columns' hop

struct Train {
    std::vector<double> onsets;
    double length;
};

// count pulses, the first at 0.1 s, each interval varied by up to +/- jitter of itself.
Train MakeTrain(int count, double length, double interval, double jitter) {
    std::mt19937 random(17);
    std::uniform_real_distribution<double> vary(-jitter, jitter);
    Train train{{0.1}, length};
    // Each onset builds on the one before, so the variations add up along the train. The expected
    // times must therefore be read from onsets and not computed as i * interval.
    for (int i = 1; i < count; ++i) train.onsets.push_back(train.onsets.back() + interval * (1.0 + vary(random)));
    return train;
}

std::vector<int16_t> Sound(const Train& train, double noiseRms) {
    // The 0.1 s after the last pulse lets it end inside the section, so that its end is measured
    // and not cut off.
    std::vector<double> x = Zeros(train.onsets.back() + train.length + 0.1);
    for (double onset : train.onsets)
        for (int64_t i = At(onset); i < At(onset + train.length); ++i)
            x[std::size_t(i)] = 16000.0 * std::sin(2.0 * std::numbers::pi * kToneHz * double(i) / kRate);
    // The noise comes last because the loop above assigns samples instead of adding to them and
    // would wipe out noise under the pulses.
    AddWhiteNoise(x, noiseRms, 9);
    return Recorded(x);
}

// The band from 3000 to 5000 Hz lies around the 4000 Hz tone, so white noise counts only with the
// part of its power that falls in there. A refusal fails the test and gives an analysis without
// pulses.
PulseAnalysis PulsesOf(const std::vector<int16_t>& take, const PulseSettings& settings = {}) {
    const Refusable<TimeAnalysis> time = AnalyseTime(Whole(take, 3000.0, 5000.0), AnalysisSettings{});
    EXPECT_FALSE(time.IsRefused());
    return time.IsRefused() ? PulseAnalysis{} : FindPulses(time->envelope, settings);
}

struct TrainCase {
    std::string name;
    int count;
    double length, interval, jitter, noiseRms;
};

class PulseTrain : public testing::TestWithParam<TrainCase> {};

TEST_P(PulseTrain, FindsEveryPulseWithinOneHop) {
    const TrainCase& c = GetParam();
    const Train train = MakeTrain(c.count, c.length, c.interval, c.jitter);
    const std::vector<int16_t> take = Sound(train, c.noiseRms);
    const PulseAnalysis a = PulsesOf(take);
    ASSERT_EQ(a.pulses.size(), train.onsets.size());
    double covered = 0.0;
    for (std::size_t i = 0; i < a.pulses.size(); ++i) {
        const Pulse& p = a.pulses[i];
        EXPECT_NEAR(p.start, train.onsets[i], kHop) << "pulse " << i;
        EXPECT_NEAR(p.end, train.onsets[i] + c.length, kHop) << "pulse " << i;
        EXPECT_DOUBLE_EQ(p.duration, p.end - p.start);
        EXPECT_GE(p.peakTime, p.start);
        EXPECT_LE(p.peakTime, p.end);
        covered += p.duration;
    }
    ASSERT_EQ(a.intervals.size(), train.onsets.size() - 1);
    double intervalSum = 0.0, steps = 0.0;
    for (std::size_t i = 0; i < a.intervals.size(); ++i) {
        const double interval = train.onsets[i + 1] - train.onsets[i];
        // The interval runs from onset to onset, not from end to onset. One hop has to cover the
        // errors of both onsets together, so this is stricter than the two checks of start above.
        EXPECT_NEAR(a.intervals[i].interval, interval, kHop);
        EXPECT_DOUBLE_EQ(a.intervals[i].gap, a.pulses[i + 1].start - a.pulses[i].end);
        intervalSum += a.intervals[i].interval;
        if (i > 0) steps += std::abs(a.intervals[i].interval - a.intervals[i - 1].interval);
    }
    const double duration = double(take.size()) / kRate;
    // Both are taken over the whole section, with its silent margins. The Regular train lasts
    // about 0.92 s, so 8 pulses of 20 ms give about 8.7 pulses per second and a duty cycle of
    // about 0.17.
    EXPECT_DOUBLE_EQ(a.rate, c.count / duration);
    EXPECT_DOUBLE_EQ(a.dutyCycle, covered / duration);
    EXPECT_NEAR(a.intervalMean, intervalSum / double(a.intervals.size()), 1e-12);
    EXPECT_NEAR(a.intervalMean, c.interval, c.interval * c.jitter + kHop);
    // Jitter is the mean change from one interval to the next, divided by the mean interval.
    // Intervals of 0.10, 0.12 and 0.10 s give 0.02 / 0.1067 = 0.19. It takes at least three
    // pulses, and the shortest train has four.
    EXPECT_NEAR(a.jitter, steps / double(a.intervals.size() - 1) / a.intervalMean, 1e-12);
    if (c.jitter == 0.0) {
        EXPECT_LT(a.jitter, kHop / c.interval);
    }
}

// ShortAndFast is the tightest on time: pulses of 8 ms, less than three hops, with 17 ms between
// them. With 20 % variation the shortest interval of the jittered trains is 48 ms, which still
// leaves a gap of 33 ms.
INSTANTIATE_TEST_SUITE_P(
    Trains, PulseTrain,
    testing::Values(TrainCase{"Regular", 8, 0.02, 0.1, 0.0, 0.0}, TrainCase{"RegularInNoise", 8, 0.02, 0.1, 0.0, 300.0},
                    TrainCase{"Jittered", 12, 0.015, 0.06, 0.2, 0.0},
                    TrainCase{"JitteredInNoise", 12, 0.015, 0.06, 0.2, 300.0},
                    TrainCase{"ShortAndFast", 20, 0.008, 0.025, 0.0, 100.0},
                    TrainCase{"LongAndSlow", 4, 0.2, 0.5, 0.1, 100.0}),
    [](const auto& info) { return info.param.name; });

TEST(Pulses, ThoseCloserThanTheMinimumGapAreJoined) {
    const Train train{{0.1, 0.14}, 0.03};  // 10 ms apart
    const std::vector<int16_t> take = Sound(train, 0.0);
    // The first pulse ends at 0.13 s and the next starts at 0.14 s, so the default minimum gap
    // must be below 10 ms for two to be found. The 20 ms set next is longer than the gap and joins
    // them.
    EXPECT_EQ(PulsesOf(take).pulses.size(), 2u);
    PulseSettings wide;
    wide.minimumGap = 0.02;
    const PulseAnalysis joined = PulsesOf(take, wide);
    ASSERT_EQ(joined.pulses.size(), 1u);
    EXPECT_NEAR(joined.pulses[0].start, 0.1, kHop);
    EXPECT_NEAR(joined.pulses[0].end, 0.17, kHop);
    EXPECT_TRUE(joined.intervals.empty());
    // One pulse has no interval, and a mean over none is NaN, not zero.
    EXPECT_TRUE(std::isnan(joined.intervalMean));
}

TEST(Pulses, ThoseShorterThanTheMinimumLengthAreDropped) {
    Train train = MakeTrain(3, 0.03, 0.1, 0.0);
    std::vector<int16_t> take = Sound(train, 0.0);
    // A 2 ms blip between the second and the third pulse.
    for (int64_t i = At(0.25); i < At(0.252); ++i)
        take[std::size_t(i)] = int16_t(16000.0 * std::sin(2.0 * std::numbers::pi * kToneHz * double(i) / kRate));
    // The blip starts 20 ms after the second pulse ends at 0.23 s. That is more than the default
    // minimum gap, so it is not joined to that pulse and its own length decides.
    EXPECT_EQ(PulsesOf(take).pulses.size(), 3u);
    PulseSettings anyLength;
    anyLength.minimumLength = 0.0;
    const PulseAnalysis all = PulsesOf(take, anyLength);
    ASSERT_EQ(all.pulses.size(), 4u);
    EXPECT_NEAR(all.pulses[2].peakTime, 0.251, kHop);
    EXPECT_LT(all.pulses[2].duration, 0.005);
}

TEST(Pulses, AThresholdBelowTheMaximumDecidesWhichPulsesCount) {
    // Three pulses 6, 12 and 20 dB below the loudest.
    std::vector<double> x = Zeros(0.6);
    const double levels[] = {1.0, 0.5, 0.25, 0.1};
    for (int p = 0; p < 4; ++p)
        for (int64_t i = At(0.05 + 0.12 * p); i < At(0.1 + 0.12 * p); ++i)
            x[std::size_t(i)] = 16000.0 * levels[p] * std::sin(2.0 * std::numbers::pi * kToneHz * double(i) / kRate);
    const std::vector<int16_t> take = Recorded(x);
    // The levels 0.5, 0.25 and 0.1 are -6.0, -12.0 and -20.0 dB, so three pulses mean that the
    // default threshold lies between 12 and 20 dB below the maximum. The 25 dB set next lets the
    // last one in.
    EXPECT_EQ(PulsesOf(take).pulses.size(), 3u);
    PulseSettings deeper;
    deeper.thresholdDb = 25.0;
    EXPECT_EQ(PulsesOf(take, deeper).pulses.size(), 4u);
    const PulseAnalysis a = PulsesOf(take);
    EXPECT_NEAR(a.pulses[1].peakRawDb - a.pulses[0].peakRawDb, 20.0 * std::log10(0.5), 0.2);
}

TEST(Pulses, ASoundStillOnAtTheSectionsEdgesIsCutThere) {
    std::vector<double> x = Zeros(0.5);
    AddTone(x, kToneHz, 16000.0);
    const std::vector<int16_t> take = Recorded(x);
    const PulseAnalysis a = PulsesOf(take);
    ASSERT_EQ(a.pulses.size(), 1u);
    const double span = 256.0 / kRate;
    // The earliest time an envelope can give is the middle of its first column, 128 samples or 2.9
    // ms into the section. At the other end the last whole column is centred on sample 170 * 128 +
    // 128 = 21888, or 0.4963 s, within a hop of the expected 0.4971 s.
    EXPECT_DOUBLE_EQ(a.pulses[0].start, span / 2);
    EXPECT_NEAR(a.pulses[0].end, 0.5 - span / 2, kHop);
}

TEST(Pulses, SilenceHasNone) {
    const PulseAnalysis a = PulsesOf(std::vector<int16_t>(8820, 0));
    EXPECT_TRUE(a.pulses.empty());
    EXPECT_DOUBLE_EQ(a.rate, 0.0);
    // The threshold is set relative to the loudest column, and silence has no level to count down
    // from. The rate is still a number: no pulses in 0.2 s.
    EXPECT_TRUE(std::isnan(a.thresholdRawDb));
}

}  // namespace
