// What a section measures: every refusal, the same from every analysis, and
// Include against Exclude on a call with a quiet background.
#include "AnalysisSignals.h"
#include "SectionMeasurement.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace testsound;

// One second of quiet noise, recorded.
const std::vector<int16_t>& Take() {
    // The take is made on the first call and kept until the program ends, so every case shares one
    // recording and the returned reference stays valid.
    static const std::vector<int16_t> take = [] {
        std::vector<double> x = Zeros(1.0);
        AddWhiteNoise(x, 50.0, 1);
        return Recorded(x);
    }();
    return take;
}

struct RefusalCase {
    std::string name;
    std::function<void(SoundSection&, AnalysisSettings&)> change;  // from a valid section
    // Empty when every analysis must accept the changed section.
    std::optional<Refusal> expected;
};

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, AreTheSameFromEveryAnalysis) {
    // Each case gets a fresh section and settings, so no change carries over. The case Measurable
    // leaves both alone, which shows that the refusals elsewhere come from the change.
    SoundSection section = Include(Take(), 0.2, 0.6, 500.0, 8000.0);
    AnalysisSettings settings;
    GetParam().change(section, settings);
    const std::optional<Refusal> expected = GetParam().expected;
    EXPECT_EQ(CheckSection(section, settings), expected);
    const Refusable<SectionMeasurement> whole = MeasureSection(section, settings);
    const Refusable<FrequencyAnalysis> frequency = AnalyseFrequency(section, settings);
    const Refusable<TimeAnalysis> time = AnalyseTime(section, settings);
    // ASSERT, not EXPECT: a mismatch has to end the test before GetRefusal is called on a result
    // that was not refused.
    ASSERT_EQ(whole.IsRefused(), expected.has_value());
    ASSERT_EQ(frequency.IsRefused(), expected.has_value());
    ASSERT_EQ(time.IsRefused(), expected.has_value());
    if (!expected) return;
    EXPECT_EQ(whole.GetRefusal(), *expected);
    EXPECT_EQ(frequency.GetRefusal(), *expected);
    EXPECT_EQ(time.GetRefusal(), *expected);
    EXPECT_STRNE(RefusalText(*expected), "");
}

// Columns start at multiples of 128. From 1280 to 1536 exactly one fits, and with the end at 1535
// none does. From 1281 the next start is 1408, whose column would end at 1664, past the section's
// end at 1537, so the right length alone is not enough.
const int64_t kSpan = 256;  // one column of the default spectrogram: 128 points, every second sample

// Equal ends make a valid range that is too short, while an end before the beginning makes an
// invalid one. A null samples pointer counts as nothing recorded, whatever numRecorded says. The
// transform sizes 128 and 65536 are powers of two, so it is their range that refuses them. One
// column of 256 samples is enough for the frequency analysis too, although its default transform
// takes 4096.
INSTANTIATE_TEST_SUITE_P(
    Sections, Refusals,
    testing::Values(
        RefusalCase{"Measurable", [](SoundSection&, AnalysisSettings&) {}, std::nullopt},
        RefusalCase{"JustOneColumnLong",
                    [](SoundSection& s, AnalysisSettings&) { s.time = {1280, 1280 + kSpan}; }, std::nullopt},
        RefusalCase{"OneSampleShorterThanAColumn",
                    [](SoundSection& s, AnalysisSettings&) { s.time = {1280, 1280 + kSpan - 1}; },
                    Refusal::kShorterThanOneTransform},
        RefusalCase{"AColumnLongButOffTheGrid",
                    [](SoundSection& s, AnalysisSettings&) { s.time = {1281, 1281 + kSpan}; },
                    Refusal::kShorterThanOneTransform},
        RefusalCase{"Empty", [](SoundSection& s, AnalysisSettings&) { s.time = {500, 500}; },
                    Refusal::kShorterThanOneTransform},
        RefusalCase{"ExcludeWithNothingAroundIt",
                    [](SoundSection& s, AnalysisSettings&) {
                        // Exclude measures what is shown outside the section. Here that is 100
                        // samples on each side, and even the 200 together would not fill a column
                        // of 256.
                        s.mode = SectionMode::kExclude;
                        s.shown = {s.time.begin - 100, s.time.end + 100};
                    },
                    Refusal::kShorterThanOneTransform},
        RefusalCase{"PastTheRecordedEnd",
                    [](SoundSection& s, AnalysisSettings&) { s.time.end = s.numRecorded + 1; },
                    Refusal::kPastRecordedEnd},
        RefusalCase{"WhollyPastTheRecordedEnd",
                    [](SoundSection& s, AnalysisSettings&) { s.time = {s.numRecorded + 10, s.numRecorded + 5000}; },
                    Refusal::kPastRecordedEnd},
        RefusalCase{"ExcludeShowingPastTheRecordedEnd",
                    [](SoundSection& s, AnalysisSettings&) {
                        // The section itself still lies within the recording. Exclude reads out to
                        // the edges of the shown range, so that range is held to numRecorded as
                        // well, and one sample more is refused.
                        s.mode = SectionMode::kExclude;
                        s.shown = {0, s.numRecorded + 1};
                    },
                    Refusal::kPastRecordedEnd},
        RefusalCase{"NothingRecorded", [](SoundSection& s, AnalysisSettings&) { s.samples = nullptr; },
                    Refusal::kPastRecordedEnd},
        RefusalCase{"EndingBeforeItBegins", [](SoundSection& s, AnalysisSettings&) { s.time = {5000, 4000}; },
                    Refusal::kInvalidTimeRange},
        RefusalCase{"BeginningBeforeTheTake", [](SoundSection& s, AnalysisSettings&) { s.time.begin = -1; },
                    Refusal::kInvalidTimeRange},
        RefusalCase{"ABandBetweenTwoBins", [](SoundSection& s, AnalysisSettings&) { s.band = {100.0, 105.0}; },
                    Refusal::kEmptyBand},
        RefusalCase{"ABandUpsideDown", [](SoundSection& s, AnalysisSettings&) { s.band = {8000.0, 500.0}; },
                    Refusal::kEmptyBand},
        RefusalCase{"ABandAboveHalfTheRate", [](SoundSection& s, AnalysisSettings&) { s.band = {23000.0, 30000.0}; },
                    Refusal::kEmptyBand},
        RefusalCase{"ATransformSizeNotAPowerOfTwo",
                    [](SoundSection&, AnalysisSettings& a) { a.frequency.transformSize = 3000; },
                    Refusal::kInvalidSettings},
        RefusalCase{"ATransformSizeBelowTheRange",
                    [](SoundSection&, AnalysisSettings& a) { a.frequency.transformSize = 128; },
                    Refusal::kInvalidSettings},
        RefusalCase{"ATransformSizeAboveTheRange",
                    [](SoundSection&, AnalysisSettings& a) { a.frequency.transformSize = 65536; },
                    Refusal::kInvalidSettings},
        RefusalCase{"NoHop", [](SoundSection&, AnalysisSettings& a) { a.columns.hop = 0; }, Refusal::kInvalidSettings},
        RefusalCase{"ANegativeThreshold", [](SoundSection&, AnalysisSettings& a) { a.pulses.thresholdDb = -1.0; },
                    Refusal::kInvalidSettings}),
    [](const auto& info) { return info.param.name; });

