// The detector on sound: the same events however the sound arrives (at once,
// in pieces of any size, a file read in blocks, or the time analysis's own
// envelope), and synthetic calls in noise found where they are.
#include "AntiAliasFilter.h"
#include "FileDetection.h"
#include "SoundDetector.h"
#include "SoundFiles.h"
#include "TakeDetection.h"
#include "TimeAnalysis.h"
#include "analysis/AnalysisSignals.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sndfile.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace sounddetectortest {

using namespace testsound;

// The program's defaults: transform 128 at bandwidth 2, overlap 2, the whole
// band the window shows.
DetectorSettings DefaultSettings() {
    DetectorSettings s;
    s.columns = {128, 2, 128, 0};
    s.band = {0.0, 63 * kRate / 256};
    return s;
}

std::vector<DetectedEvent> Appended(std::vector<DetectedEvent> to, const std::vector<DetectedEvent>& more) {
    to.insert(to.end(), more.begin(), more.end());
    return to;
}

std::vector<DetectedEvent> AtOnce(const std::vector<int16_t>& take, const DetectorSettings& settings) {
    SoundDetector detector(settings);
    const HeldSound whole{take.data(), 0, int64_t(take.size())};
    return Appended(detector.Follow(whole), detector.Finish(whole));
}

// As a take arrives while it is recorded: pieces of random sizes.
std::vector<DetectedEvent> InPieces(const std::vector<int16_t>& take, const DetectorSettings& settings) {
    SoundDetector detector(settings);
    std::mt19937 random(3);
    std::uniform_int_distribution<int64_t> piece(1, 6000);
    std::vector<DetectedEvent> events;
    for (int64_t recorded = 0; recorded < int64_t(take.size());) {
        recorded = std::min(int64_t(take.size()), recorded + piece(random));
        events = Appended(events, detector.Follow({take.data(), 0, recorded}));
    }
    return Appended(events, detector.Finish({take.data(), 0, int64_t(take.size())}));
}

// The time analysis's envelope of the whole take fed to the detector.
std::vector<DetectedEvent> FromTheEnvelope(const std::vector<int16_t>& take, const DetectorSettings& settings) {
    AnalysisSettings analysis;
    analysis.columns = settings.columns;
    const Refusable<TimeAnalysis> time = AnalyseTime(Whole(take, settings.band.low, settings.band.high), analysis);
    EXPECT_FALSE(time.IsRefused());
    BandEnergyDetector detector(settings);
    std::vector<DetectedEvent> events;
    for (double energy : time->envelope.energy) events = Appended(events, detector.Feed(energy));
    return Appended(events, detector.Finish());
}

// Calls of a harmonic tone at 1.5 kHz, a tenth of a second every 0.7 s from
// 5 s on, louder and softer, over white noise.
std::vector<int16_t> Calls(double seconds) {
    std::vector<double> x = Zeros(seconds);
    for (double begin = 5.0, level = 3000.0; begin + 0.1 < seconds; begin += 0.7, level = 9000.0 - level) {
        std::vector<double> call = Zeros(0.1);
        AddHarmonicSeries(call, 1500.0, level, 8000.0, 5);
        std::copy(call.begin(), call.end(), x.begin() + At(begin));
    }
    AddWhiteNoise(x, 300.0, 4);
    return Recorded(x);
}

struct ArrivalCase {
    const char* name;
    ColumnSettings columns;
    FrequencyBand band;
    std::size_t events;  // the calls, or fewer where columns longer than a gap join them
};

class SoundArrival : public ::testing::TestWithParam<ArrivalCase> {};

TEST_P(SoundArrival, GivesTheSameEventsAtOnceInPiecesFromAFileAndFromTheEnvelope) {
    DetectorSettings settings = DefaultSettings();
    settings.columns = GetParam().columns;
    settings.band = GetParam().band;
    const std::vector<int16_t> take = Calls(9.0);
    const std::vector<DetectedEvent> atOnce = AtOnce(take, settings);
    ASSERT_EQ(atOnce.size(), GetParam().events);
    EXPECT_EQ(InPieces(take, settings), atOnce);
    std::vector<double> told;
    const auto whole = DetectInTake(take.data(), int64_t(take.size()), settings, [&](double fraction) {
        told.push_back(fraction);
        return true;
    });
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(*whole, atOnce);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), 1.0);
    EXPECT_FALSE(DetectInTake(take.data(), int64_t(take.size()), settings, [](double) { return false; }));
    EXPECT_EQ(FromTheEnvelope(take, settings), atOnce);

    QTemporaryDir folder;
    const QString path = folder.filePath("calls.wav");
    ASSERT_TRUE(WriteSoundFile16(path, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1}, take));
    std::vector<DetectedEvent> fromFile;
    const auto heldAroundIt = [&](const DetectedEvent& event, const HeldSound& sound) {
        // The event and the filter's reach around it are held when it is told.
        EXPECT_LE(sound.firstHeld, event.begin - AntiAliasReach(settings.columns.stride));
        EXPECT_TRUE(sound.recorded >= event.end + AntiAliasReach(settings.columns.stride) ||
                    sound.recorded == int64_t(take.size()));
        fromFile.push_back(event);
        return true;
    };
    const FileDetectionResult result = DetectInFile(path, settings, heldAroundIt);
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.numSamples, int64_t(take.size()));
    EXPECT_EQ(fromFile, atOnce);
    // What the columns and the open event need and a block are held, not the file.
    EXPECT_LT(result.mostHeld, int64_t(take.size()));
}

