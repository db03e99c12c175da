// Draws a measurement's level plot: grid, axes, curve, marks and spans.
#include "MeasurePlot.h"

#include "Toolbox.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr short kTextSize = 10;
constexpr double kLevelRange = 100.0;  // dB shown below the top at most
constexpr int kTargetTicks = 8;
const RGBColor kGridColour{0xE4E4, 0xE4E4, 0xE4E4};
const RGBColor kCurveColour{0x1010, 0x3030, 0xA0A0};
const RGBColor kSpanColour{0x1818, 0x9090, 0x2020};
const RGBColor kTextColour{0x2020, 0x2020, 0x2020};

// 1, 2 or 5 times a power of ten, giving about kTargetTicks steps over range.
double TickStep(double range) {
    const double raw = range / kTargetTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) return factor * power;
    }
    return 10.0 * power;
}

// Hz below 2 kHz, kHz above; seconds with as many decimals as the step needs.
QString TickLabel(double value, double step, bool frequency, bool kiloHertz) {
    if (frequency && kiloHertz) return QString::number(value / 1000.0, 'f', step >= 1000.0 ? 0 : 1);
    if (frequency) return QString::number(value, 'f', 0);
    const int decimals = std::clamp(int(std::ceil(-std::log10(step))), 0, 4);
    return QString::number(value, 'f', decimals);
}

void DrawCentred(const QString& text, int h, int baseline) {
    MoveTo(SInt16(h - UnicodeTextWidth(text) / 2), SInt16(baseline));
    DrawUnicodeText(text);
}

// The grid lines are drawn apart from their labels, so that a redraw of the
// inside of an unchanged frame can draw them without the text.
void DrawXAxis(const PlotFrame& frame, const PlotContent& content, bool labels) {
    const Rect inner = frame.Inner();
    const double step = TickStep(content.xHigh - content.xLow);
    const bool kiloHertz = content.frequency && content.xHigh >= 2000.0;
    for (double x = std::ceil(content.xLow / step) * step; x <= content.xHigh; x += step) {
        const int h = frame.XPixel(x);
        RGBForeColor(&kGridColour);
        MoveTo(SInt16(h), inner.top);
        LineTo(SInt16(h), SInt16(inner.bottom - 1));
        if (!labels) continue;
        RGBForeColor(&kTextColour);
        DrawCentred(TickLabel(x, step, content.frequency, kiloHertz), h, inner.bottom + PlotFrame::sBottomMargin - 4);
    }
    if (!labels) return;
    const QString unit = content.frequency ? (kiloHertz ? "kHz" : "Hz") : "s";
    MoveTo(SInt16(inner.right + 2), SInt16(inner.bottom + PlotFrame::sBottomMargin - 4));
    DrawUnicodeText(unit);
}

void DrawYAxis(const PlotFrame& frame, bool labels) {
    const Rect inner = frame.Inner();
    for (double db = std::floor(frame.Top() / 10.0) * 10.0; db >= frame.Bottom(); db -= 10.0) {
        const int v = frame.YPixel(db);
        RGBForeColor(&kGridColour);
        MoveTo(inner.left, SInt16(v));
        LineTo(SInt16(inner.right - 1), SInt16(v));
        if (!labels) continue;
        RGBForeColor(&kTextColour);
        const QString label = QString::number(db, 'f', 0);
        MoveTo(SInt16(inner.left - 4 - UnicodeTextWidth(label)), SInt16(v + 4));
        DrawUnicodeText(label);
    }
    if (!labels) return;
    MoveTo(2, SInt16(inner.top + 10));
    DrawUnicodeText("dB");
}

void DrawCurve(const PlotFrame& frame, const PlotContent& content, const RGBColor& colour = kCurveColour) {
    RGBForeColor(&colour);
    bool penDown = false;
    for (std::size_t i = 0; i < content.x.size(); ++i) {
        const double db = std::max(content.level[i], frame.Bottom());
        const SInt16 h = SInt16(frame.XPixel(content.x[i])), v = SInt16(frame.YPixel(db));
        penDown ? LineTo(h, v) : MoveTo(h, v);
        penDown = true;
    }
}

void DrawMarks(const PlotFrame& frame, const PlotContent& content) {
    const Rect inner = frame.Inner();
    for (const PlotMark& mark : content.marks) {
        const int h = frame.XPixel(mark.x);
        if (h < inner.left || h >= inner.right) continue;
        RGBForeColor(&mark.colour);
        MoveTo(SInt16(h), SInt16(inner.top + 12));
        LineTo(SInt16(h), SInt16(inner.bottom - 1));
        DrawCentred(mark.label, h, inner.top + 10);
    }
}

void DrawSpans(const PlotFrame& frame, const PlotContent& content) {
    const Rect inner = frame.Inner();
    RGBForeColor(&kSpanColour);
    for (const PlotSpan& span : content.spans) {
        const Rect bar = MakeRect(SInt16(inner.bottom + 2), SInt16(std::max<int>(inner.left, frame.XPixel(span.from))),
                                  SInt16(inner.bottom + PlotFrame::sSpanStrip),
                                  SInt16(std::min<int>(inner.right, frame.XPixel(span.to) + 1)));
        PaintRect(&bar);
    }
}

}  // namespace

