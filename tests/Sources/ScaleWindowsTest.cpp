// The frequency scale window follows the view: the classic kilohertz labels
// on the linear scale over the whole band, round frequencies or notes that
// never crowd on any other scale or band, and in the decibel mapping a
// colour bar of the map drawn, labelled in dBFS.
#include "ScaleWindows.h"

#include "ColourMaps.h"
#include "DecibelTicks.h"
#include "FrequencyTicks.h"
#include "MusicalNotes.h"
#include "SpectrogramFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ScaleCommands = std::vector<UInt32>;

bool InkAt(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The runs of rows, top to bottom, that hold a dark pixel between columns
// left and right - 1: one run per label, when no two labels touch.
std::vector<std::pair<int, int>> InkedRowRuns(const QImage& image, int left, int right) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool inked = false;
        for (int x = left; x < right && !inked; ++x) inked = InkAt(image, x, y);
        if (!inked) continue;
        if (!runs.empty() && runs.back().second == y - 1) {
            runs.back().second = y;
        } else {
            runs.push_back({y, y});
        }
    }
    return runs;
}

// The window's row of a height in pixels above the panel's bottom.
int ScaleRowOf(int panelSize, double position) { return panelSize + 4 - int(std::lround(position)); }

class FrequencyScaleWindow : public SpectrogramFixture {
protected:
    void SetUp() override { harness.Key('s'); }
    QImage Freq() { return WindowPixels(Main().GetFreqScaleWindow()); }
    int PanelSize() { return Analyzer().GetPanelSize(); }
    void Run(const ScaleCommands& commands, std::optional<std::vector<QString>> typed = std::nullopt) {
        harness.ScriptTypedValues(std::move(typed));
        for (UInt32 command : commands) harness.Command(command);
    }
    // Each label a run of rows of its own that holds its tick's row, so no
    // two labels overlap or touch.
    template <typename TickList>
    void ExpectOneLabelPerTick(const QImage& image, int left, int right, const TickList& ticks) {
        const auto runs = InkedRowRuns(image, left, right);
        ASSERT_EQ(runs.size(), ticks.size());
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            const auto& run = runs[runs.size() - 1 - i];  // the ticks rise, the rows fall
            const int y = ScaleRowOf(PanelSize(), ticks[i].position);
            EXPECT_LE(run.first, y) << ticks[i].label;
            EXPECT_GE(run.second, y) << ticks[i].label;
        }
    }
};

struct FrequencyTicksCase {
    const char* name;
    ScaleCommands commands;
    std::optional<std::vector<QString>> typed;
};

class FrequencyTicksShown : public FrequencyScaleWindow,
                            public ::testing::WithParamInterface<FrequencyTicksCase> {};

// The ticks are those of the scale and band shown: each meets the axis at
// its frequency's height, and its label stands apart from its neighbours'.
TEST_P(FrequencyTicksShown, FollowTheScaleAndBandAndNeverCrowd) {
    Run(GetParam().commands, GetParam().typed);
    const PageGeometry page = Main().GetPageGeometry();
    ASSERT_FALSE(page.ShowsWholeBandLinearly());
    const ViewSettings& view = Analyzer().GetView();
    const int panelSize = PanelSize();
    const std::vector<Tick> ticks =
        view.scale == FrequencyScale::Log && view.noteNames
            ? NoteTicks(page.LowestFrequency(), page.HighestFrequency(), panelSize, ::ScaleWindows::sLabelSpacing,
                        view.a4)
            : FrequencyTicks(page.GetFrequencyScale(), page.LowestFrequency(), page.HighestFrequency(), panelSize,
                             ::ScaleWindows::sLabelSpacing);
    ASSERT_GE(ticks.size(), 2u);
    const QImage image = Freq();
    ASSERT_EQ(image.height(), panelSize + 10);
    const int axis = image.width() - 3;
    for (int y = 4; y <= panelSize + 4; ++y) EXPECT_TRUE(InkAt(image, axis, y)) << "axis at " << y;
    for (const Tick& tick : ticks) {
        const int y = ScaleRowOf(panelSize, tick.position);
        for (int x = axis - 8; x <= axis; ++x) EXPECT_TRUE(InkAt(image, x, y)) << tick.label << " at " << x;
    }
    ExpectOneLabelPerTick(image, 0, axis - 8, ticks);
}

