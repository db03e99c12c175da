// The view in words: the lines the data window writes for it, and the
// numbers they and the colour bar's labels are written with.
#pragma once

#include "ViewSettings.h"

#include <string>

// "-100", "-93.5", "442.25": up to two decimals, without trailing zeros.
std::string ViewNumber(double value);

// "Levels = gain", or "Levels = decibels, floor -100 dBFS, range 80 dB".
std::string LevelsLine(const ViewSettings& view);
// "Colour map = Viridis", for the map drawn (MapShown).
std::string ColourMapLine(ColourMap shown);
// "Frequency scale = Mel", with the notes on the log scale when they are
// on: "Frequency scale = Logarithmic, notes at A4 = 440 Hz".
std::string ScaleLine(const ViewSettings& view);
// The band the panels show for a spectrum up to topHz:
// "Band shown = 20 Hz to 11.025 kHz".
std::string BandLine(const ViewSettings& view, double topHz);
