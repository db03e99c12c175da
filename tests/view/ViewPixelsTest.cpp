// The spectrogram's pixels in the views beyond the classic one, each checked
// against the definitions computed here again: rows equally spaced on the
// scale, a row holding bin centres showing the largest of their powers, a
// row holding none interpolating between the bins around its centre, levels
// in dBFS over a floor and a range, and a colour map's table.
#include "ColourMaps.h"
#include "DecibelLevels.h"
#include "FFTInterface.h"
#include "Signals.h"
#include "SpectrogramFixture.h"
#include "ViewSettings.h"
#include "frequencyscale/ScaleFormulas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The relative power each row shows, straight from the definitions.
std::vector<double> RowPowers(const std::vector<double>& relative, double binHz, FrequencyScale scale, double low,
                              double high, int rows) {
    const int bins = int(relative.size());
    const double bottom = formula::Value(scale, low), step = (formula::Value(scale, high) - bottom) / rows;
    std::vector<double> out(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        const double from = bottom + r * step, to = from + step;
        double largest = -1.0;
        for (int k = 0; k < bins; ++k) {
            const double s = formula::Value(scale, k * binHz);
            if (s >= from && s < to) largest = std::max(largest, relative[std::size_t(k)]);
        }
        if (largest >= 0.0) {
            out[std::size_t(r)] = largest;
            continue;
        }
        const double centre = formula::Hz(scale, from + step / 2.0);
        const int below = int(std::floor(centre / binHz));
        if (below + 1 >= bins) {
            out[std::size_t(r)] = relative[std::size_t(bins - 1)];
            continue;
        }
        const double part = centre / binHz - below;
        out[std::size_t(r)] = (1.0 - part) * relative[std::size_t(below)] + part * relative[std::size_t(below + 1)];
    }
    return out;
}

int IndexOfLevel(double level, double floor, double range) {
    const double t = std::clamp((level - floor) / range, 0.0, 1.0);
    return std::min(255, int(std::floor(256.0 * t)));
}

QRgb Colour(ColourMap map, int index) {
    const Rgb c = TableOf(map)[std::size_t(index)];
    return qRgb(c.red, c.green, c.blue);
}

// Two tones: one between bins, one on a bin's centre, over a quiet floor of
// noise, so that every row of a panel has a level to show.
std::vector<int16_t> TwoTones(int n, double firstHz, double secondHz) {
    std::vector<float> x(static_cast<std::size_t>(n));
    unsigned noise = 12345;
    for (int i = 0; i < n; ++i) {
        noise = noise * 1103515245u + 12345u;
        const double t = double(i) / 44100.0;
        x[std::size_t(i)] = float(8000.0 * std::sin(2.0 * std::numbers::pi * firstHz * t) +
                                  3000.0 * std::sin(2.0 * std::numbers::pi * secondHz * t) +
                                  double(int(noise >> 16) % 64 - 32));
    }
    return ToSamples16(x);
}

struct ViewCase {
    const char* name;
    FrequencyScale scale;
    int transformSize;
    int bandwidth;
    int panelSize;
    std::optional<double> low, high;
    ColourMap map;
};

class ViewPixels : public SpectrogramFixture, public ::testing::WithParamInterface<ViewCase> {};

// The column drawn alone, and the same column in a whole-image redraw, show
// the rows the definitions give.
TEST_P(ViewPixels, FollowTheScaleTheLevelsAndTheMap) {
    const ViewCase& c = GetParam();
    const std::vector<int16_t> sound = TwoTones(8192, 1000.0 + 44100.0 / c.bandwidth / c.transformSize / 2.0, 3000.0);
    Buffer().StoreBytes(reinterpret_cast<const char*>(sound.data()), int(sound.size() * 2));
    Analyzer().SetSettings(c.transformSize, SoundAnalyzer::sDefaultOverlap, c.bandwidth, c.panelSize, SoundAnalyzer::sDefaultGain, false);
    ViewSettings view;
    view.levels = LevelMapping::Decibels;
    view.floor = -110.0;
    view.range = 100.0;
    view.map = c.map;
    view.scale = c.scale;
    view.bandLow = c.low;
    view.bandHigh = c.high;
    Analyzer().SetView(view);
    const int first = 2048;

    FFTInterface fft;
    fft.SetNumSamplesPerPlot(c.transformSize);
    fft.SetSoundStart(Buffer().GetStart());
    fft.TransformSamples(Buffer().GetStart() + first, c.bandwidth);
    const int bins = c.transformSize / 2;
    std::vector<double> relative(static_cast<std::size_t>(bins));
    for (int k = 0; k < bins; ++k) {
        relative[std::size_t(k)] = fft.GetSpectrum()[k] / DecibelLevels::ReferencePower(c.transformSize, k);
    }
    const double top = 22050.0 / c.bandwidth;
    const Band band = BandShown(view, top);
    const std::vector<double> rows = RowPowers(relative, top / bins, c.scale, band.low, band.high, c.panelSize);

    const QImage column = ColumnOf(first);
    for (int r = 0; r < c.panelSize; ++r) {
        const double level = rows[std::size_t(r)] > 0.0 ? 10.0 * std::log10(rows[std::size_t(r)]) : -INFINITY;
        const QRgb expected = Colour(c.map, IndexOfLevel(level, view.floor, view.range));
        EXPECT_EQ(column.pixel(0, c.panelSize - 1 - r) & 0xFFFFFF, expected & 0xFFFFFF)
            << "row " << r << " at " << level << " dBFS";
    }

    GWorldWrapper image(32, MakeRect(0, 0, c.panelSize, 4), -1);
    image.StartUsingGWorld();
    plotter.RedrawWholeImage(image.GetDim(), first - 2 * Analyzer().GetPageGeometry(image.GetDim()).Hop());
    image.FinishUsingGWorld();
    EXPECT_EQ(ImagePixels(&image).copy(2, 0, 1, c.panelSize), column);
}

