/*
 * Ties each colour map to its stored name and its menu label through one constant table, read by
 * index from map to text and searched from text to map. The list of maps is drawn from the same
 * table, so its order is the menu's order.
 */
#include "ColourMaps.h"

#include <algorithm>
#include <cstddef>

namespace {

struct Naming {
    ColourMap map;
    std::string_view name;   // kept in settings and scripts, so never renamed
    std::string_view label;  // shown in menus
};

// With a row too few, the last entry would be zeroed and hold kGrey instead of ColourMap(6), which
// the check below refuses at compile time.
constexpr std::array<Naming, 7> kNamings = {{
    {ColourMap::kGrey, "grey", "Grey"},
    {ColourMap::kFourColour, "four-colour", "Four Colours"},
    {ColourMap::kGreyInverted, "grey-inverted", "Inverted Grey"},
    {ColourMap::kViridis, "viridis", "Viridis"},
    {ColourMap::kMagma, "magma", "Magma"},
    {ColourMap::kInferno, "inferno", "Inferno"},
    {ColourMap::kCividis, "cividis", "Cividis"},
}};

// The namings stand in the enumeration's order, so a map finds its own by index.
constexpr bool InEnumerationOrder() {
    for (std::size_t i = 0; i < kNamings.size(); ++i) {
        if (kNamings[i].map != ColourMap(i)) return false;
    }
    return true;
}
static_assert(InEnumerationOrder());

const Naming& NamingOf(ColourMap map) { return kNamings[std::size_t(map)]; }

}  // namespace

std::string_view NameOf(ColourMap map) { return NamingOf(map).name; }

std::string_view LabelOf(ColourMap map) { return NamingOf(map).label; }

// The match is exact, case included: "grey" finds kGrey, while the label "Grey" finds nothing.
std::optional<ColourMap> ColourMapNamed(std::string_view name) {
    for (const Naming& naming : kNamings) {
        if (naming.name == name) return naming.map;
    }
    return std::nullopt;
}

const std::array<ColourMap, 7>& AllColourMaps() {
    static constexpr std::array<ColourMap, 7> kAll = [] {
        std::array<ColourMap, 7> all{};
        std::transform(kNamings.begin(), kNamings.end(), all.begin(), [](const Naming& n) { return n.map; });
        return all;
    }();
    return kAll;
}
