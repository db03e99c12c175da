// Draws the frequency and time scales in their own small windows.
#include "ScaleWindows.h"


namespace {

const EventTypeSpec kScalesEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                       {kEventClassWindow, kEventWindowBoundsChanged},
                                       {kEventClassWindow, kEventWindowClose}};

}  // namespace

ScaleWindows::ScaleWindows(IBNibRef nib, WindowRef theMainWindow, std::function<PageGeometry()> thePage)
    : mainWindow(theMainWindow), page(std::move(thePage)) {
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
    DrawFrequencyScale(origin, now.GetPanelSize(), now.GetBandwidth());
    DrawTimeScale(origin, now.Hop());
    redrawing = false;
}

// Kilohertz labels of one panel's height; label 5 × step marks 20000 / bandwidth Hz.
void ScaleWindows::DrawFrequencyScale(Point origin, int panelSize, int bandwidth) {
    ShowWindow(freqScaleWindow);
    SizeWindow(freqScaleWindow, 26, SInt16(panelSize + 10), true);
    MoveWindow(freqScaleWindow, SInt16(origin.h + 16), SInt16(origin.v - 5), false);
    SelectWindow(freqScaleWindow);
    SetPortWindowPort(freqScaleWindow);
    const int step = (44100 / bandwidth) / 11025;
    ForeColor(blackColor);
    TextSize(9);
    const int h = (panelSize * 40000) / 44100;
    MoveTo(23, SInt16(panelSize + 4));
    LineTo(23, SInt16(panelSize - h + 4));
    for (int i = 0; i <= 5; ++i) {
        const int value = i * step;
        const int y = panelSize - (i * h) / 5 + 4;
        Str255 text;
        NumToString(value, text);
        MoveTo(value <= 9 ? 5 : 1, SInt16(y));
        DrawString(text);
        MoveTo(15, SInt16(y));
        LineTo(23, SInt16(y));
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
