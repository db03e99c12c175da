/*
 * Draws waveforms into off-screen images painted grey and compares each pixel with the expected
 * colour. The parameterised test hands the plotter one stretch of samples directly and checks a
 * single column; the other test goes through the application's analyzer and sound buffer to redraw
 * a whole image. Both also check that the port's foreground colour is black afterwards, which has
 * to be read before FinishUsingGWorld.
 */
#include "WaveFormPlotter.h"

#include "AppHarness.h"
#include "GWorldWrapper.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QRgb kPanelWhite = qRgb(255, 255, 255), kTraceBlack = qRgb(0, 0, 0), kOutsideGrey = qRgb(0x80, 0x80, 0x80);

// Grey differs from both colours the plotter is expected to leave, so an untouched pixel can be
// told from a cleared or drawn one. The 16-bit channels 0x8080 match the 8-bit 0x80 of
// kOutsideGrey.
void PaintGrey(GWorldWrapper& image) {
    image.StartUsingGWorld();
    const RGBColor grey{0x8080, 0x8080, 0x8080};
    RGBForeColor(&grey);
    const Rect all = image.GetDim();
    PaintRect(&all);
    image.FinishUsingGWorld();
}

struct ColumnCase {
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int panelSize;
    int transformSize, bandwidth;
    std::vector<int16_t> samples;  // repeated to fill the stretch
    // Both ends are inclusive and may lie outside the panel: -4 to 516 with a panel of 512 means
    // image rows 508 to 1028.
    int firstBlack, lastBlack;     // rows relative to the panel's top
};

// Three panels stacked in an image painted grey; the column under test is
// drawn in the middle panel at x = 1, so a bar reaching past its panel shows
// in the neighbours and every pixel it should not touch stays grey.
class WaveFormColumn : public ::testing::TestWithParam<ColumnCase> {
protected:
    std::vector<int16_t> Stretch(const ColumnCase& c) {
        std::vector<int16_t> stretch(std::size_t(c.transformSize * c.bandwidth));
        // The pattern must not be empty, as its size is the divisor. With bandwidth 4, the pattern
        // {0, 32767, 32767, 32767} puts a zero at every index divisible by 4.
        for (std::size_t i = 0; i < stretch.size(); ++i) stretch[i] = c.samples[i % c.samples.size()];
        return stretch;
    }
    WaveFormPlotter plotter;
};

TEST_P(WaveFormColumn, IsABlackBarCentredInAWhiteColumn) {
    const ColumnCase& c = GetParam();
    GWorldWrapper image(32, MakeRect(0, 0, 3 * c.panelSize, 3), -1);
    PaintGrey(image);
    const std::vector<int16_t> stretch = Stretch(c);
    image.StartUsingGWorld();
    plotter.RedrawOneTransform(stretch.data(), c.transformSize, c.bandwidth, c.panelSize, 1, c.panelSize);
    GrafPtr port;
    GetPort(&port);
    EXPECT_EQ(port->foreColor.red | port->foreColor.green | port->foreColor.blue, 0) << "black is left current";
    image.FinishUsingGWorld();

    const QImage drawn = ImagePixels(&image);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < 3; ++x) {
            const int row = y - c.panelSize;
            QRgb expected = kOutsideGrey;
            // The white column includes row panelSize, so it is panelSize + 1 rows high and covers
            // the first row of the panel below.
            if (x == 1 && row >= 0 && row <= c.panelSize) expected = kPanelWhite;
            // Tested last so that black overrides white, and grey where the bar leaves its panel.
            if (x == 1 && row >= c.firstBlack && row <= c.lastBlack) expected = kTraceBlack;
            // The mask drops alpha, leaving only the colour to compare.
            ASSERT_EQ(drawn.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF) << "x " << x << ", panel row " << row;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WaveFormPlotter, WaveFormColumn,
    ::testing::Values(
        ColumnCase{"Silence_OnePixelAtTheMiddle", 128, 128, 2, {0}, 64, 64},
        ColumnCase{"OnlyNegativeSamples_CountAsSilence", 128, 128, 1, {-32768, -5}, 64, 64},
        ColumnCase{"FullScale_Panel128_FromTheTopToOneRowBelow", 128, 128, 2, {32767, 0}, 0, 128},
        ColumnCase{"FullScale_Panel512_ReachesIntoBothNeighbours", 512, 128, 2, {32767}, -4, 516},
        ColumnCase{"Peak1000_Panel128_ThreePixels", 128, 128, 2, {1000, -1000}, 63, 65},
        ColumnCase{"SwingFromMinus30000ToPlus100_ShowsOnlyThePositivePeak", 128, 128, 1, {-30000, 100}, 64, 64},
        ColumnCase{"Bandwidth4_MissesAPeakBetweenTheSamplesItReads", 128, 16, 4, {0, 32767, 32767, 32767}, 64,
                   64}),
    [](const auto& info) { return info.param.name; });

// The application's analyzer at its defaults, with a take shorter than the
// 256 samples one transform spans.
TEST(WaveFormWholeImage, ATakeShorterThanOneSpanClearsEveryPlaceAndLeavesBlackCurrent) {
    AppHarness harness;
    RamSoundBuffer& buffer = *harness.App().GetRamSoundBuffer();
    // One sample short of a span, and loud, so a trace drawn from it would break the all-white
    // check.
    const std::vector<int16_t> take(255, 20000);
    buffer.StoreBytes(reinterpret_cast<const char*>(take.data()), int(take.size() * 2));
    WaveFormPlotter plotter;
    plotter.SetSoundAnalyzer(harness.App().GetSoundAnalyzer());
    plotter.SetRamSoundBuffer(&buffer);
    GWorldWrapper image(32, MakeRect(0, 0, 256, 10), -1);
    PaintGrey(image);
    image.StartUsingGWorld();
    // Starting from red means the black check below passes only if the redraw changes the colour.
    ForeColor(redColor);
    plotter.RedrawWholeImage(image.GetDim(), 0);
    GrafPtr port;
    GetPort(&port);
    EXPECT_EQ(port->foreColor.red | port->foreColor.green | port->foreColor.blue, 0);
    image.FinishUsingGWorld();
    const QImage drawn = ImagePixels(&image);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) ASSERT_EQ(drawn.pixel(x, y), kPanelWhite) << x << "," << y;
    }
}

}  // namespace