// A 3 kHz call from 1.0 s to 1.5 s over quiet noise, shown from 0 to 2.5 s.
class IncludeExclude : public testing::Test {
protected:
    IncludeExclude() {
        std::vector<double> x = Zeros(2.5);
        AddWhiteNoise(x, 20.0, 8);
        // The call fills the same half second as the section below, so Include takes in all of it
        // and Exclude none.
        for (int64_t i = At(1.0); i < At(1.5); ++i)
            x[std::size_t(i)] += 12000.0 * std::sin(2.0 * std::numbers::pi * 3000.0 * double(i) / kRate);
        take = Recorded(x);
        section = Include(take, 1.0, 1.5, 2000.0, 4000.0);
        section.shown = {0, int64_t(take.size())};
    }

    // Leaves its mode in the section, but every call sets its own, so their order is free. ASSERT
    // cannot be used in a function that returns a value, so a refusal is reported by EXPECT and an
    // empty measurement stands in for Get.
    SectionMeasurement Measured(SectionMode mode) {
        section.mode = mode;
        const Refusable<SectionMeasurement> m = MeasureSection(section, AnalysisSettings{});
        EXPECT_FALSE(m.IsRefused());
        return m.IsRefused() ? SectionMeasurement{} : m.Get();
    }

    std::vector<int16_t> take;
    SoundSection section;
};

TEST_F(IncludeExclude, IncludeMeasuresTheCall) {
    const SectionMeasurement m = Measured(SectionMode::kInclude);
    EXPECT_NEAR(m.frequency.measures.peakFrequency, 3000.0, 3.0);
    // Levels are relative to a sine of full scale: 12000 of 32767 is about -8.7 dB.
    EXPECT_NEAR(m.frequency.measures.peakRawDb, 20.0 * std::log10(12000.0 / 32767.0), 1.0);
    // Frames of 4096 samples start every 2048 and must fit whole. At 44100 samples a second the
    // call has 22050, which gives 17954 / 2048 + 1 = 9, the division rounding down.
    EXPECT_EQ(m.frequency.spectrum.numFrames, (At(1.5) - At(1.0) - 4096) / 2048 + 1);
    EXPECT_EQ(m.pulses.pulses.size(), 1u);
    for (double t : m.time.envelope.times) {
        EXPECT_GE(t, 1.0);
        EXPECT_LE(t, 1.5);
    }
}

TEST_F(IncludeExclude, ExcludeMeasuresOnlyTheBackgroundAroundIt) {
    const SectionMeasurement in = Measured(SectionMode::kInclude);
    const SectionMeasurement out = Measured(SectionMode::kExclude);
    // Not one frame or column reaches into the call: the background alone is
    // some 50 dB below it.
    EXPECT_LT(out.frequency.measures.peakRawDb, in.frequency.measures.peakRawDb - 40.0);
    EXPECT_LT(out.time.measures.peakRawDb, in.time.measures.peakRawDb - 40.0);
    EXPECT_EQ(out.time.envelope.pieceStarts.size(), 2u);
    for (double t : out.time.envelope.times) EXPECT_TRUE(t < 1.0 || t > 1.5) << t;
    // The second before the call and the second after it are framed separately. At 44100 samples a
    // second each holds 40004 / 2048 + 1 = 20 frames, 40 in all; joined into one stretch they
    // would give 42, some of them spanning the gap.
    EXPECT_EQ(out.frequency.spectrum.numFrames, 2 * ((At(1.0) - 4096) / 2048 + 1));
    // The two pieces add up to 2 s; the call's half second between them is not counted.
    EXPECT_NEAR(out.time.envelope.duration, 2.0, 1e-9);
    // White noise in the band: its centre lies in the band's middle.
    EXPECT_NEAR(out.frequency.measures.centre, 3000.0, 100.0);
}

}  // namespace
