// A plot redrawn over the one drawn before it shows the same pixels as the
// same plot drawn afresh, whether the redraw keeps the frame or not.
#include "MeasurePlot.h"

#include "QuickDraw.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>

namespace {

// Builds synthetic plots and compares two offscreen drawings of each pair pixel by pixel.
// Spectrum, WithMark and Envelope make the contents, and Drawn runs a drawing callback in a new
// port and returns its image. Redraw draws the second plot of a pair once on an untouched port and
// once over the first, handing DrawPlot the earlier content. The area leaves ten rows free above
// and below it in the port, so paint left outside the area counts as a difference too.
constexpr int kWidth = 460, kHeight = 300;
const Rect kArea = MakeRect(10, 0, kHeight, kWidth);
const RGBColor kRed{0xC0C0, 0x2020, 0x2020};

// A spectrum from 100 Hz to 10 kHz with a peak at peakHz, peakDb high.
PlotContent Spectrum(double peakHz, double peakDb) {
    PlotContent content;
    content.xLow = 100.0;
    content.xHigh = 10000.0;
    content.levelUnit = "dB re full-scale sine";
    for (double hz = 100.0; hz <= 10000.0; hz += 43.0) {
        content.x.push_back(hz);
        // The level falls 40 dB per octave on either side of the peak: with a peak of -13 dB at
        // 1000 Hz, 2000 Hz and 500 Hz would both lie at -53 dB.
        content.level.push_back(peakDb - 40.0 * std::abs(std::log2(hz / peakHz)));
    }
    return content;
}

PlotContent WithMark(PlotContent content, double hz, const char* label) {
    content.marks.push_back({hz, label, kRed});
    return content;
}

// An envelope over 0 to 2 s with a pulse marked from `from` for 0.2 s.
PlotContent Envelope(double from) {
    PlotContent content;
    content.frequency = false;
    content.xLow = 0.0;
    content.xHigh = 2.0;
    content.levelUnit = "dB re full-scale sine";
    for (double t = 0.0; t <= 2.0; t += 0.01) {
        content.x.push_back(t);
        // The pulse is half-open like its span: -10 dB from its start up to, but not including,
        // 0.2 s later, and -50 dB elsewhere.
        content.level.push_back(t >= from && t < from + 0.2 ? -10.0 : -50.0);
    }
    content.spans.push_back({from, from + 0.2});
    return content;
}

// The port lives on this stack frame, so it is unset as the current port before returning;
// otherwise the current port would dangle.
QImage Drawn(const std::function<void()>& draw) {
    GrafPort port{kWidth, kHeight + 10};
    SetPort(&port);
    draw();
    SetPort(nullptr);
    return PortToImage(port, MakeRect(0, 0, kHeight + 10, kWidth));
}

struct RedrawCase {
    const char* name;
    PlotContent before, after;
};

class Redraw : public ::testing::TestWithParam<RedrawCase> {};

TEST_P(Redraw, OverTheLastPlotEqualsAFreshDrawing) {
    const RedrawCase& c = GetParam();
    const QImage fresh = Drawn([&] { DrawPlot(c.after, kArea); });
    const QImage over = Drawn([&] {
        // What is drawn first must be the content passed as the previous plot below, since that
        // argument describes the pixels already there.
        DrawPlot(c.before, kArea);
        DrawPlot(c.after, kArea, &c.before);
    });
    ASSERT_EQ(over.size(), fresh.size());
    for (int y = 0; y < fresh.height(); ++y) {
        for (int x = 0; x < fresh.width(); ++x) ASSERT_EQ(over.pixel(x, y), fresh.pixel(x, y)) << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plots, Redraw,
    ::testing::Values(RedrawCase{"TheCurveMovesWithinTheFrame", Spectrum(1000.0, -13.0), Spectrum(3000.0, -14.5)},
                      RedrawCase{"TheLevelLeavesTheFrame", Spectrum(1000.0, -13.0), Spectrum(1000.0, -42.0)},
                      RedrawCase{"TheBandChanges", Spectrum(1000.0, -13.0),
                                 [] {
                                     // The points above 8000 Hz stay in the content, so the
                                     // narrower plot also has curve data beyond its axis.
                                     PlotContent narrower = Spectrum(1000.0, -13.0);
                                     narrower.xHigh = 8000.0;
                                     return narrower;
                                 }()},
                      RedrawCase{"AMarkMovesInside", WithMark(Spectrum(1000.0, -13.0), 2000.0, "F5"),
                                 WithMark(Spectrum(1000.0, -13.0), 4000.0, "F5")},
                      RedrawCase{"AMarkLabelLeavesTheFrameOnTheLeft", WithMark(Spectrum(1000.0, -13.0), 2000.0, "F5"),
                                 WithMark(Spectrum(1000.0, -13.0), 100.0, "F5")},
                      RedrawCase{"AMarkLabelComesBackFromTheRight", WithMark(Spectrum(1000.0, -13.0), 10000.0, "F95"),
                                 WithMark(Spectrum(1000.0, -13.0), 5000.0, "F95")},
                      RedrawCase{"AMarkGoes", WithMark(Spectrum(1000.0, -13.0), 2000.0, "centre"),
                                 Spectrum(1000.0, -13.0)},
                      RedrawCase{"APulseSpanMoves", Envelope(0.3), Envelope(1.1)},
                      RedrawCase{"FrequencyGivesWayToTime", Spectrum(1000.0, -13.0), Envelope(0.5)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
