// The colour maps against what is known of them from outside this code: the
// plotter's own pixel rules for grey and four colours, the published values
// of the perceptual maps, and their lightness, which must rise from silence
// to the loudest so that a louder sound never looks quieter.
#include "ColourMaps.h"
#include "PublishedColourMapValues.h"
#include "SpectrumPlotter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "{" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << "}";
}

void PrintTo(ColourMap map, std::ostream* out) { *out << NameOf(map); }

namespace {

// sRGB's transfer function: an 8-bit channel to linear light in 0..1.
double LinearLight(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// CIELAB lightness L* of an sRGB colour, white being D65 at Y = 1. The
// luminance weights are the Y row of sRGB's matrix to CIE XYZ.
double Lightness(Rgb c) {
    const double y = 0.2126729 * LinearLight(c.red) + 0.7151522 * LinearLight(c.green) +
                     0.0721750 * LinearLight(c.blue);
    constexpr double kDelta = 6.0 / 29.0;
    const double f = y > kDelta * kDelta * kDelta ? std::cbrt(y) : y / (3 * kDelta * kDelta) + 4.0 / 29.0;
    return 116 * f - 16;
}

struct PerceptualMap {
    const char* name;
    ColourMap map;
};

void PrintTo(const PerceptualMap& row, std::ostream* out) { *out << row.name; }

class LightnessTest : public ::testing::TestWithParam<PerceptualMap> {};

TEST_P(LightnessTest, RisesStrictlyFromSilenceToTheLoudest) {
    const std::array<Rgb, 256>& table = TableOf(GetParam().map);
    for (int i = 0; i + 1 < 256; ++i) {
        const double here = Lightness(table[i]), next = Lightness(table[i + 1]);
        EXPECT_GT(next, here) << "L* of entries " << i << " and " << i + 1 << ": " << table[i] << " " << here
                              << ", " << table[i + 1] << " " << next;
    }
}

INSTANTIATE_TEST_SUITE_P(PerceptualMaps, LightnessTest,
                         ::testing::Values(PerceptualMap{"GreyInverted", ColourMap::kGreyInverted},
                                           PerceptualMap{"Magma", ColourMap::kMagma},
                                           PerceptualMap{"Inferno", ColourMap::kInferno},
                                           PerceptualMap{"Viridis", ColourMap::kViridis},
                                           PerceptualMap{"Cividis", ColourMap::kCividis}),
                         [](const auto& info) { return std::string(info.param.name); });

const std::array<PublishedColour, 256>& PublishedValuesOf(ColourMap map) {
    switch (map) {
    case ColourMap::kMagma:
        return kPublishedMagma;
    case ColourMap::kInferno:
        return kPublishedInferno;
    case ColourMap::kCividis:
        return kPublishedCividis;
    default:  // only the four published maps are asked for
        return kPublishedViridis;
    }
}

Rgb Rounded(const PublishedColour& c) {
    const auto eightBit = [](double v) { return std::uint8_t(std::lround(v * 255)); };
    return {eightBit(c.red), eightBit(c.green), eightBit(c.blue)};
}

// Each table against every value matplotlib publishes: an entry is that
// colour rounded to 8 bits, or, where rounding would leave it no lighter than
// the entry before, a colour at most one step away in each channel.
class QuantisationTest : public ::testing::TestWithParam<PerceptualMap> {};

TEST_P(QuantisationTest, EveryChannelIsWithinOneStepOfThePublishedValue) {
    const std::array<Rgb, 256>& table = TableOf(GetParam().map);
    const std::array<PublishedColour, 256>& published = PublishedValuesOf(GetParam().map);
    for (int i = 0; i < 256; ++i) {
        const Rgb c = table[i];
        const PublishedColour p = published[i];
        // Less than one step either way: the floor or the ceiling of v * 255.
        EXPECT_LT(std::abs(c.red - p.red * 255), 1) << "red of entry " << i;
        EXPECT_LT(std::abs(c.green - p.green * 255), 1) << "green of entry " << i;
        EXPECT_LT(std::abs(c.blue - p.blue * 255), 1) << "blue of entry " << i;
    }
}

TEST_P(QuantisationTest, LeavesTheRoundedColourOnlyWhereItWouldNotRiseInLightness) {
    const std::array<Rgb, 256>& table = TableOf(GetParam().map);
    const std::array<PublishedColour, 256>& published = PublishedValuesOf(GetParam().map);
    EXPECT_EQ(table[0], Rounded(published[0]));
    for (int i = 1; i < 256; ++i) {
        const Rgb rounded = Rounded(published[i]);
        if (table[i] != rounded) {
            EXPECT_LE(Lightness(rounded), Lightness(table[i - 1]))
                << "entry " << i << " is " << table[i] << ", though the rounded " << rounded << " rises above entry "
                << i - 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PublishedMaps, QuantisationTest,
                         ::testing::Values(PerceptualMap{"Viridis", ColourMap::kViridis},
                                           PerceptualMap{"Magma", ColourMap::kMagma},
                                           PerceptualMap{"Inferno", ColourMap::kInferno},
                                           PerceptualMap{"Cividis", ColourMap::kCividis}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PublishedEntry {
    const char* name;
    ColourMap map;
    int index;
    double red, green, blue;  // as matplotlib's _cm_listed.py publishes them
};

void PrintTo(const PublishedEntry& row, std::ostream* out) { *out << row.name; }

class PublishedEntryTest : public ::testing::TestWithParam<PublishedEntry> {};

// These entries' lightness rises when rounded, so they are the plain rounding.
TEST_P(PublishedEntryTest, IsThePublishedColourRoundedTo8Bits) {
    const PublishedEntry& e = GetParam();
    EXPECT_EQ(ColourOf(e.map, e.index), Rounded({e.red, e.green, e.blue}));
}

// The generated copy of the published values, against these typed from the file.
TEST_P(PublishedEntryTest, IsInTheCopyOfThePublishedValues) {
    const PublishedEntry& e = GetParam();
    const PublishedColour copied = PublishedValuesOf(e.map)[std::size_t(e.index)];
    EXPECT_EQ(copied.red, e.red);
    EXPECT_EQ(copied.green, e.green);
    EXPECT_EQ(copied.blue, e.blue);
}

INSTANTIATE_TEST_SUITE_P(
    FirstMiddleAndLast, PublishedEntryTest,
    ::testing::Values(PublishedEntry{"Viridis0", ColourMap::kViridis, 0, 0.267004, 0.004874, 0.329415},
                      PublishedEntry{"Viridis128", ColourMap::kViridis, 128, 0.127568, 0.566949, 0.550556},
                      PublishedEntry{"Viridis255", ColourMap::kViridis, 255, 0.993248, 0.906157, 0.143936},
                      PublishedEntry{"Magma0", ColourMap::kMagma, 0, 0.001462, 0.000466, 0.013866},
                      PublishedEntry{"Magma128", ColourMap::kMagma, 128, 0.716387, 0.214982, 0.475290},
                      PublishedEntry{"Magma255", ColourMap::kMagma, 255, 0.987053, 0.991438, 0.749504},
                      PublishedEntry{"Inferno0", ColourMap::kInferno, 0, 0.001462, 0.000466, 0.013866},
                      PublishedEntry{"Inferno128", ColourMap::kInferno, 128, 0.735683, 0.215906, 0.330245},
                      PublishedEntry{"Inferno255", ColourMap::kInferno, 255, 0.988362, 0.998364, 0.644924},
                      PublishedEntry{"Cividis0", ColourMap::kCividis, 0, 0.000000, 0.135112, 0.304751},
                      PublishedEntry{"Cividis128", ColourMap::kCividis, 128, 0.488697, 0.485318, 0.471008},
                      PublishedEntry{"Cividis255", ColourMap::kCividis, 255, 0.995737, 0.909344, 0.217772}),
    [](const auto& info) { return std::string(info.param.name); });

// Grey and four colours draw exactly as the plotter does for a clamped value,
// so switching the plotter to tables changes no pixel.
TEST(PlotterMaps, GreyIsTheInverseOfTheValue) {
    for (int v = 0; v < 256; ++v) {
        const auto grey = std::uint8_t(255 - v);
        EXPECT_EQ(TableOf(ColourMap::kGrey)[v], (Rgb{grey, grey, grey})) << "value " << v;
    }
}

TEST(PlotterMaps, FourColourIsThePlottersColourPixel) {
    for (int v = 0; v < 256; ++v) {
        UInt8 pixel[3] = {};
        SpectrumPlotter::PlotColorPixel(pixel, v);
        EXPECT_EQ(TableOf(ColourMap::kFourColour)[v], (Rgb{pixel[0], pixel[1], pixel[2]})) << "value " << v;
    }
}

TEST(ColourLookup, TakesTheNearerEndForAnIndexOutsideTheTable) {
    for (ColourMap map : AllColourMaps()) {
        SCOPED_TRACE(std::string(NameOf(map)));
        EXPECT_EQ(ColourOf(map, -1), TableOf(map)[0]);
        EXPECT_EQ(ColourOf(map, -100000), TableOf(map)[0]);
        EXPECT_EQ(ColourOf(map, 256), TableOf(map)[255]);
        EXPECT_EQ(ColourOf(map, 100000), TableOf(map)[255]);
    }
}

// The names are kept in settings files and typed on command lines, so they
// are checked word for word, not just for round trips.
TEST(ColourMapNames, EveryMapHasItsNameAndLabelAndIsFoundByName) {
    struct Naming {
        ColourMap map;
        std::string_view name, label;
    };
    const std::vector<Naming> expected = {
        {ColourMap::kGrey, "grey", "Grey"},
        {ColourMap::kFourColour, "four-colour", "Four Colours"},
        {ColourMap::kGreyInverted, "grey-inverted", "Inverted Grey"},
        {ColourMap::kViridis, "viridis", "Viridis"},
        {ColourMap::kMagma, "magma", "Magma"},
        {ColourMap::kInferno, "inferno", "Inferno"},
        {ColourMap::kCividis, "cividis", "Cividis"},
    };
    ASSERT_EQ(AllColourMaps().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(std::string(expected[i].name));
        EXPECT_EQ(AllColourMaps()[i], expected[i].map);
        EXPECT_EQ(NameOf(expected[i].map), expected[i].name);
        EXPECT_EQ(LabelOf(expected[i].map), expected[i].label);
        EXPECT_EQ(ColourMapNamed(expected[i].name), expected[i].map);
    }
}

TEST(ColourMapNames, RefusesAnyOtherText) {
    // Case, spaces, spellings of other programs, a map this program lacks,
    // and a name followed by a stray NUL from a settings file.
    const std::string_view others[] = {"", "Grey", "VIRIDIS", "viridis ", " magma", "four colour", "fourcolour",
                                       "greyinverted", "gray", "plasma", "inferno-", std::string_view("grey\0", 5)};
    for (std::string_view name : others) {
        EXPECT_EQ(ColourMapNamed(name), std::nullopt) << '"' << name << '"';
    }
}

}  // namespace
