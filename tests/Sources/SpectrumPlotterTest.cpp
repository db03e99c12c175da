/*
 * Checks how power spectra become pixel columns, from the colour of one value up to a whole
 * spectrogram image. The first tests hand made-up spectra to the three column fillers and read the
 * bytes back, including those that must stay unwritten. The next ones record a sweep into the
 * application's buffer and look at where columns land, when the column image is erased and where
 * drawing stops at the end of the sound. The last part holds a slow drawing in the namespace
 * reference, and both the column-by-column and the threaded block drawing must match it byte for
 * byte. The analyzer's settings and gain are shared state that the plotter reads, so a test
 * changes them before it draws.
 */
#include "SpectrumPlotter.h"

#include "AntiAliasFilter.h"
#include "AppHarness.h"
#include "FFTRoutines.h"
#include "SpectrogramFixture.h"
#include "Signals.h"
#include "GWorldWrapper.h"
#include "MainObject.h"
#include "PlaceWalk.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>
#include <utility>
#include <vector>

namespace {

// The fillers multiply power by the gain. Spectra here are given as wanted products and divided by
// kGain, so a table value of 100 reaches the filler's clamp as 100.
constexpr double kGain = SoundAnalyzer::sDefaultGain;
// No channel of an expected pixel in the tables is 0xAA, and colour channels are 0 or 255, so a
// stray write to a guard byte shows.
constexpr UInt8 kUntouched = 0xAA;

struct PixelRgb {
    int red, green, blue;
    bool operator==(const PixelRgb&) const = default;
};

// Lets GoogleTest print a failed comparison as colour values instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const PixelRgb& c) {
    return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

PixelRgb Grey(int g) { return {g, g, g}; }
constexpr PixelRgb kWhite{255, 255, 255}, kBlue{0, 0, 255}, kRed{255, 0, 0}, kYellow{255, 255, 0}, kBlack{0, 0, 0};

QImage Region(GWorldWrapper& image, int x, int top, int width, int height) {
    return ImagePixels(&image).copy(x, top, width, height);
}

// Masks out the top byte of each pixel, since the plotter writes red, green and blue but not
// alpha. An empty image counts as a match.
bool AllPixelsAre(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != (colour & 0xFFFFFF)) return false;
        }
    }
    return true;
}

// The colour and the rectangle go to the current port, so both calls have to stand between
// StartUsingGWorld and FinishUsingGWorld.
void Paint(GWorldWrapper& image, long colour) {
    image.StartUsingGWorld();
    ForeColor(colour);
    const Rect all = image.GetDim();
    PaintRect(&all);
    image.FinishUsingGWorld();
}

// The plotter with the application's analyzer and buffer, under the default
// settings: transform size 128, bandwidth 2, panel size 128, grey.
class SpectrumPlotterTest : public SpectrogramFixture {
protected:
    // Stores straight into the buffer, without the sound input or a running recording. StoreBytes
    // counts bytes, hence two per sample.
    void Record(const std::vector<int16_t>& samples) {
        Buffer().StoreBytes(reinterpret_cast<const char*>(samples.data()), int(samples.size() * 2));
    }
};