int PlotContent::NearestIndex(double value) const {
    if (x.empty()) return -1;
    const auto above = std::lower_bound(x.begin(), x.end(), value);
    if (above == x.begin()) return 0;
    if (above == x.end()) return int(x.size()) - 1;
    return int(value - *(above - 1) <= *above - value ? above - 1 - x.begin() : above - x.begin());
}

// The top is the highest level rounded up to 10 dB; the range reaches down to
// the lowest finite level, at most kLevelRange below the top.
PlotFrame::PlotFrame(Rect area, const PlotContent& content)
    : inner(MakeRect(SInt16(area.top + sTopMargin), SInt16(area.left + sLeftMargin),
                     SInt16(std::max<int>(area.top + sTopMargin + 1, area.bottom - sBottomMargin)),
                     SInt16(std::max<int>(area.left + sLeftMargin + 1, area.right - sRightMargin)))),
      xLow(content.xLow), xHigh(content.xHigh > content.xLow ? content.xHigh : content.xLow + 1.0) {
    double high = -1e300, low = 1e300;
    for (double db : content.level) {
        if (!std::isfinite(db)) continue;
        high = std::max(high, db);
        low = std::min(low, db);
    }
    if (high < low) high = low = 0.0;
    top = std::ceil(high / 10.0) * 10.0;
    if (top - high < 2.0) top += 10.0;
    bottom = std::max(std::floor(low / 10.0) * 10.0, top - kLevelRange);
    if (top - bottom < 20.0) bottom = top - 20.0;
}

int PlotFrame::XPixel(double x) const {
    return inner.left + int(std::lround((x - xLow) / (xHigh - xLow) * (inner.right - inner.left - 1)));
}

int PlotFrame::YPixel(double db) const {
    return inner.top + int(std::lround((top - db) / (top - bottom) * (inner.bottom - inner.top - 1)));
}

double PlotFrame::XValue(int h) const {
    return xLow + double(h - inner.left) / std::max(1, inner.right - inner.left - 1) * (xHigh - xLow);
}

bool PlotFrame::operator==(const PlotFrame& other) const {
    return inner.top == other.inner.top && inner.left == other.inner.left && inner.bottom == other.inner.bottom &&
           inner.right == other.inner.right && xLow == other.xLow && xHigh == other.xHigh && top == other.top &&
           bottom == other.bottom;
}

namespace {

// Whether every mark's label lies inside the frame, where a redraw of the
// inside erases it.
bool LabelsInside(const PlotFrame& frame, const PlotContent& content) {
    const Rect inner = frame.Inner();
    return std::all_of(content.marks.begin(), content.marks.end(), [&](const PlotMark& mark) {
        const int h = frame.XPixel(mark.x), half = UnicodeTextWidth(mark.label) / 2 + 1;
        return h - half >= inner.left && h + half < inner.right;
    });
}

// Whether the labels and the border drawn for before in area stand as they
// would for now, whose frame is given: the same frame, ticks and units, and
// no mark's label out of the frame in either.
bool SameFrame(const PlotFrame& frame, const PlotContent& now, const PlotContent& before, Rect area) {
    return now.frequency == before.frequency && now.xLow == before.xLow && now.xHigh == before.xHigh &&
           now.levelUnit == before.levelUnit && frame == PlotFrame(area, before) && LabelsInside(frame, now) &&
           LabelsInside(frame, before);
}

// The strip under the inside that the spans take; the border's own row
// between the two stays.
void EraseSpanStrip(const Rect& inner) {
    const Rect strip = MakeRect(SInt16(inner.bottom + 1), inner.left, SInt16(inner.bottom + PlotFrame::sSpanStrip),
                                inner.right);
    EraseRect(&strip);
}

void EraseInside(const Rect& inner) {
    EraseRect(&inner);
    EraseSpanStrip(inner);
}

// The curve is drawn without smoothing, so drawing the last one again in the
// background's colour takes away exactly its pixels; the grid is drawn again
// over them. Marks have text, which cannot be taken away so.
void EraseCurve(const PlotFrame& frame, const PlotContent& drawn) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port) DrawCurve(frame, drawn, port->backColor);
    EraseSpanStrip(frame.Inner());
}

}  // namespace

// Only the curve, the marks and the span strip change while the frame stays;
// redrawing the labels around them, or even the whole inside, costs more
// than all the rest.
void DrawPlot(const PlotContent& content, Rect area, const PlotContent* drawn) {
    const PlotFrame frame(area, content);
    TextSize(kTextSize);
    const bool whole = !drawn || drawn->IsEmpty() || !SameFrame(frame, content, *drawn, area);
    if (whole) {
        EraseRect(&area);
    } else if (content.marks.empty() && drawn->marks.empty()) {
        EraseCurve(frame, *drawn);
    } else {
        EraseInside(frame.Inner());
    }
    DrawXAxis(frame, content, whole);
    DrawYAxis(frame, whole);
    DrawSpans(frame, content);
    DrawCurve(frame, content);
    DrawMarks(frame, content);
    ForeColor(blackColor);
    if (!whole) return;
    const Rect inner = frame.Inner();
    const Rect border = MakeRect(SInt16(inner.top - 1), SInt16(inner.left - 1), SInt16(inner.bottom + 1),
                                 SInt16(inner.right + 1));
    FrameRect(&border);
}
