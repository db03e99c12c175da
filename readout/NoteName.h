// The nearest note to a frequency, as the readouts write it.
#pragma once

#include <string>

// The nearest equal-tempered note (A4 = 440 Hz) and the distance to it in
// cents, rounded: "A4 +0 c", "C#6 -12 c". hz must be above 0.
std::string NoteText(double hz);
