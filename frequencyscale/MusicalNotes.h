// Musical notes as a labelling of the log scale: 12-tone equal temperament
// with A4 at a settable pitch, octaves numbered from C (C4 is middle C).
#pragma once

#include "FrequencyTicks.h"

#include <string>
#include <vector>

constexpr double kStandardA4Hz = 440.0;

// The frequency in Hz of a note by its MIDI number: 69 is A4, 60 is C4.
double NoteFrequency(int midiNote, double a4Hz = kStandardA4Hz);

// Ticks at notes' exact frequencies between lowHz and highHz (above 0), in
// rising order and positioned as on the log scale, labelled "A4", "C5",
// "C#5". Every note where neighbours keep minSpacingPixels apart; when space
// is short, every 2nd, 3rd, 4th or 6th semitone counted from C (every 3rd is
// C, D#, F#, A), then only the C's: of every octave, or of every 2nd, 3rd, ...
std::vector<Tick> NoteTicks(double lowHz, double highHz, int pixels, int minSpacingPixels,
                            double a4Hz = kStandardA4Hz);

// The nearest note to hz and the distance to it in cents, rounded, for a
// readout: "A4 +0 c", "C#6 -12 c". Empty where hz is not above 0.
std::string NoteName(double hz, double a4Hz = kStandardA4Hz);
