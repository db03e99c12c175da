// Draws an analysis window's content and passes on its controls and pointer.
#include "AnalysisWindow.h"

#include <algorithm>

namespace {

// Paints one measurement window and turns its events into listener calls. SetContent replaces the
// content, then either repaints everything through Redraw or, when title and status are unchanged,
// only the plot and table through DrawPlotAndTable. That shortcut relies on drawnPlot and
// drawnTable, which record what was last painted and are updated after each paint. The drawing
// helpers assume the caller has made the window the current port, so Redraw, SetContent and
// PointerMoved set it and restore the old one.
constexpr short kTextSize = 11;
constexpr int kTextLeft = 8;
const RGBColor kTextColour{0x1818, 0x1818, 0x1818};

// The constructor passes the length of this list as a literal 3, so an entry added here needs that
// number raised too.
const EventTypeSpec kWindowEvents[] = {{kEventClassWindow, kEventWindowBoundsChanged},
                                       {kEventClassWindow, kEventWindowClose},
                                       {kEventClassControl, kEventControlHit}};

Rect WindowBounds(WindowRef window) {
    Rect bounds;
    return *GetPortBounds(GetWindowPort(window), &bounds);
}

// The table's name and value columns; further fields of a row follow on.
void DrawTableLine(const QString& line, int left, int width, int baseline) {
    const QStringList fields = line.split('\t');
    // With two fields the value starts at three fifths of the width: 284 pixels put it at 170.
    // Other counts share the width equally, so four fields start 71 pixels apart.
    const int column = fields.size() == 2 ? width * 3 / 5 : width / std::max<int>(1, int(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        MoveTo(SInt16(left + i * column), SInt16(baseline));
        DrawUnicodeText(fields[i]);
    }
}

}  // namespace

AnalysisWindow::AnalysisWindow(const char* uiName) {
    IBNibRef nib;
    if (CreateNibReference("main", &nib) != noErr) return;
    const OSStatus created = CreateWindowFromNib(nib, uiName, &window);
    // The nib is needed only to create the window, and releasing it before the check covers both
    // outcomes.
    DisposeNibReference(nib);
    if (created != noErr) return;
    InstallStandardEventHandler(GetWindowEventTarget(window));
    InstallEventHandler(GetWindowEventTarget(window), WindowHandler, 3, kWindowEvents, this, nullptr);
}

AnalysisWindow::~AnalysisWindow() { DisposeWindow(window); }

void AnalysisWindow::Show() {
    SelectWindow(window);
    Redraw();
}

// Content whose title and status lines stay, as the live spectrum's does ten
// times a second, redraws only the plot and the table: erasing the whole
// window would cost more than measuring.
void AnalysisWindow::SetContent(AnalysisContent newContent) {
    // Compared before the move below overwrites the old content. Equal status lines also mean that
    // PlotArea has not shifted, which drawing over the old plot depends on.
    const bool sameFrame = newContent.title == content.title && newContent.status == content.status;
    content = std::move(newContent);
    if (!sameFrame) {
        SetWindowTitle(window, content.title);
        return Redraw();
    }
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    DrawPlotAndTable(true);
    SetPort(saved);
}

OSStatus AnalysisWindow::WindowHandler(EventHandlerCallRef call, EventRef event, void* userData) {
    auto* self = static_cast<AnalysisWindow*>(userData);
    if (GetEventClass(event) == kEventClassControl) {
        ControlRef control = nullptr;
        GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
        ControlID id{};
        GetControlID(control, &id);
        if (self->controlListener) self->controlListener(id.id);
        return noErr;
    }
    // Hides the window and reports the event as handled, because the standard handler would
    // otherwise dispose of a window this object still holds and may show again.
    if (GetEventKind(event) == kEventWindowClose) {
        HideWindow(self->window);
        return noErr;
    }
    self->Redraw();
    return CallNextEventHandler(call, event);
}

Rect AnalysisWindow::PlotArea() const {
    const Rect bounds = WindowBounds(window);
    // Two status lines give 34 + 2 * 15 + 4 = 68.
    const int top = sControlsHeight + int(content.status.size()) * sLineHeight + 4;
    // The table gets its 300 pixels unless that leaves the plot less than half: a window 800 wide
    // splits at 500, one 500 wide at 250.
    const int right = std::max<int>(bounds.right / 2, bounds.right - sTableWidth);
    return MakeRect(top, 0, std::max(top + 1, bounds.bottom - sReadoutHeight), right);
}

void AnalysisWindow::Redraw() {
    if (!window) return;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    const Rect bounds = WindowBounds(window);
    const Rect above = MakeRect(0, 0, PlotArea().top, bounds.right);
    EraseRect(&above);
    TextSize(kTextSize);
    DrawStatus(bounds);
    DrawPlotAndTable(false);
    DrawReadout();
    SetPort(saved);
}

void AnalysisWindow::DrawPlotAndTable(bool overDrawn) {
    const Rect bounds = WindowBounds(window);
    const Rect plot = PlotArea();
    const Rect table = MakeRect(plot.top, plot.right, plot.bottom, bounds.right);
    // drawnPlot must still hold the previous plot here, so it is replaced only afterwards; the
    // same goes for drawnTable below.
    content.plot.IsEmpty() ? EraseRect(&plot) : DrawPlot(content.plot, plot, overDrawn ? &drawnPlot : nullptr);
    drawnPlot = content.plot;
    // Lines are compared by index, so a table with a different number of lines is erased and drawn
    // whole.
    if (overDrawn && drawnTable.size() == content.table.size()) {
        RedrawChangedLines(table);
    } else {
        EraseRect(&table);
        DrawTable(table);
    }
    drawnTable = content.table;
}

// The live table changes a few figures ten times a second. Each changed line
// is drawn again within its own band, together with its neighbours, so that
// any of their strokes that reach into the band are there as before.
void AnalysisWindow::RedrawChangedLines(Rect area) {
    const Rect bounds = WindowBounds(window);
    TextSize(kTextSize);
    RGBForeColor(&kTextColour);
    const int width = area.right - area.left - 2 * kTextLeft;
    // Must match the baselines DrawTable uses, or a redrawn line would land beside its old place.
    const auto baseline = [&](std::size_t i) { return area.top + sLineHeight * int(i + 1); };
    for (std::size_t i = 0; i < content.table.size() && baseline(i) <= area.bottom; ++i) {
        if (content.table[i] == drawnTable[i]) continue;
        const Rect band = MakeRect(SInt16(baseline(i) - sLineHeight + 4), area.left,
                                   SInt16(std::min<int>(baseline(i) + 4, area.bottom)), area.right);
        ClipRect(&band);
        EraseRect(&band);
        for (std::size_t j = i == 0 ? 0 : i - 1; j <= i + 1 && j < content.table.size(); ++j) {
            if (baseline(j) <= area.bottom) DrawTableLine(content.table[j], area.left + kTextLeft, width, baseline(j));
        }
    }
    // Widens the clip to the whole window again; otherwise later drawing would stay confined to
    // the last band.
    ClipRect(&bounds);
    ForeColor(blackColor);
}

void AnalysisWindow::DrawStatus(Rect bounds) {
    RGBForeColor(&kTextColour);
    int baseline = sControlsHeight + sLineHeight - 4;
    for (const QString& line : content.status) {
        MoveTo(kTextLeft, SInt16(baseline));
        DrawUnicodeText(line);
        baseline += sLineHeight;
    }
    ForeColor(blackColor);
    // After the loop the baseline is one line too far, hence the subtraction. With two status
    // lines it ends at 75 and the rule is drawn at 66, two pixels above the plot.
    MoveTo(0, SInt16(baseline - sLineHeight + 6));
    LineTo(SInt16(bounds.right), SInt16(baseline - sLineHeight + 6));
}

// Draws from the top and drops the lines whose baseline falls below the area. It erases nothing
// itself; DrawPlotAndTable clears the area first.
void AnalysisWindow::DrawTable(Rect area) {
    TextSize(kTextSize);
    RGBForeColor(&kTextColour);
    int baseline = area.top + sLineHeight;
    for (const QString& line : content.table) {
        if (baseline > area.bottom) break;
        DrawTableLine(line, area.left + kTextLeft, area.right - area.left - 2 * kTextLeft, baseline);
        baseline += sLineHeight;
    }
    ForeColor(blackColor);
}

void AnalysisWindow::DrawReadout() {
    const Rect bounds = WindowBounds(window);
    const Rect line = MakeRect(bounds.bottom - sReadoutHeight, 0, bounds.bottom, bounds.right);
    // Clears its own strip, since PointerMoved calls this without a full redraw and the old text
    // would show through.
    EraseRect(&line);
    ForeColor(blackColor);
    TextSize(kTextSize);
    MoveTo(kTextLeft, SInt16(bounds.bottom - 6));
    DrawUnicodeText(readout);
}

// The readout names the data point nearest the pointer's column; it is blank
// off the plot.
void AnalysisWindow::PointerMoved(WindowRef pointerWindow, Point where) {
    if (!window || pointerWindow != window) return;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    // Converts by the current port's origin, so it has to follow SetPortWindowPort.
    GlobalToLocal(&where);
    const PlotFrame frame(PlotArea(), content.plot);
    const Rect inner = frame.Inner();
    QString text;
    const int index = content.plot.NearestIndex(frame.XValue(where.h));
    if (index >= 0 && readoutMaker && PtInRect(where, &inner)) {
        text = readoutMaker(content.plot.x[std::size_t(index)], content.plot.level[std::size_t(index)]);
    }
    // Moves that stay on the same data point usually give the same text and then cost no drawing.
    if (text != readout) {
        readout = text;
        DrawReadout();
    }
    SetPort(saved);
}

std::vector<QString> AnalysisWindow::Lines() const {
    std::vector<QString> lines = content.status;
    lines.insert(lines.end(), content.table.begin(), content.table.end());
    // Added even when blank, so the result has one line more than status and table together.
    lines.push_back(readout);
    return lines;
}