// Guard bytes on both sides of the three channels catch a write to alpha or to the next pixel. The
// value 100 lies above 32 and not above 254, which makes it red.
TEST(SpectrumPlotterColour, PlotColorPixelWritesOnlyRedGreenAndBlue) {
    UInt8 pixel[5] = {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
    SpectrumPlotter::PlotColorPixel(pixel + 1, 100.0);
    EXPECT_EQ(pixel[0], kUntouched);
    EXPECT_EQ((PixelRgb{pixel[1], pixel[2], pixel[3]}), kRed);
    EXPECT_EQ(pixel[4], kUntouched);
}

struct ColourCase {
    const char* name;
    double value;
    PixelRgb colour;
};

// The cases stand on both sides of each limit: 16, 32 and 254 still belong to the band below them,
// and anything above starts the next.
class ColourScale : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourScale, GivesTheColourOfTheBand) {
    UInt8 pixel[3] = {};
    SpectrumPlotter::PlotColorPixel(pixel, GetParam().value);
    EXPECT_EQ((PixelRgb{pixel[0], pixel[1], pixel[2]}), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(SpectrumPlotter, ColourScale,
                         ::testing::Values(ColourCase{"Zero_White", 0.0, kWhite},
                                           ColourCase{"Sixteen_White", 16.0, kWhite},
                                           ColourCase{"SixteenAndAHalf_Blue", 16.5, kBlue},
                                           ColourCase{"ThirtyTwo_Blue", 32.0, kBlue},
                                           ColourCase{"JustOverThirtyTwo_Red", 32.01, kRed},
                                           ColourCase{"TwoFiftyFour_Red", 254.0, kRed},
                                           ColourCase{"TwoFiftyFourAndAHalf_Yellow", 254.5, kYellow},
                                           ColourCase{"TwoFiftyFive_Yellow", 255.0, kYellow}),
                         [](const auto& info) { return info.param.name; });

// A column written by a filler into memory of rowBytes per row, with bytes
// the filler must not touch preset to kUntouched.
struct Column {
    // The parameter hides the member of the same name, so the size is computed from the argument.
    Column(int panelSize, int rowBytes) : rowBytes(rowBytes), bytes(std::size_t(panelSize * rowBytes), kUntouched) {}
    // Pixels are four bytes with alpha first, hence the + 1. With 4 rows of 8 bytes the bottom red
    // byte is at 3 * 8 + 1 = 25.
    UInt8* RedOfBottom(int panelSize) { return bytes.data() + (panelSize - 1) * rowBytes + 1; }
    // Rows counted from the bottom of the panel.
    PixelRgb Row(int panelSize, int row) const {
        // Memory runs from the top row down while the tests count from the bottom, so row 0 is the
        // last row in memory.
        const UInt8* p = bytes.data() + (panelSize - 1 - row) * rowBytes + 1;
        return {p[0], p[1], p[2]};
    }
    int rowBytes;
    std::vector<UInt8> bytes;
};

// The choice follows from panel rows against spectrum elements: fewer rows than elements is too
// small, equal is just right, more is too big. A case has to name the filler that fits its own
// sizes.
enum class Filler { kTooSmall, kJustRight, kTooBig };

struct FillerCase {
    const char* name;
    Filler filler;
    int numBins;
    int panelSize;
    bool colour;
    // For the averaging filler, 512 elements on 32 rows make groups of 16. Eight elements of 200
    // among 496 to 511 sum to 1600, the average is 100, and row 31 becomes grey 155.
    std::vector<std::pair<int, double>> powerTimesGain;  // element, value; the others are 0
    // With 64 elements on 128 rows, element 1 at 100 and element 2 at 200, rows 2 and 3 are 255 -
    // 100 = 155 and 255 - 150 = 105, and row 4 is 55. The last element has nothing to blend
    // toward, so rows 126 and 127 both show its 50 as 205.
    std::vector<std::pair<int, PixelRgb>> rows;               // row from the bottom, expected pixel
};

class ColumnFillers : public SpectrumPlotterTest, public ::testing::WithParamInterface<FillerCase> {};

TEST_P(ColumnFillers, WriteEveryRowUpwardWithTheExpectedPixels) {
    const FillerCase& c = GetParam();
    // The fillers take grey or colour from the analyzer and not as an argument, so this must come
    // before the call.
    if (c.colour) Analyzer().ColorSpectrum();
    std::vector<double> spectrum(std::size_t(c.numBins), 0.0);
    for (auto [element, value] : c.powerTimesGain) spectrum[std::size_t(element)] = value / kGain;
    constexpr int kRowBytes = 8;  // wider than the column, as row bytes may be
    Column column(c.panelSize, kRowBytes);
    UInt8* pixel = column.RedOfBottom(c.panelSize);
    switch (c.filler) {
        case Filler::kTooSmall:
            plotter.RedrawOneTransformPanelTooSmall(pixel, kRowBytes, spectrum.data(), c.numBins, c.panelSize);
            break;
        case Filler::kJustRight:
            plotter.RedrawOneTransformPanelJustRight(pixel, kRowBytes, spectrum.data(), c.numBins, c.panelSize);
            break;
        case Filler::kTooBig:
            plotter.RedrawOneTransformPanelTooBig(pixel, kRowBytes, spectrum.data(), c.numBins, c.panelSize);
            break;
    }
    // The filler advances the caller's pointer. After panelSize steps upward from the bottom it
    // stands one row above the top row, still on the red byte.
    EXPECT_EQ(pixel, column.bytes.data() - kRowBytes + 1) << "the pointer moves up one row per row";
    for (auto [row, expected] : c.rows) EXPECT_EQ(column.Row(c.panelSize, row), expected) << "row " << row;
    for (int y = 0; y < c.panelSize; ++y) {
        const UInt8* rowStart = column.bytes.data() + y * kRowBytes;
        // The byte before red is alpha, and bytes 4 to 7 lie beyond the one-pixel column. Both
        // must keep their preset value in every row.
        EXPECT_EQ(rowStart[0], kUntouched) << "alpha of image row " << y;
        for (int b = 4; b < kRowBytes; ++b) EXPECT_EQ(rowStart[b], kUntouched) << "padding of image row " << y;
    }
}

// Element 0 is white (0) in every row below, so the black bottom rows cannot
// come from its value.
INSTANTIATE_TEST_SUITE_P(
    SpectrumPlotter, ColumnFillers,
    ::testing::Values(
        FillerCase{"Transform128OnPanel128_TwoRowsPerElement",
                   Filler::kTooBig,
                   64,
                   128,
                   false,
                   {{1, 100.0}, {2, 200.0}, {63, 50.0}},
                   {{0, kBlack},
                    {1, kBlack},
                    {2, Grey(155)},
                    {3, Grey(105)},
                    {4, Grey(55)},
                    {5, Grey(155)},
                    {6, Grey(255)},
                    {124, Grey(255)},
                    {125, Grey(230)},
                    {126, Grey(205)},
                    {127, Grey(205)}}},
        FillerCase{"Transform128OnPanel64_OneRowPerElement",
                   Filler::kJustRight,
                   64,
                   64,
                   false,
                   {{1, 100.0}, {62, 0.0}, {63, 254.5}},
                   {{0, kBlack}, {1, Grey(155)}, {2, Grey(255)}, {62, Grey(255)}, {63, kBlack}}},
        FillerCase{"Transform1024OnPanel32_AveragesOfSixteen",
                   Filler::kTooSmall,
                   512,
                   32,
                   false,
                   {{15, 255.0},
                    {16, 4000.0},
                    {496, 200.0}, {498, 200.0}, {500, 200.0}, {502, 200.0},
                    {504, 200.0}, {506, 200.0}, {508, 200.0}, {510, 200.0}},
                   // Row 1 averages before clamping: 4000 / 16 = 250.
                   {{0, kBlack}, {1, Grey(5)}, {2, Grey(255)}, {31, Grey(155)}}},
        FillerCase{"TooBigGrey_FromWhiteTowardBlackInFourRows",
                   Filler::kTooBig,
                   8,
                   32,
                   false,
                   {{1, 0.0}, {2, 255.0}},
                   {{0, kBlack},
                    {3, kBlack},
                    {4, Grey(255)},
                    {5, Grey(191)},
                    {6, Grey(127)},
                    {7, Grey(63)},
                    {8, kBlack},
                    {28, Grey(255)},
                    {31, Grey(255)}}},
        FillerCase{"JustRightColour_EachBand",
                   Filler::kJustRight,
                   64,
                   64,
                   true,
                   {{0, 100.0}, {1, 20.0}, {2, 100.0}, {3, 300.0}},
                   {{0, kBlack}, {1, kBlue}, {2, kRed}, {3, kYellow}, {4, kWhite}}},
        FillerCase{"TooBigColour_Interpolated",
                   Filler::kTooBig,
                   8,
                   32,
                   true,
                   {{1, 0.0}, {2, 80.0}, {7, 20.0}},
                   {{0, kBlack}, {4, kWhite}, {5, kBlue}, {6, kRed}, {7, kRed}, {8, kRed}, {31, kBlue}}},
        FillerCase{"TooSmallColour_Average",
                   Filler::kTooSmall,
                   512,
                   32,
                   true,
                   {{16, 400.0}},
                   {{0, kBlack}, {1, kBlue}, {2, kWhite}}}),
    [](const auto& info) { return info.param.name; });

struct GreyCase {
    const char* name;
    double powerTimesGain;
    int grey;
};

class GreyScale : public SpectrumPlotterTest, public ::testing::WithParamInterface<GreyCase> {};

// Element 0 is there because the bottom row is black whatever its value, so the tested value sits
// in element 1 and shows in row 1. For 100.4 the difference is 154.6, which truncates to 154;
// rounding would give 155.
TEST_P(GreyScale, TruncatesTwoFiftyFiveMinusTheClampedValue) {
    const std::vector<double> spectrum{0.0, GetParam().powerTimesGain / kGain};
    Column column(2, 4);
    UInt8* pixel = column.RedOfBottom(2);
    plotter.RedrawOneTransformPanelJustRight(pixel, 4, spectrum.data(), 2, 2);
    EXPECT_EQ(column.Row(2, 1), Grey(GetParam().grey));
}

INSTANTIATE_TEST_SUITE_P(SpectrumPlotter, GreyScale,
                         ::testing::Values(GreyCase{"NoPower_White", 0.0, 255},
                                           GreyCase{"Fraction_Truncated", 100.4, 154},
                                           GreyCase{"JustBelowTheTop_Black", 254.5, 0},
                                           GreyCase{"Top_Black", 255.0, 0},
                                           GreyCase{"FarAbove_Black", 1e9, 0}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SpectrumPlotterTest, TheFillersReadTheGainInForceWhenTheyRun) {
    Record(SweepWithNoise(256));
    // Draws once at the default gain first, so a gain remembered from an earlier drawing would be
    // noticed.
    ColumnOf(0);
    Analyzer().IncreaseGain();
    // One step of IncreaseGain is taken as a factor of 4. The new gain brings this element to 100
    // and grey 155; the old one would give 25 and grey 230.
    const std::vector<double> spectrum{0.0, 100.0 / (4 * kGain)};
    Column column(2, 4);
    UInt8* pixel = column.RedOfBottom(2);
    plotter.RedrawOneTransformPanelJustRight(pixel, 4, spectrum.data(), 2, 2);
    EXPECT_EQ(column.Row(2, 1), Grey(155));
}

TEST_F(SpectrumPlotterTest, OneTransformLandsInItsColumnOnly) {
    Record(SweepWithNoise(1024));
    GWorldWrapper image(32, MakeRect(0, 0, 256, 10), -1);
    Paint(image, blackColor);
    image.StartUsingGWorld();
    // Starts at sample 384 and aims at column 3 of the second panel, so a mix-up of column and row
    // offsets would paint in the wrong place.
    plotter.RedrawOneTransform(Buffer().GetStart() + 384, 128, 2, 128, 3, 128);
    image.FinishUsingGWorld();
    EXPECT_EQ(Region(image, 3, 128, 1, 128), ColumnOf(384));
    // Guards the comparison above: a column that was itself black would also match an image that
    // had not been drawn on.
    EXPECT_FALSE(AllPixelsAre(ColumnOf(384), qRgb(0, 0, 0)));
    EXPECT_TRUE(AllPixelsAre(Region(image, 0, 0, 10, 128), qRgb(0, 0, 0)));
    EXPECT_TRUE(AllPixelsAre(Region(image, 0, 128, 3, 128), qRgb(0, 0, 0)));
    EXPECT_TRUE(AllPixelsAre(Region(image, 4, 128, 6, 128), qRgb(0, 0, 0)));
}

// The image object is kept across a resize, so a pointer taken earlier stays usable. The erase
// comes with a change of size and not with each call.
TEST_F(SpectrumPlotterTest, APanelSizeChangeResizesTheColumnImageOnceAndErasesIt) {
    Record(SweepWithNoise(256));
    ColumnOf(0);
    GWorldWrapper* columnImage = plotter.GetColumnImage();
    ASSERT_NE(columnImage, nullptr);
    ASSERT_FALSE(AllPixelsAre(ImagePixels(columnImage), qRgb(255, 255, 255)));
    plotter.CreateOrResizeGWorld(64);
    EXPECT_EQ(plotter.GetColumnImage(), columnImage);
    const Rect dim = columnImage->GetDim();
    EXPECT_EQ(dim.bottom, 64);
    EXPECT_EQ(dim.right, 1);
    EXPECT_TRUE(AllPixelsAre(ImagePixels(columnImage), qRgb(255, 255, 255)));
    // Black marks the contents, so an erase by the second call with the same size would show as
    // white.
    Paint(*columnImage, blackColor);
    plotter.CreateOrResizeGWorld(64);
    EXPECT_TRUE(AllPixelsAre(ImagePixels(columnImage), qRgb(0, 0, 0))) << "the same size erased it again";
}

struct WholeImageCase {
    const char* name;
    int recorded;
    long windowPos;
    // At the defaults this is (recorded - windowPos - 384) / 128 rounded down, plus 1, with 0 when
    // less than 384 is there and at most 20. For 2047 samples from 0: 1663 / 128 gives 12, so 13
    // places.
    int drawnPlaces;
};

// An image of two panels of ten places each, painted black before the redraw.
class WholeImage : public SpectrumPlotterTest, public ::testing::WithParamInterface<WholeImageCase> {
protected:
    static constexpr int kWidth = 10;
    GWorldWrapper image{32, MakeRect(0, 0, 256, kWidth), -1};
};

TEST_P(WholeImage, DrawsWhileWholeTransformsAreRecordedAndClearsEveryLaterPlace) {
    const WholeImageCase& c = GetParam();
    Record(SweepWithNoise(c.recorded));
    Paint(image, blackColor);
    image.StartUsingGWorld();
    // Red makes the next checks tell something: the redraw has to leave the port's foreground
    // colour black, whatever it was before.
    ForeColor(redColor);
    plotter.RedrawWholeImage(image.GetDim(), c.windowPos);
    GrafPtr port;
    // Read while the image is still in use, since FinishUsingGWorld ends its time as the current
    // port.
    GetPort(&port);
    EXPECT_EQ(port->foreColor.red, 0);
    EXPECT_EQ(port->foreColor.green, 0);
    EXPECT_EQ(port->foreColor.blue, 0);
    image.FinishUsingGWorld();
    const QImage drawn = ImagePixels(&image);
    for (int place = 0; place < 2 * kWidth; ++place) {
        // Places run left to right and then down a panel: place 13 is column 3 of the panel that
        // starts at row 128.
        const int x = place % kWidth, top = 128 * (place / kWidth);
        const QImage column = drawn.copy(x, top, 1, 128);
        if (place < c.drawnPlaces) {
            // Neighbouring places start 128 samples apart, half the span of 256, because
            // transforms overlap by half at the defaults.
            EXPECT_EQ(column, ColumnOf(int(c.windowPos) + 128 * place)) << "place " << place;
        } else {
            EXPECT_TRUE(AllPixelsAre(column, qRgb(255, 255, 255))) << "place " << place;
        }
    }
}

// At the defaults a transform is whole once its span of 256 samples and the
// 128 that the filter before the stride reads past it are recorded.
INSTANTIATE_TEST_SUITE_P(SpectrumPlotter, WholeImage,
                         ::testing::Values(WholeImageCase{"NothingRecorded", 0, 0, 0},
                                           WholeImageCase{"LessThanOneReach", 383, 0, 0},
                                           WholeImageCase{"ExactlyOneReach", 384, 0, 1},
                                           WholeImageCase{"EndsInTheFirstPanel", 1024, 0, 6},
                                           WholeImageCase{"EndsInTheFirstPanelFromALaterPosition", 1024, 256, 4},
                                           WholeImageCase{"EndsInTheSecondPanel", 2047, 0, 13},
                                           WholeImageCase{"FillsTheImage", 3000, 0, 20}),
                         [](const auto& info) { return info.param.name; });

// The drawing as it was first written, one column and one pixel at a time:
// the Hann window, the packed transform, the three ways of filling a panel and
// the white line after the recording's end. The faster drawings must give its
// bytes exactly.
namespace reference {

// Above a stride of 1 the samples taken are those of the low-passed sound,
// whose filter has tests of its own (AntiAliasFilterTest).
std::vector<double> Spectrum(const int16_t* first, const int16_t* soundStart, int n, int stride) {
    std::vector<float> taken(static_cast<std::size_t>(n)), scratch;
    // ForStride gives null where no filter applies, as at stride 1; then the samples are taken as
    // they are.
    if (const AntiAliasFilter* filter = AntiAliasFilter::ForStride(stride)) {
        filter->Decimate(first, soundStart, nullptr, n, taken.data(), scratch);
    } else {
        for (int i = 0; i < n; ++i) taken[std::size_t(i)] = float(first[i * stride]);
    }
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Divides by n and not n - 1, so the window is 0 at i = 0 and exactly 1 at i = n / 2. It
        // is computed in double and rounded to float after the product; another order could change
        // the last bits, and with them a pixel.
        const double hann = (1.0 - std::cos(2.0 * std::numbers::pi * double(i) / double(n))) / 2.0;
        x[std::size_t(i)] = float(hann * taken[std::size_t(i)]);
    }
    // rffts takes the base-2 logarithm of the length, 7 for 128 samples, so n has to be a power of
    // two.
    rffts(x.data(), std::lround(std::log2(n)), 1);
    std::vector<double> power(static_cast<std::size_t>(n / 2));
    for (int k = 0; k < n / 2; ++k) {
        const double a = x[std::size_t(2 * k)], b = x[std::size_t(2 * k + 1)];
        // The packed transform keeps two unrelated real values in its first pair, the
        // zero-frequency and the half-rate term. Element 0 is therefore no true power, which does
        // no harm as the columns paint that place black.
        power[std::size_t(k)] = a * a + b * b;
    }
    return power;
}

// Expects a value already clamped to 0..255. In colour, up to 16 is white, up to 32 blue, up to
// 254 red and above that yellow. In grey the fraction is cut off, and a value outside the range
// would wrap in the byte.
void Pixel(UInt8* p, double clamped, bool colour) {
    if (colour) {
        p[0] = (clamped > 16 && clamped <= 32) ? 0 : 255;
        p[1] = (clamped > 16 && clamped <= 254) ? 0 : 255;
        p[2] = clamped > 32 ? 0 : 255;
    } else {
        p[0] = p[1] = p[2] = UInt8(int(255.0 - clamped));
    }
}

double Clamp(double v) { return std::clamp(v, 0.0, 255.0); }

// p: the red byte of the column's bottom pixel.
void Column(UInt8* p, int rowBytes, const std::vector<double>& s, int panelSize, double gain, bool colour) {
    const int numBins = int(s.size());
    auto black = [&] { p[0] = p[1] = p[2] = 0; p -= rowBytes; };
    auto value = [&](double v) { Pixel(p, Clamp(v), colour); p -= rowBytes; };
    if (panelSize == numBins) {
        black();
        for (int r = 1; r < numBins; ++r) value(s[std::size_t(r)] * gain);
    } else if (panelSize < numBins) {
        // Whole elements per row, 512 / 32 = 16. The first group is skipped, as its row is the
        // black one.
        const int group = numBins / panelSize;
        black();
        for (int r = 1; r < panelSize; ++r) {
            double sum = 0.0;
            for (int k = r * group; k < r * group + group; ++k) sum += s[std::size_t(k)] * gain;
            // The clamp comes after the average: a single 4000 among 16 gives 250, where clamping
            // first would give about 16.
            value(sum / group);
        }
    } else {
        // Rows per element, for example 128 / 64 = 2 with a step of 0.5. The black rows, the
        // blended rows and the rows of the last element add up to numBins * rows, the whole panel.
        const int rows = panelSize / numBins;
        const double perRow = 1.0 / rows;
        for (int j = 0; j < rows; ++j) black();
        double c = Clamp(s[1] * gain);
        // Ends at numBins - 2 because each step blends toward element b + 1. The clamped d becomes
        // the next c, so the blend runs between clamped values.
        for (int b = 1; b <= numBins - 2; ++b) {
            const double d = Clamp(s[std::size_t(b) + 1] * gain);
            for (int j = 0; j < rows; ++j, p -= rowBytes) {
                if (colour) {
                    Pixel(p, j * (d - c) * perRow + c, true);
                } else {
                    // Grey blends the inverted values and then truncates. From 100 to 200 in two
                    // rows, gc is 155 and gd is 55, so the second row is -100 * 0.5 + 155 = 105.
                    const double gc = 255.0 - c, gd = 255.0 - d;
                    p[0] = p[1] = p[2] = UInt8(int(j * (gd - gc) * perRow + gc));
                }
            }
            c = d;
        }
        // The last element has no neighbour above it, so its rows stay flat: 126 and 127 for 64
        // elements on 128 rows.
        for (int row = (numBins - 1) * rows; row < panelSize; ++row) value(s[std::size_t(numBins) - 1] * gain);
    }
}

void Image(GWorldWrapper& image, const SoundAnalyzer& analyzer, const RamSoundBuffer& buffer, long windowPos) {
    auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(image.GetSrcPixMap()));
    const int rowBytes = image.GetSrcRowBytes();
    const int width = image.GetDim().right, height = image.GetDim().bottom;
    const int panelSize = analyzer.GetPanelSize(), n = analyzer.GetTransformSize(), stride = analyzer.GetBandwidth();
    const int span = n * stride, hop = span / analyzer.GetTransformOverlapScaler();
    // A place needs more than its span when the filter reads past it: 256 + 128 = 384 samples at
    // the defaults.
    const int reach = span + AntiAliasReach(stride);
    long s = windowPos;
    // Counts whole panels, so rows below the last one get no column: a height of 300 holds two
    // panels of 128, and a height of 100 holds none and leaves the image as it was.
    for (int place = 0; place < width * (height / panelSize); ++place) {
        const int x = place % width, top = panelSize * (place / width);
        if (s + reach <= buffer.GetBufferNumRecordedShorts()) {
            Column(base + (top + panelSize - 1) * rowBytes + 4 * x + 1, rowBytes,
                   Spectrum(buffer.GetStart() + s, buffer.GetStart(), n, stride), panelSize,
                   analyzer.GetSpectrumGain(), analyzer.GetColorSpectrum());
            // Moves on after a drawn place and not after a blank one. Once the sound runs out the
            // test above keeps failing, so every later place is blank as well.
            s += hop;
        } else {
            // The <= takes in one row below the panel, limited to the image. For a blank place in
            // the second of two 128-row panels in a 300-row image, row 256 turns white too; a
            // faster drawing has to do the same to match.
            for (int y = top; y <= std::min(top + panelSize, height - 1); ++y) {
                UInt8* p = base + y * rowBytes + 4 * x + 1;
                p[0] = p[1] = p[2] = 255;
            }
        }
    }
}

}  // namespace reference

struct BlockCase {
    const char* name;
    // Passed to SetSettings in this order, together with gain and colour. The panel size against
    // half the transform size decides which of the three fillers runs.
    int transformSize, overlap, bandwidth, panelSize;
    double gain;
    bool colour;
    int width, height;
    int recordedPlaces;  // whole transforms recorded, from the window position on
    int threads;
};

// Compares full rows, alpha and padding included, so a stray write outside the colour bytes fails
// too. The row length of the first image serves for both, so they must have the same bounds and
// depth.
void ExpectSameBytes(GWorldWrapper& want, GWorldWrapper& got, const char* what) {
    const auto* a = reinterpret_cast<const UInt8*>(GetPixBaseAddr(want.GetSrcPixMap()));
    const auto* b = reinterpret_cast<const UInt8*>(GetPixBaseAddr(got.GetSrcPixMap()));
    const int rowBytes = want.GetSrcRowBytes();
    for (int y = 0; y < want.GetDim().bottom; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(rowBytes);
        ASSERT_EQ(std::memcmp(a + row, b + row, std::size_t(rowBytes)), 0) << what << ", row " << y;
    }
}

// The whole image drawn in blocks on several threads, and drawn column by
// column as the live drawing does, against the reference drawing, byte for
// byte. The images are painted black first, so no pixel left unwritten can
// pass for a drawn one.
class BlocksAgainstColumns : public SpectrumPlotterTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlocksAgainstColumns, DrawTheSameBytes) {
    const BlockCase& c = GetParam();
    Analyzer().SetSettings(c.transformSize, c.overlap, c.bandwidth, c.panelSize, c.gain, c.colour);
    const int span = c.transformSize * c.bandwidth, hop = span / Analyzer().GetTransformOverlapScaler();
    constexpr long kWindowPos = 1000;
    // The extra half hop ends the sound between two column starts. With recordedPlaces 0 at the
    // defaults this is 1000 + 256 - 128 + 64 = 1192 samples, short of the 1384 that the first
    // transform needs.
    Record(SweepWithNoise(int(kWindowPos) + span + (c.recordedPlaces - 1) * hop + hop / 2));
    const Rect bounds = MakeRect(0, 0, c.height, c.width);
    GWorldWrapper want(32, bounds, -1), columns(32, bounds, -1), blocks(32, bounds, -1);
    for (GWorldWrapper* image : {&want, &columns, &blocks}) Paint(*image, blackColor);
    reference::Image(want, Analyzer(), Buffer(), kWindowPos);
    columns.StartUsingGWorld();
    RedrawPlaces(plotter, Analyzer(), Buffer(), bounds, kWindowPos);
    columns.FinishUsingGWorld();
    // Concerns the whole-image drawing below; the bytes must not depend on how many threads share
    // the work.
    plotter.SetDrawingThreads(c.threads);
    blocks.StartUsingGWorld();
    plotter.RedrawWholeImage(bounds, kWindowPos);
    blocks.FinishUsingGWorld();
    ExpectSameBytes(want, columns, "column by column");
    ExpectSameBytes(want, blocks, "in blocks");
    // Where a panel fits, columns or the white after the sound must have replaced the black, so
    // two untouched images cannot pass as equal. An image shorter than one panel has no places and
    // rightly stays black.
    if (c.height >= c.panelSize) {
        EXPECT_FALSE(AllPixelsAre(ImagePixels(&blocks), qRgb(0, 0, 0)));
    }
}

