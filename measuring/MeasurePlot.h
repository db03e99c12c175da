// A level plot of a measured section: levels (dB) against frequency or time,
// with axes, a light grid, marked positions (F5, centre, F95, harmonics) and
// marked stretches under the plot (pulses). Drawn into the current port, so
// the window and the exported picture draw the same plot.
#pragma once

#include "MacTypes.h"

#include <QString>

#include <vector>

struct PlotMark {
    double x = 0.0;  // Hz or s
    QString label;
    RGBColor colour{};
};

struct PlotSpan {
    double from = 0.0, to = 0.0;  // s
};

struct PlotContent {
    bool frequency = true;      // x in Hz; otherwise in seconds
    std::vector<double> x;      // ascending
    std::vector<double> level;  // dB; minus infinity for no power
    double xLow = 0.0, xHigh = 1.0;
    QString levelUnit;          // what 0 dB is
    std::vector<PlotMark> marks;
    std::vector<PlotSpan> spans;

    bool IsEmpty() const { return x.empty(); }
    // The data point nearest to x; -1 for an empty plot.
    int NearestIndex(double value) const;
};

// Where the plot's values land in an area of the port.
class PlotFrame {
public:
    static constexpr int sLeftMargin = 48;
    static constexpr int sBottomMargin = 30;  // the span strip and the x labels
    static constexpr int sTopMargin = 8;
    static constexpr int sRightMargin = 30;  // room for the x unit
    static constexpr int sSpanStrip = 8;     // rows under the inside that the spans take

    PlotFrame(Rect area, const PlotContent& content);

    // The rectangle the curve is drawn in.
    Rect Inner() const { return inner; }
    double Top() const { return top; }
    double Bottom() const { return bottom; }
    int XPixel(double x) const;
    int YPixel(double db) const;
    // The value under a pixel column of the inner rectangle.
    double XValue(int h) const;
    bool operator==(const PlotFrame& other) const;

private:
    Rect inner;
    double xLow, xHigh, top, bottom;
};

// Draws the plot into area. Given the content last drawn there, and when the
// frame, ticks and units are the same, it redraws only the inside of the
// frame and the span strip: the same pixels, for a fraction of the cost.
void DrawPlot(const PlotContent& content, Rect area, const PlotContent* drawn = nullptr);
