// Draws the frequency and time scales in their own small windows.
#include "ScaleWindows.h"

#include "ColourMaps.h"
#include "DecibelTicks.h"
#include "FrequencyTicks.h"
#include "MusicalNotes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

const EventTypeSpec kScalesEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                       {kEventClassWindow, kEventWindowBoundsChanged},
                                       {kEventClassWindow, kEventWindowClose}};

// The kilohertz scale's width and its axis, as they always were.
constexpr int kClassicWidth = 26;
constexpr int kClassicAxis = 23;
// The tick marks' length left of the axis, and the gap between a label and its tick.
constexpr int kTickLength = 8;
constexpr int kLabelGap = 2;
// Labels are centred on their ticks: the baseline lies this far below.
constexpr int kBaselineBelowTick = 3;

// The window's row of a height in pixels above the panel's bottom: the panel
// runs from row panelSize + 4 (its bottom edge) up to row 4.
short RowOf(int panelSize, double position) { return short(panelSize + 4 - std::lround(position)); }

short TextWidth(const std::string& text) { return StringWidth(PString(text.c_str())); }

// The frequency ticks of a scale or band other than the classic one: notes on
// the log scale when they are on, round frequencies otherwise.
std::vector<Tick> FrequencyTicksOf(const PageGeometry& page, const ViewSettings& view) {
    const int pixels = page.GetPanelSize();
    const double low = page.LowestFrequency(), high = page.HighestFrequency();
    if (page.GetFrequencyScale() == FrequencyScale::Log && view.noteNames) {
        return NoteTicks(low, high, pixels, ScaleWindows::sLabelSpacing, view.a4);
    }
    return FrequencyTicks(page.GetFrequencyScale(), low, high, pixels, ScaleWindows::sLabelSpacing);
}

// Labels right-aligned before their ticks, which meet the axis at axis.
void DrawFrequencyTicks(const std::vector<Tick>& ticks, int panelSize, int axis) {
    MoveTo(short(axis), RowOf(panelSize, 0.0));
    LineTo(short(axis), RowOf(panelSize, panelSize));
    for (const Tick& tick : ticks) {
        const short y = RowOf(panelSize, tick.position);
        MoveTo(short(axis - kTickLength), y);
        LineTo(short(axis), y);
        MoveTo(short(axis - kTickLength - kLabelGap - TextWidth(tick.label)), short(y + kBaselineBelowTick));
        DrawString(PString(tick.label.c_str()));
    }
}

// The bar shows each level of the window from floor (bottom) to the top in
// the map drawn, framed so that a white end still shows where it stops;
// its labels stand right of it.
void DrawColourBar(const ViewSettings& view, int panelSize, int left) {
    const std::array<Rgb, 256>& table = TableOf(view.map);
    for (int row = 0; row < panelSize; ++row) {
        const Rgb c = table[std::size_t(BarIndex(row, panelSize))];
        const RGBColor colour{UInt16(c.red * 257), UInt16(c.green * 257), UInt16(c.blue * 257)};
        RGBForeColor(&colour);
        const short y = short(RowOf(panelSize, row) - 1);
        MoveTo(short(left), y);
        LineTo(short(left + ScaleWindows::sBarWidth - 1), y);
    }
    ForeColor(blackColor);
    const Rect frame = MakeRect(3, short(left - 1), short(panelSize + 5), short(left + ScaleWindows::sBarWidth + 1));
    FrameRect(&frame);
    const int tickLeft = frame.right;
    for (const DecibelTick& tick : DecibelTicks(view.floor, view.range, panelSize, ScaleWindows::sLabelSpacing)) {
        const short y = RowOf(panelSize, tick.position);
        MoveTo(short(tickLeft), y);
        LineTo(short(tickLeft + 2), y);
        MoveTo(short(tickLeft + 2 + kLabelGap), short(y + kBaselineBelowTick));
        DrawString(PString(tick.label.c_str()));
    }
}

// The widest of the colour bar's labels, for the window's width.
int BarLabelsWidth(const ViewSettings& view, int panelSize) {
    int widest = 0;
    for (const DecibelTick& tick : DecibelTicks(view.floor, view.range, panelSize, ScaleWindows::sLabelSpacing)) {
        widest = std::max<int>(widest, TextWidth(tick.label));
    }
    return widest;
}

}  // namespace

ScaleWindows::ScaleWindows(IBNibRef nib, WindowRef theMainWindow, std::function<PageGeometry()> thePage,
                           std::function<ViewSettings()> theView)
    : mainWindow(theMainWindow), page(std::move(thePage)), view(std::move(theView)) {
    for (auto [name, window] : {std::pair{"FreqScale", &freqScaleWindow}, {"TimeScale", &timeScaleWindow}}) {
        if (CreateWindowFromNib(nib, name, window) != noErr) continue;
        shown ? ShowWindow(*window) : HideWindow(*window);
        InstallEventHandler(GetWindowEventTarget(*window), ScalesWindowEventHandler, 3, kScalesEvents, this,
                            nullptr);
    }
}

ScaleWindows::~ScaleWindows() {
    DisposeWindow(freqScaleWindow);
    DisposeWindow(timeScaleWindow);
}