INSTANTIATE_TEST_SUITE_P(
    SoundDetector, SoundArrival,
    ::testing::Values(ArrivalCase{"Defaults", {128, 2, 128, 0}, {0.0, 63 * kRate / 256}, 6},
                      ArrivalCase{"BandOfTheCall", {256, 1, 128, 0}, {1000.0, 8000.0}, 6},
                      ArrivalCase{"WidestStrideOverlap8", {1024, 4, 512, 0}, {1000.0, 5000.0}, 6},
                      // Columns of 0.37 s overlap from one call to the next.
                      ArrivalCase{"LongestTransformOverlap16", {16384, 1, 1024, 0}, {1000.0, 8000.0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Synthetic calls at known times and band SNRs. A call's SNR is the mean band
// energy of its columns alone over the noise's mean band energy, both on the
// detector's columns, so the level is set in the detector's own terms.
struct SyntheticCall {
    double begin, seconds, snrDb;
    bool chirp;  // a sweep from 1 to 5 kHz, or a tone of 2.5 kHz
};

std::vector<double> CallSound(const SyntheticCall& c) {
    std::vector<double> x = Zeros(c.seconds);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / kRate;
        const double phase = c.chirp ? 1000.0 * t + 4000.0 / 2.0 / c.seconds * t * t : 2500.0 * t;
        x[i] = std::sin(2.0 * std::numbers::pi * phase);
    }
    return x;
}

double MeanBandEnergy(const std::vector<double>& x, double scale, const DetectorSettings& settings) {
    std::vector<double> scaled(x);
    for (double& v : scaled) v *= scale;
    AnalysisSettings analysis;
    analysis.columns = settings.columns;
    const std::vector<int16_t> take = Recorded(scaled);
    const Refusable<TimeAnalysis> time = AnalyseTime(Whole(take, settings.band.low, settings.band.high), analysis);
    const std::vector<double>& e = time->envelope.energy;
    return std::accumulate(e.begin(), e.end(), 0.0) / double(e.size());
}

std::vector<int16_t> CallsInNoise(double seconds, const std::vector<SyntheticCall>& calls,
                                  const DetectorSettings& settings) {
    constexpr double kNoiseRms = 300.0;
    std::vector<double> noise = Zeros(seconds);
    AddWhiteNoise(noise, kNoiseRms, 11);
    const double noiseEnergy = MeanBandEnergy(noise, 1.0, settings);
    std::vector<double> x = noise;
    for (const SyntheticCall& c : calls) {
        const std::vector<double> call = CallSound(c);
        // A call's columns lie wholly inside it but for its first and last.
        const double unitEnergy = MeanBandEnergy(call, 1000.0, settings) / 1e6;
        const double amplitude = std::sqrt(std::pow(10.0, c.snrDb / 10.0) * noiseEnergy / unitEnergy);
        for (std::size_t i = 0; i < call.size(); ++i) x[std::size_t(At(c.begin)) + i] += amplitude * call[i];
    }
    return Recorded(x);
}

TEST(SoundDetector, FindsEveryCallFrom12DbAtTheDefaultsWithinTwoHopsOfItsEnds) {
    const DetectorSettings settings = DefaultSettings();
    const std::vector<SyntheticCall> calls = {
        {5.0, 0.1, 12.0, false}, {6.5, 0.1, 15.0, false}, {8.0, 0.1, 20.0, false}, {9.5, 0.1, 30.0, false},
        {11.0, 0.2, 12.0, true}, {12.5, 0.2, 20.0, true},  {14.0, 1.0, 12.0, false}, {16.5, 0.3, 40.0, true}};
    const std::vector<DetectedEvent> events = AtOnce(CallsInNoise(18.0, calls, settings), settings);
    ASSERT_EQ(events.size(), calls.size());
    const int64_t twoHops = 2 * settings.columns.hop;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const int64_t begin = At(calls[i].begin), end = At(calls[i].begin + calls[i].seconds);
        EXPECT_NEAR(double(events[i].begin), double(begin), double(twoHops)) << "call " << i;
        EXPECT_NEAR(double(events[i].end), double(end), double(twoHops)) << "call " << i;
        EXPECT_GE(events[i].peakSnrDb, calls[i].snrDb - 1.0) << "call " << i;
    }
}

TEST(SoundDetector, FindsNothingInAMinuteOfNoiseAtTheDefaults) {
    const DetectorSettings settings = DefaultSettings();
    EXPECT_EQ(AtOnce(CallsInNoise(60.0, {}, settings), settings), std::vector<DetectedEvent>{});
}

}  // namespace sounddetectortest
