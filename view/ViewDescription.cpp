// Writing the view's settings as the data window shows them.
#include "ViewDescription.h"

#include "FrequencyTicks.h"

#include <cmath>
#include <cstdio>

std::string ViewNumber(double value) {
    char text[32];
    // Rounding -0.001 gives negative zero, and adding 0.0 makes it positive, so no stray minus is
    // printed.
    std::snprintf(text, sizeof text, "%.2f", std::round(value * 100.0) / 100.0 + 0.0);
    std::string number(text);
    // The two printed decimals keep a point before the zeros erased, so 100 goes from "100.00" to
    // "100." and then "100", its own zeros untouched.
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number == "-0" ? "0" : number;
}

std::string LevelsLine(const ViewSettings& view) {
    if (view.levels == LevelMapping::Gain) return "Levels = gain";
    return "Levels = decibels, floor " + ViewNumber(view.floor) + " dBFS, range " + ViewNumber(view.range) + " dB";
}

std::string ColourMapLine(ColourMap shown) { return "Colour map = " + std::string(LabelOf(shown)); }

std::string ScaleLine(const ViewSettings& view) {
    std::string line = "Frequency scale = " + std::string(LabelOf(view.scale));
    // The flag may stay set while another scale is chosen, so both are tested.
    if (view.scale == FrequencyScale::Log && view.noteNames) line += ", notes at A4 = " + ViewNumber(view.a4) + " Hz";
    return line;
}

std::string BandLine(const ViewSettings& view, double topHz) {
    // Takes the band after clamping, so a set top of 20000 Hz under a topHz of 11025 reads as the
    // latter.
    const Band band = BandShown(view, topHz);
    return "Band shown = " + FrequencyLabel(band.low) + " to " + FrequencyLabel(band.high);
}
