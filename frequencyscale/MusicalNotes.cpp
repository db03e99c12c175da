// Note frequencies, names, and which notes a log scale has room to label.
#include "MusicalNotes.h"

#include "Assert.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr int kA4Note = 69;
constexpr int kC4Note = 60;
constexpr int kSemitonesPerOctave = 12;
// Steps within an octave that divide it evenly, so each octave repeats the
// same notes; beyond them, whole octaves.
constexpr int kStepsWithinOctave[] = {1, 2, 3, 4, 6};
// A margin against rounding in the positions, so that a step that fits just
// fits in the positions computed too.
constexpr double kSpacingMargin = 1e-9;

int FloorDivide(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// "C4", "A#-1": octaves begin at C, and C4 is note 60.
std::string NoteLabel(int midiNote) {
    const int octave = FloorDivide(midiNote, kSemitonesPerOctave) - 1;
    const int name = midiNote - (octave + 1) * kSemitonesPerOctave;
    return std::string(kNoteNames[name]) + std::to_string(octave);
}

// Semitones from A4 to hz, fractional.
double SemitonesFromA4(double hz, double a4Hz) { return kSemitonesPerOctave * std::log2(hz / a4Hz); }

// The fewest semitones between labelled notes that keep them spacing apart.
int SemitoneStep(double pixelsPerSemitone, double spacing) {
    for (int step : kStepsWithinOctave) {
        if (step * pixelsPerSemitone >= spacing * (1.0 + kSpacingMargin)) return step;
    }
    const double octaves = std::ceil(spacing * (1.0 + kSpacingMargin) / (kSemitonesPerOctave * pixelsPerSemitone));
    return kSemitonesPerOctave * int(octaves);
}

}  // namespace

double NoteFrequency(int midiNote, double a4Hz) {
    return a4Hz * std::exp2(double(midiNote - kA4Note) / kSemitonesPerOctave);
}

std::vector<Tick> NoteTicks(double lowHz, double highHz, int pixels, int minSpacingPixels, double a4Hz) {
    TL_ASSERT(ShowsBand(FrequencyScale::Log, lowHz, highHz) && a4Hz > 0.0);
    if (pixels <= 0) return {};
    const double semitones = SemitonesFromA4(highHz, a4Hz) - SemitonesFromA4(lowHz, a4Hz);
    const int step = SemitoneStep(pixels / semitones, std::max(minSpacingPixels, 1));
    // One note either side of the band's ends, for rounding in the logarithm.
    const int lowest = kA4Note + int(std::floor(SemitonesFromA4(lowHz, a4Hz))) - 1;
    const int highest = kA4Note + int(std::ceil(SemitonesFromA4(highHz, a4Hz))) + 1;
    std::vector<Tick> ticks;
    for (int note = lowest; note <= highest; ++note) {
        const double hz = NoteFrequency(note, a4Hz);
        if ((note - kC4Note) % step != 0 || hz < lowHz || hz > highHz) continue;
        ticks.push_back({hz, TickPosition(FrequencyScale::Log, lowHz, highHz, pixels, hz), NoteLabel(note)});
    }
    return ticks;
}

std::string NoteName(double hz, double a4Hz) {
    if (!(hz > 0.0) || !std::isfinite(hz)) return {};
    const double semitones = SemitonesFromA4(hz, a4Hz);
    const long nearest = std::lround(semitones);
    const long cents = std::lround(100.0 * (semitones - double(nearest)));
    return NoteLabel(kA4Note + int(nearest)) + " " + (cents >= 0 ? "+" : "") + std::to_string(cents) + " c";
}
