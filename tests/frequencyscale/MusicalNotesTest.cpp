// Notes as a labelling of the log scale, for A4 at 440 Hz and at 432 Hz: ticks
// at the notes' exact frequencies, as many as keep apart, and the nearest
// note with its cents for a readout.
#include "MusicalNotes.h"
#include "ScaleFormulas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A namespace of its own, not an unnamed one: the sanitizer build compiles
// this folder's test files together as one unit, where their names would meet.
namespace musical_notes_test {

// Note numbers as MIDI counts them (A4 69, C4 60) and their names, written
// out here apart from the code under test.
int NearestNote(double hz, double a4Hz) { return 69 + int(std::lround(12.0 * std::log2(hz / a4Hz))); }
// Each semitone multiplies the frequency by the twelfth root of 2: note 60 at 440 Hz is 440 x
// 2^(-9/12), about 261.63 Hz. Dividing by 12.0 matters, as whole-number division would turn -9 /
// 12 into 0.
double NoteHz(int note, double a4Hz) { return a4Hz * std::pow(2.0, (note - 69) / 12.0); }
std::string NoteLabelOf(int note) {
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Rounds down, not towards zero, so notes below 0 fall into the octave beneath: note -1 gives
    // octave -2 and index 11, "B-2". Note 69 gives octave 4 and index 9, "A4".
    const int octave = int(std::floor(note / 12.0)) - 1;
    return names[note - 12 * (octave + 1)] + std::to_string(octave);
}

// The step just finer than step among 1, 2, 3, 4, 6 and whole octaves of semitones.
int FinerStep(int step) {
    // Whole octaves shrink one at a time: 36 to 24, 24 to 12.
    if (step > 12) return step - 12;
    // 6 goes to 4 because 5 does not divide the octave; below that each step drops by one. A step
    // of 1 would give 0, so callers must pass more than 1.
    return step == 12 ? 6 : step == 6 ? 4 : step - 1;
}

struct NameCase {
    const char* name;
    double hz;
    double a4Hz;
    // Empty where there is no note: zero, negative and NaN frequencies have no finite logarithm to
    // place them by.
    const char* text;
};

// Cents are hundredths of a semitone from the nearest note, rounded to whole ones. 445 Hz lies
// 19.6 cents above A4 and reads +20; 453 Hz lies 50.4 above, so A#4 is nearer and it reads as
// about 50 below that.
const NameCase kNames[] = {
    {"a4", 440.0, 440.0, "A4 +0 c"},
    {"middleC", 261.6255653005986, 440.0, "C4 +0 c"},
    {"sharpOfA4", 445.0, 440.0, "A4 +20 c"},
    {"flatOfA4", 435.0, 440.0, "A4 -20 c"},
    {"pastHalfwayToASharp", 453.0, 440.0, "A#4 -50 c"},
    {"aSharp4", 466.1637615180899, 440.0, "A#4 +0 c"},
    {"lowestC", 8.175798915643707, 440.0, "C-1 +0 c"},
    {"belowLowestC", 7.716926582126941, 440.0, "B-2 +0 c"},
    {"a0", 27.5, 440.0, "A0 +0 c"},
    {"c8", 4186.009044809578, 440.0, "C8 +0 c"},
    {"a4At432", 432.0, 432.0, "A4 +0 c"},
    {"middleCAt432", 256.86873684058776, 432.0, "C4 +0 c"},
    {"concertAAt432", 440.0, 432.0, "A4 +32 c"},
    {"sharpOfA4At432", 435.0, 432.0, "A4 +12 c"},
    {"zeroHasNoNote", 0.0, 440.0, ""},
    {"negativeHasNoNote", -440.0, 440.0, ""},
    {"nanHasNoNote", NAN, 440.0, ""},
};

class NoteNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NoteNameTest, GivesTheNearestNoteAndCents) {
    EXPECT_EQ(NoteName(GetParam().hz, GetParam().a4Hz), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, NoteNameTest, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoteTickCase {
    const char* name;
    double lowHz;
    double highHz;
    int pixels;
    int minSpacing;
};

// The layouts reach different steps: octaveRoomy has 21.4 pixels a semitone and marks every one,
// while audibleTight has 0.5 and needs five octaves between ticks. aroundA4 spans less than a
// semitone and holds A4 alone.
const NoteTickCase kLayouts[] = {
    {"octaveRoomy", 400.0, 900.0, 300, 19},  {"piano", 27.0, 4200.0, 800, 20},
    {"audibleCramped", 20.0, 20000.0, 200, 20}, {"audibleTight", 20.0, 20000.0, 60, 25},
    {"twoOctavesInThirds", 125.0, 530.0, 240, 25}, {"aroundA4", 430.0, 450.0, 100, 10},
};
const double kA4s[] = {440.0, 432.0};

using NoteTicksParam = std::tuple<NoteTickCase, double>;

class NoteTicksTest : public ::testing::TestWithParam<NoteTicksParam> {
protected:
    const NoteTickCase& Layout() const { return std::get<0>(GetParam()); }
    double A4() const { return std::get<1>(GetParam()); }
    std::vector<Tick> Ticks() const {
        return NoteTicks(Layout().lowHz, Layout().highHz, Layout().pixels, Layout().minSpacing, A4());
    }
    // One figure serves the whole band, since on a log scale equal ratios take equal heights. For
    // octaveRoomy it is 300 pixels over 14.04 semitones.
    double PixelsPerSemitone() const {
        return Layout().pixels / (12.0 * std::log2(Layout().highHz / Layout().lowHz));
    }
};

TEST_P(NoteTicksTest, MarkNotesAtTheirExactFrequencies) {
    const std::vector<Tick> ticks = Ticks();
    EXPECT_FALSE(ticks.empty());
    for (const Tick& tick : ticks) {
        const int note = NearestNote(tick.hz, A4());
        // Rounding to a note hides small errors, so the frequency is held against that note's own:
        // a tick one cent off keeps its note but misses by 6e-4 of its frequency.
        EXPECT_NEAR(tick.hz, NoteHz(note, A4()), 1e-12 * tick.hz) << tick.label;
        EXPECT_EQ(tick.label, NoteLabelOf(note));
        const double position =
            formula::Position(FrequencyScale::Log, Layout().lowHz, Layout().highHz, Layout().pixels, tick.hz);
        EXPECT_NEAR(tick.position, position, 1e-9 * Layout().pixels) << tick.label;
    }
}

TEST_P(NoteTicksTest, RiseKeepApartAndStayInTheBand) {
    const std::vector<Tick> ticks = Ticks();
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(ticks[i].label);
        EXPECT_GE(ticks[i].hz, Layout().lowHz);
        EXPECT_LE(ticks[i].hz, Layout().highHz);
        if (i > 0) {
            EXPECT_GE(ticks[i].position - ticks[i - 1].position, Layout().minSpacing);
        }
    }
}

// Ticks step by one number of semitones, counted from C, dividing the octave
// or a whole number of octaves: the fewest that keep them apart.
TEST_P(NoteTicksTest, StepEvenlyFromCByTheFewestSemitonesThatFit) {
    const std::vector<Tick> ticks = Ticks();
    // A lone tick has no step to measure, as in aroundA4.
    if (ticks.size() < 2) return;
    const int step = NearestNote(ticks[1].hz, A4()) - NearestNote(ticks[0].hz, A4());
    // The first half allows 1, 2, 3, 4, 6 and 12 semitones, the second 12, 24, 36 and so on.
    EXPECT_TRUE(12 % step == 0 || step % 12 == 0) << step;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const int note = NearestNote(ticks[i].hz, A4());
        // 60 is C4, so even steps over an octave are anchored there: a step of 24 marks C2, C4 and
        // C6, not C3. The remainder is 0 for notes below C4 too.
        EXPECT_EQ((note - 60) % step, 0) << ticks[i].label;
        if (i > 0) {
            EXPECT_EQ(note - NearestNote(ticks[i - 1].hz, A4()), step) << ticks[i].label;
        }
    }
    // The next finer step must be too tight, or the ticks are sparser than needed. In
    // audibleCramped a step of 12 gives 20.1 pixels, while 6 gives 10.0, under the 20 asked for.
    // Single semitones have nothing finer to try.
    if (step > 1) {
        const int finer = FinerStep(step);
        EXPECT_LT(finer * PixelsPerSemitone(), Layout().minSpacing) << "every " << finer << " would fit";
    }
}

