// The colour maps the spectrogram can be drawn with. Each is a table of 256
// colours indexed by a level's colour index: 0 for silence or the lowest
// level, 255 for the loudest. Drawing code looks an index up and writes the
// pixel, so every map, old or new, is drawn the same way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class ColourMap {
    kGrey,          // the plotter's grey: white for silence, black for the loudest
    kFourColour,    // the plotter's threshold scale: white, blue, red, yellow
    kGreyInverted,  // black for silence, white for the loudest
    kViridis,
    kMagma,
    kInferno,
    kCividis,
};

// An 8-bit sRGB colour.
struct Rgb {
    std::uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// The map's colour for an index; an index outside 0..255 takes the nearer end.
Rgb ColourOf(ColourMap map, int index);

// The map's whole table, for drawing loops. The grey and four-colour tables
// hold what the spectrum plotter draws for a value v = index already clamped
// to 0..255, so a caller can draw any map through one table.
const std::array<Rgb, 256>& TableOf(ColourMap map);

// The name kept in settings and given on the command line ("grey",
// "four-colour", "grey-inverted", "viridis", "magma", "inferno", "cividis").
std::string_view NameOf(ColourMap map);
// The map of that exact name; empty for any other text.
std::optional<ColourMap> ColourMapNamed(std::string_view name);
// The label a menu shows ("Grey", "Four Colours", "Inverted Grey", "Viridis", ...).
std::string_view LabelOf(ColourMap map);
// Every map, in menu order.
const std::array<ColourMap, 7>& AllColourMaps();
