// Numbers as the exported texts write them: a fixed count of decimals and a
// point for the decimal mark whatever the locale, so that files read the same
// everywhere; an empty field for a number that is not defined (NaN), "inf" and
// "-inf" for infinities.
#pragma once

#include <string>

std::string FixedText(double value, int decimals);

// The decimals each unit is written with: microseconds, millihertz, thousandths
// of a dB, and six places for plain ratios.
inline constexpr int kSecondsDecimals = 6;
inline constexpr int kHertzDecimals = 3;
inline constexpr int kDecibelDecimals = 3;
inline constexpr int kRatioDecimals = 6;

inline std::string SecondsText(double s) { return FixedText(s, kSecondsDecimals); }
inline std::string HertzText(double hz) { return FixedText(hz, kHertzDecimals); }
inline std::string DecibelText(double db) { return FixedText(db, kDecibelDecimals); }
inline std::string RatioText(double r) { return FixedText(r, kRatioDecimals); }