// Widths that are not a whole number of blocks, heights with rows below the
// last panel, images partly recorded, and more threads than cores. The
// longest transforms put 8192 bins into panels of 32 to 512 rows; at
// overlap 16 a column starts every sixteenth of a span, down to every sample.
INSTANTIATE_TEST_SUITE_P(
    SpectrumPlotter, BlocksAgainstColumns,
    ::testing::Values(
        BlockCase{"Defaults_Grey", 128, 2, 2, 128, kGain, false, 150, 300, 1000, 1},
        BlockCase{"Defaults_Grey_ThreeThreads", 128, 2, 2, 128, kGain, false, 150, 300, 1000, 3},
        BlockCase{"Defaults_Colour_PartlyRecorded", 128, 2, 2, 128, kGain, true, 150, 300, 170, 3},
        BlockCase{"Transform1024Bandwidth4Panel32_Grey", 1024, 2, 4, 32, kGain, false, 130, 100, 1000, 2},
        BlockCase{"Transform1024Bandwidth4Panel32_Colour", 1024, 2, 4, 32, kGain, true, 130, 100, 1000, 2},
        BlockCase{"Transform16Bandwidth1Panel512_HighGain", 16, 2, 1, 512, kGain * 1024, false, 70, 520, 1000, 2},
        BlockCase{"Transform256Bandwidth1Panel128_JustRight", 256, 2, 1, 128, kGain * 16, true, 100, 256, 1000, 4},
        BlockCase{"Transform512Bandwidth2Panel64_LowGain", 512, 2, 2, 64, kGain / 64, false, 65, 200, 1000, 2},
        BlockCase{"Transform64Bandwidth4Panel256_Colour", 64, 2, 4, 256, kGain * 4, true, 129, 256, 200, 2},
        BlockCase{"NothingRecorded", 128, 2, 2, 128, kGain, false, 150, 300, 0, 2},
        BlockCase{"ImageShorterThanAPanel", 128, 2, 2, 128, kGain, false, 150, 100, 1000, 2},
        BlockCase{"Transform16384Overlap16Bandwidth1Panel32_Grey", 16384, 16, 1, 32, kGain / 4096, false, 70, 64, 1000,
                  2},
        BlockCase{"Transform16384Overlap16Bandwidth1Panel512_Colour_PartlyRecorded", 16384, 16, 1, 512, kGain / 4096,
                  true, 67, 512, 40, 2},
        BlockCase{"Transform16384Overlap16Bandwidth4Panel128", 16384, 16, 4, 128, kGain / 4096, false, 20, 256, 1000,
                  2},
        BlockCase{"Transform8192Overlap4Bandwidth2Panel256_Colour", 8192, 4, 2, 256, kGain / 1024, true, 66, 256, 1000,
                  3},
        BlockCase{"Transform16Overlap16Bandwidth1Panel64_EverySample", 16, 16, 1, 64, kGain * 16, false, 150, 128,
                  1000, 2},
        BlockCase{"Transform32Overlap8Bandwidth4Panel32", 32, 8, 4, 32, kGain, true, 100, 96, 1000, 2}),
    [](const auto& info) { return info.param.name; });

}  // namespace