INSTANTIATE_TEST_SUITE_P(LayoutsAndTunings, NoteTicksTest,
                         ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::ValuesIn(kA4s)),
                         [](const auto& info) {
                             // Gives names like "piano_a4At432". The tuning is cut to an int
                             // because a double would be written with a decimal point, which a
                             // test name cannot hold.
                             return std::string(std::get<0>(info.param).name) + "_a4At" +
                                    std::to_string(int(std::get<1>(info.param)));
                         });

std::vector<std::string> Labels(const std::vector<Tick>& ticks) {
    std::vector<std::string> labels;
    for (const Tick& tick : ticks) labels.push_back(tick.label);
    return labels;
}

// One list of labels serves both tunings, so each band must hold the same notes under both: C3 is
// 130.8 Hz at 440 and 128.4 Hz at 432, both above the 125 Hz low end used below.
class NoteTicksTuningTest : public ::testing::TestWithParam<double> {};

TEST_P(NoteTicksTuningTest, LabelEveryNoteWhereThereIsRoom) {
    const double a4 = GetParam();
    // The band runs exactly from A4 to A5 and both ends must be marked, making 13 notes at 20
    // pixels a semitone.
    const std::vector<Tick> ticks = NoteTicks(a4, 2.0 * a4, 240, 19, a4);
    EXPECT_EQ(Labels(ticks), (std::vector<std::string>{"A4", "A#4", "B4", "C5", "C#5", "D5", "D#5", "E5", "F5",
                                                         "F#5", "G5", "G#5", "A5"}));
    ASSERT_FALSE(ticks.empty());
    // Compared exactly: A4 is also the band's low end, so a result rounded even slightly below it
    // would lie outside the band.
    EXPECT_EQ(ticks.front().hz, a4);
}

TEST_P(NoteTicksTuningTest, LabelMinorThirdsFromCWhenSpaceIsShorter) {
    // At 9.6 pixels a semitone, two semitones give 19.2, short of 25, and three give 28.8.
    const std::vector<Tick> ticks = NoteTicks(125.0, 530.0, 240, 25, GetParam());
    EXPECT_EQ(Labels(ticks),
              (std::vector<std::string>{"C3", "D#3", "F#3", "A3", "C4", "D#4", "F#4", "A4", "C5"}));
}

TEST_P(NoteTicksTuningTest, LabelOnlyTheCsWhenSpaceIsShort) {
    // An octave takes 20.1 pixels here, just over the 20 asked for. C0 lies below 20 Hz and C11
    // above 20 kHz in both tunings.
    EXPECT_EQ(Labels(NoteTicks(20.0, 20000.0, 200, 20, GetParam())),
              (std::vector<std::string>{"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10"}));
}

INSTANTIATE_TEST_SUITE_P(A4, NoteTicksTuningTest, ::testing::ValuesIn(kA4s),
                         [](const auto& info) { return "at" + std::to_string(int(info.param)); });

}  // namespace musical_notes_test