// Sizing and placing the scale windows reports their new bounds, which asks
// for this redraw again; the redraw under way draws everything once, so the
// nested request has nothing to add (and would draw the text twice over).
void ScaleWindows::Redraw() {
    if (!shown || redrawing) return;
    redrawing = true;
    Erase();
    const PageGeometry now = page();
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(mainWindow);
    Point origin{0, 0};
    LocalToGlobal(&origin);
    SetPort(saved);
    DrawFrequencyScale(origin, now, view());
    DrawTimeScale(origin, now.Hop());
    redrawing = false;
}

// The window is as wide as its labels and, in the decibel mapping, the
// colour bar with its own labels need; the classic scale keeps its width.
void ScaleWindows::DrawFrequencyScale(Point origin, const PageGeometry& now, const ViewSettings& shownView) {
    const int panelSize = now.GetPanelSize();
    const bool classic = now.ShowsWholeBandLinearly();
    const bool decibels = shownView.levels == LevelMapping::Decibels;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(freqScaleWindow);
    TextSize(9);
    std::vector<Tick> ticks;
    int axis = kClassicAxis;
    if (!classic) {
        ticks = FrequencyTicksOf(now, shownView);
        int widest = 0;
        for (const Tick& tick : ticks) widest = std::max<int>(widest, TextWidth(tick.label));
        axis = std::max(kClassicAxis, 1 + widest + kLabelGap + kTickLength);
    }
    const int barLeft = axis + sBarGap;
    int width = classic ? kClassicWidth : axis + 3;
    if (decibels) width = barLeft + sBarWidth + 1 + 2 + kLabelGap + BarLabelsWidth(shownView, panelSize) + 2;
    SetPort(saved);

    ShowWindow(freqScaleWindow);
    SizeWindow(freqScaleWindow, SInt16(width), SInt16(panelSize + 10), true);
    MoveWindow(freqScaleWindow, SInt16(origin.h + 16), SInt16(origin.v - 5), false);
    SelectWindow(freqScaleWindow);
    SetPortWindowPort(freqScaleWindow);
    ForeColor(blackColor);
    TextSize(9);
    classic ? DrawKilohertzLabels(panelSize, now.GetBandwidth()) : DrawFrequencyTicks(ticks, panelSize, axis);
    if (decibels) DrawColourBar(shownView, panelSize, barLeft);
}

// Kilohertz labels of one panel's height; label 5 × step marks 20000 / bandwidth Hz.
void ScaleWindows::DrawKilohertzLabels(int panelSize, int bandwidth) {
    const int step = (44100 / bandwidth) / 11025;
    const int h = (panelSize * 40000) / 44100;
    MoveTo(kClassicAxis, SInt16(panelSize + 4));
    LineTo(kClassicAxis, SInt16(panelSize - h + 4));
    for (int i = 0; i <= 5; ++i) {
        const int value = i * step;
        const int y = panelSize - (i * h) / 5 + 4;
        Str255 text;
        NumToString(value, text);
        MoveTo(value <= 9 ? 5 : 1, SInt16(y));
        DrawString(text);
        MoveTo(15, SInt16(y));
        LineTo(kClassicAxis, SInt16(y));
    }
}

// The width of 500 ms: one column per hop.
void ScaleWindows::DrawTimeScale(Point origin, int64_t hop) {
    const int length = int(PageGeometry::sSampleRate / 2 / hop);
    ShowWindow(timeScaleWindow);
    SizeWindow(timeScaleWindow, SInt16(length + 20), 25, true);
    MoveWindow(timeScaleWindow, SInt16(origin.h + 65), SInt16(origin.v + 10), false);
    SelectWindow(timeScaleWindow);
    SetPortWindowPort(timeScaleWindow);
    ForeColor(blackColor);
    TextSize(9);
    MoveTo(10, 2);
    LineTo(SInt16(length + 10), 2);
    for (int j = 0; j <= 5; ++j) {
        const int x = (j * length) / 5 + 10;
        MoveTo(SInt16(x), 8);
        LineTo(SInt16(x), 2);
    }
    MoveTo(SInt16((2 * length) / 5 + 10), 20);
    DrawString(PString("500 ms"));
}

void ScaleWindows::Erase() {
    GrafPtr saved;
    GetPort(&saved);
    for (WindowRef window : {freqScaleWindow, timeScaleWindow}) {
        SetPortWindowPort(window);
        Rect bounds;
        EraseRect(GetPortBounds(GetWindowPort(window), &bounds));
    }
    SetPort(saved);
}

void ScaleWindows::Toggle() {
    shown = !shown;
    if (!shown) {
        HideWindow(freqScaleWindow);
        HideWindow(timeScaleWindow);
    } else {
        Redraw();
    }
}

OSStatus ScaleWindows::ScalesWindowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<ScaleWindows*>(userData);
    switch (GetEventKind(event)) {
        case kEventWindowDrawContent:
        case kEventWindowBoundsChanged:
            self->Redraw();
            break;
        case kEventWindowClose:  // closing either scale is the same as toggling both off
            if (self->shown) self->Toggle();
            break;
        default:
            break;
    }
    return noErr;
}
