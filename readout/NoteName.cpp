// Names the nearest equal-tempered note of a frequency.
#include "NoteName.h"

#include <cmath>

namespace {

const char* const kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr int kA4Note = 69;  // the MIDI number of A4
constexpr double kA4Hz = 440.0;

}  // namespace

std::string NoteText(double hz) {
    const double semitones = 12.0 * std::log2(hz / kA4Hz);
    const long note = kA4Note + std::lround(semitones);
    const long cents = std::lround(100.0 * (semitones - double(note - kA4Note)));
    // Octaves count from C, and C4 is note 60; floor division keeps notes
    // below C-1 in the right octave.
    const long octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 1;
    const long name = note - (octave + 1) * 12;
    return std::string(kNoteNames[name]) + std::to_string(octave) + " " + (cents >= 0 ? "+" : "") +
           std::to_string(cents) + " c";
}