INSTANTIATE_TEST_SUITE_P(
    View, ViewPixels,
    ::testing::Values(
        ViewCase{"LogFrom20Hz_Magma", FrequencyScale::Log, 256, 1, 64, {}, {}, ColourMap::kMagma},
        ViewCase{"LogBand_Stride2_Viridis", FrequencyScale::Log, 512, 2, 128, 200.0, 8000.0, ColourMap::kViridis},
        ViewCase{"Mel_Inferno", FrequencyScale::Mel, 256, 1, 128, {}, {}, ColourMap::kInferno},
        ViewCase{"Erb_Stride4_Cividis", FrequencyScale::Erb, 128, 4, 32, {}, {}, ColourMap::kCividis},
        ViewCase{"LinearBandZoom_Magma", FrequencyScale::Linear, 256, 1, 64, 500.0, 4000.0, ColourMap::kMagma},
        ViewCase{"LinearBandZoom_Grey", FrequencyScale::Linear, 128, 2, 128, 800.0, 3500.0, ColourMap::kGrey}),
    [](const auto& info) { return std::string(info.param.name); });

// A full-scale sine centred on a bin reads 0 dBFS at every size; past the
// stride, within the filter's 0.1 dB up to 0.9 of the new top.
class FullScaleSine : public ::testing::TestWithParam<int> {};

TEST_P(FullScaleSine, ReadsZeroDecibelsAtItsBin) {
    const int bandwidth = GetParam();
    for (int n = 16; n <= 1024; n *= 2) {
        const int bin = std::max(1, n / 8);
        const int span = n * bandwidth, spans = 2 + 2048 / span;  // room for the filter on both sides
        const std::vector<int16_t> sound =
            ToSamples16(SineAtBin(std::size_t(span * spans), std::size_t(bin * spans), 32767.0));
        FFTInterface fft;
        fft.SetNumSamplesPerPlot(n);
        fft.SetSoundStart(sound.data());
        fft.TransformSamples(sound.data() + span * spans / 2 - span / 2, bandwidth);
        const double level = DecibelLevels::Level(fft.GetSpectrum()[bin], n, bin);
        EXPECT_NEAR(level, 20.0 * std::log10(32767.0 / 32768.0), bandwidth == 1 ? 0.001 : 0.1) << n << " points";
    }
}

INSTANTIATE_TEST_SUITE_P(View, FullScaleSine, ::testing::Values(1, 2, 4),
                         [](const auto& info) { return "Bandwidth" + std::to_string(info.param); });

struct ToneCase {
    const char* name;
    int bandwidth;
    double hz;
    bool shown;  // below the new top frequency, or folded from above it
};

class StrideTone : public SpectrogramFixture, public ::testing::WithParamInterface<ToneCase> {};

// Above the new top frequency a full-scale tone leaves every row below
// -90 dBFS; below it the tone is drawn in its own row.
TEST_P(StrideTone, IsDrawnWhereItBelongsOrNotAtAll) {
    const ToneCase& c = GetParam();
    std::vector<float> x(16384);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = float(32767.0 * std::sin(2.0 * std::numbers::pi * c.hz * double(i) / 44100.0));
    const std::vector<int16_t> sound = ToSamples16(x);
    Buffer().StoreBytes(reinterpret_cast<const char*>(sound.data()), int(sound.size() * 2));
    Analyzer().SetSettings(256, SoundAnalyzer::sDefaultOverlap, c.bandwidth, 128, SoundAnalyzer::sDefaultGain, false);
    ViewSettings view;
    view.levels = LevelMapping::Decibels;
    view.floor = -90.0;
    view.range = 90.0;
    view.map = ColourMap::kGreyInverted;
    Analyzer().SetView(view);
    const int first = 4096;
    const QImage column = ColumnOf(first);
    int brightest = 0, level = -1;
    for (int r = 0; r < 128; ++r) {
        const int grey = qRed(column.pixel(0, 127 - r));
        if (grey > level) brightest = r, level = grey;
    }
    if (!c.shown) {
        EXPECT_EQ(level, 0) << "row " << brightest << " is drawn above -90 dBFS";
        return;
    }
    const PageGeometry page = Analyzer().GetPageGeometry(MakeRect(0, 0, 128, 1));
    EXPECT_EQ(brightest, page.RowOfFrequency(c.hz));
    EXPECT_GT(level, 250);
}

INSTANTIATE_TEST_SUITE_P(View, StrideTone,
                         ::testing::Values(ToneCase{"FifteenKilohertzAtBandwidth2", 2, 15000.0, false},
                                           ToneCase{"EightKilohertzAtBandwidth4", 4, 8000.0, false},
                                           ToneCase{"FiveKilohertzAtBandwidth2", 2, 5000.0, true},
                                           ToneCase{"FiveKilohertzAtBandwidth4", 4, 5000.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
