// Reading the values typed into the view's dialogs: each is taken, or
// refused with the reason, as a sentence the user reads.
#pragma once

#include "ViewSettings.h"

#include <optional>
#include <string>
#include <string_view>

// The text as a number: spaces around it are ignored, a leading plus and a
// typographic minus (U+2212) are read too. Empty for anything else ("",
// "abc", "12 Hz", "nan", "inf").
std::optional<double> NumberIn(std::string_view text);

// A value typed, or why it is refused.
template <typename T>
struct Typed {
    std::optional<T> value;
    std::string reason;  // empty when taken
};

// The floor in dBFS, from the lowest to the highest the view allows.
Typed<double> TypedFloor(std::string_view text);
// The pitch of A4 in Hz, within the pitches allowed.
Typed<double> TypedA4(std::string_view text);
// The band from low to high Hz on a scale, for a spectrum of numBins bins up
// to topHz: as BandRefusal allows.
Typed<Band> TypedBand(std::string_view low, std::string_view high, FrequencyScale scale, double topHz,
                      int numBins);