INSTANTIATE_TEST_SUITE_P(
    ScaleWindows, FrequencyTicksShown,
    ::testing::Values(FrequencyTicksCase{"Logarithmic", {'fslg'}, std::nullopt},
                      FrequencyTicksCase{"Mel", {'fsml'}, std::nullopt},
                      FrequencyTicksCase{"ErbRate", {'fser'}, std::nullopt},
                      FrequencyTicksCase{"LinearBand", {'band'}, std::vector<QString>{"1000", "5000"}},
                      FrequencyTicksCase{"LogarithmicNotes", {'fslg', 'notn'}, std::nullopt},
                      FrequencyTicksCase{"NotesFromA4At415", {'fslg', 'notn', 'a4pt'}, std::vector<QString>{"415"}},
                      FrequencyTicksCase{"NotesOfANarrowBand", {'fslg', 'notn', 'band'},
                                         std::vector<QString>{"200", "900"}},
                      FrequencyTicksCase{"MelOnShortPanels", {'pan-', 'pan-', 'fsml'}, std::nullopt},
                      FrequencyTicksCase{"LogarithmicOnTallPanelsAtTheWidestBandwidth",
                                         {'pan+', 'pan+', 'bdw+', 'fslg'},
                                std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the map, the gain mapping's linear scale over the whole band is
// the classic one, pixel for pixel.
TEST_F(FrequencyScaleWindow, TheLinearScaleOverTheWholeBandStaysTheClassicOne) {
    const QImage classic = Freq();
    ASSERT_EQ(classic.width(), 26);
    Run({'fslg', 'notn'});
    EXPECT_NE(Freq(), classic);
    Run({'fsln', 'mmag'});
    EXPECT_EQ(Freq(), classic);
    Run({'fsml', 'bdwh', 'fsln'});
    EXPECT_EQ(Freq(), classic);
}

struct ColourBarCase {
    const char* name;
    ScaleCommands scaleCommands;  // before the decibel mapping
    ScaleCommands barCommands;    // after it
};

class ColourBarShown : public FrequencyScaleWindow, public ::testing::WithParamInterface<ColourBarCase> {};

// The bar stands beside the frequencies, which stay as the gain mapping
// draws them; its rows run through the map drawn from the floor up, and its
// labels stand apart.
TEST_P(ColourBarShown, ShowsTheMapFromTheFloorUpBesideTheFrequencies) {
    Run(GetParam().scaleCommands);
    const QImage frequencies = Freq();
    const int axis = frequencies.width() - 3;
    Run({'lvdb'});
    Run(GetParam().barCommands);
    const QImage image = Freq();
    const int panelSize = PanelSize();
    EXPECT_EQ(image.copy(0, 0, frequencies.width(), frequencies.height()), frequencies);
    const int barLeft = axis + ::ScaleWindows::sBarGap;
    const std::array<Rgb, 256>& table = TableOf(Analyzer().GetColourMapShown());
    for (int row = 0; row < panelSize; ++row) {
        const Rgb expected = table[std::size_t(BarIndex(row, panelSize))];
        for (int x = barLeft; x < barLeft + ::ScaleWindows::sBarWidth; ++x) {
            const QRgb pixel = image.pixel(x, panelSize + 3 - row);
            ASSERT_EQ((Rgb{std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)), std::uint8_t(qBlue(pixel))}),
                      expected)
                << "row " << row << ", x " << x;
        }
    }
    for (int y = 3; y <= panelSize + 4; ++y) EXPECT_TRUE(InkAt(image, barLeft - 1, y)) << "frame at " << y;
    const ViewSettings& view = Analyzer().GetView();
    const auto ticks = DecibelTicks(view.floor, view.range, panelSize, ::ScaleWindows::sLabelSpacing);
    ExpectOneLabelPerTick(image, barLeft + ::ScaleWindows::sBarWidth + 4, image.width(), ticks);
}

INSTANTIATE_TEST_SUITE_P(
    ScaleWindows, ColourBarShown,
    ::testing::Values(ColourBarCase{"GreyBesideTheClassicScale", {}, {}},
                      ColourBarCase{"MagmaRange60", {}, {'mmag', 'd060'}},
                      ColourBarCase{"FourColoursFromTheToggle", {}, {'colr'}},
                      ColourBarCase{"FloorTwoGainStepsDown", {}, {'gan+', 'gan+'}},
                      ColourBarCase{"ViridisBesideTheLogScale", {'fslg'}, {'mvir', 'd120'}},
                      ColourBarCase{"CividisOnShortPanels", {'pan-', 'pan-', 'fser'}, {'mcvd', 'd040'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrequencyScaleWindow, TheBarGoesWithTheDecibelMapping) {
    const QImage classic = Freq();
    Run({'lvdb'});
    EXPECT_GT(Freq().width(), classic.width());
    Run({'lvgn'});
    EXPECT_EQ(Freq(), classic);
}

}  // namespace
