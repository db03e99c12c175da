#include "ColourMaps.h"

#include "PublishedColourMaps.h"

#include <algorithm>
#include <cstddef>

namespace {

template <typename Rule>
constexpr std::array<Rgb, 256> TableByRule(Rule rule) {
    std::array<Rgb, 256> table{};
    for (int index = 0; index < 256; ++index) table[std::size_t(index)] = rule(index);
    return table;
}

constexpr Rgb GreyLevel(int level) { return {std::uint8_t(level), std::uint8_t(level), std::uint8_t(level)}; }

// The plotter's grey darkens as the sound grows louder, like ink on paper.
constexpr std::array<Rgb, 256> kGreyTable = TableByRule([](int index) { return GreyLevel(255 - index); });

constexpr std::array<Rgb, 256> kGreyInvertedTable = TableByRule(GreyLevel);

// The plotter's thresholds: white up to 16, blue up to 32, red up to 254, and
// yellow only for a value at the top of the scale.
constexpr std::array<Rgb, 256> kFourColourTable = TableByRule([](int index) -> Rgb {
    if (index <= 16) return {255, 255, 255};
    if (index <= 32) return {0, 0, 255};
    if (index <= 254) return {255, 0, 0};
    return {255, 255, 0};
});

}  // namespace

Rgb ColourOf(ColourMap map, int index) { return TableOf(map)[std::size_t(std::clamp(index, 0, 255))]; }

const std::array<Rgb, 256>& TableOf(ColourMap map) {
    switch (map) {
    case ColourMap::kGrey:
        return kGreyTable;
    case ColourMap::kFourColour:
        return kFourColourTable;
    case ColourMap::kGreyInverted:
        return kGreyInvertedTable;
    case ColourMap::kViridis:
        return kViridisTable;
    case ColourMap::kMagma:
        return kMagmaTable;
    case ColourMap::kInferno:
        return kInfernoTable;
    case ColourMap::kCividis:
        return kCividisTable;
    }
    return kGreyTable;
}
