// The frequency scales a spectrogram panel can show, and the value each gives
// a frequency: rows of a panel are equal steps of that value.
#pragma once

#include <optional>
#include <string_view>

enum class FrequencyScale { Linear, Log, Mel, Erb };

// The scale's value of a frequency in Hz: Hz itself, its decimal logarithm,
// mels (2595 log10(1 + f/700)) or ERB-rate (21.4 log10(1 + 0.00437 f)).
// The log scale gives minus infinity at 0 Hz.
double ScaleValue(FrequencyScale scale, double hz);
// The frequency in Hz whose scale value is value: ScaleValue's inverse.
double FrequencyAt(FrequencyScale scale, double value);

// The scale's name in settings and on the command line: "linear", "log",
// "mel", "erb".
std::string_view NameOf(FrequencyScale scale);
// The scale of that name; none for any other text.
std::optional<FrequencyScale> ScaleNamed(std::string_view name);
// The label a menu and the data window show: "Linear", "Logarithmic", "Mel",
// "ERB-rate".
std::string_view LabelOf(FrequencyScale scale);

// Whether a panel can show lowHz to highHz on the scale: the band must rise
// from 0 Hz or above, and on the log scale start above 0 Hz.
bool ShowsBand(FrequencyScale scale, double lowHz, double highHz);
