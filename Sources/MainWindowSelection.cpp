/*
 * Turns a mouse drag into a rectangle within one panel, shows it inverted and converts its columns
 * into sample positions. The rectangle is the only state; a left edge of -1 marks no selection.
 * Showing and hiding go through MainWindow::RedrawRect, so the old rectangle must be restored from
 * the image before it is replaced, or its inverted pixels would stay.
 */
#include "MainWindowSelection.h"

#include "MainWindow.h"
#include "SoundAnalyzer.h"
#include "WindowBufferPosition.h"

#include <algorithm>

// A selection lies inside one panel: its columns are the places of that panel
// from its left edge to its right, one hop of samples each.
bool MainWindowSelection::SelectedSamples(int64_t* begin, int64_t* end) const {
    if (!HasSelection()) return false;
    const int64_t windowStart = mainWindow->GetWindowBufferPosition()->GetWindowPositionInBuffer();
    const PageGeometry page = mainWindow->GetPageGeometry();
    // With panels 256 high and 1000 wide, a top of 300 gives panel 1 and place 1000; columns 10 to
    // 30 then span places 1010 to 1030.
    const int64_t panelPlace = int64_t(selectionRect.top / page.GetPanelSize()) * page.GetWidth();
    *begin = page.FirstSample(windowStart, panelPlace + selectionRect.left);
    *end = page.FirstSample(windowStart, panelPlace + selectionRect.right);
    return true;
}

bool MainWindowSelection::CalculateSampleRange(int64_t numRecorded, int64_t* first, int64_t* count) {
    int64_t begin = 0, end = 0;
    if (!SelectedSamples(&begin, &end)) return false;
    // With 100000 samples recorded, a range of 90000 to 120000 gives a count of 10000; one
    // starting at 110000 gives 0 and false.
    const int64_t start = std::clamp<int64_t>(begin, 0, numRecorded);
    *first = start;
    *count = std::clamp<int64_t>(end, start, numRecorded) - start;
    return *count > 0;
}

void MainWindowSelection::Redraw() {
    if (HasSelection()) mainWindow->RedrawRect(selectionRect, true);
}

void MainWindowSelection::Select(Rect r) {
    mainWindow->RedrawRect(selectionRect, false);
    selectionRect = r;
    Redraw();
}

void MainWindowSelection::DoubleSelectionVertically() {
    if (!HasSelection()) return;
    // Rows 300 to 400 in panels of 256 become 600 to 800 in panels of 512, still panel 1.
    selectionRect.top = SInt16(selectionRect.top * 2);
    selectionRect.bottom = SInt16(selectionRect.bottom * 2);
    Redraw();
}

void MainWindowSelection::HalveSelectionVertically() {
    if (!HasSelection()) return;
    selectionRect.top = SInt16(selectionRect.top / 2);
    selectionRect.bottom = SInt16(selectionRect.bottom / 2);
    Redraw();
}

void MainWindowSelection::ProcessMouseDown() {
    mainWindow->RedrawRect(selectionRect, false);
    const int ps = soundAnalyzer->GetPanelSize();
    SetPortWindowPort(theWindow);
    Rect bounds;
    GetPortBounds(GetWindowPort(theWindow), &bounds);
    Point anchor;
    GetMouse(&anchor);
    SetNoSelection();
    const int anchorPanel = anchor.v / ps;
    MouseTrackingResult result = kMouseTrackingMouseDown;
    while (result != kMouseTrackingMouseUp) {
        SetPortWindowPort(theWindow);
        Point p;
        TrackMouseLocation(GetWindowPort(theWindow), &p, &result);
        if (result != kMouseTrackingMouseDragged) continue;
        p.h = SInt16(std::clamp<int>(p.h, 0, bounds.right));
        p.v = SInt16(std::clamp<int>(p.v, 0, bounds.bottom));
        const int currentPanel = p.v / ps;
        // Dragging outside the anchor's panel stops at its edge: with panels of 256 and an anchor
        // at row 300, row 100 becomes 256 and row 700 becomes 512.
        if (currentPanel < anchorPanel) p.v = SInt16(anchorPanel * ps);
        if (currentPanel > anchorPanel) p.v = SInt16((anchorPanel + 1) * ps);
        mainWindow->RedrawRect(selectionRect, false);
        selectionRect = MakeRect(std::min(anchor.v, p.v), std::min(anchor.h, p.h), std::max(anchor.v, p.v),
                                 std::max(anchor.h, p.h));
        mainWindow->RedrawRect(selectionRect, true);
    }
    // Also called after a click without a drag, which leaves no selection.
    if (draggedListener) draggedListener();
}
