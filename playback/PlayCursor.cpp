#include "PlayCursor.h"

#include "GWorldWrapper.h"
#include "MainWindow.h"
#include "WindowBufferPosition.h"

#include <algorithm>
#include <cstring>

namespace {

// A green that neither plotter draws, nor the selection's inversion of them,
// so the line stands out on every picture and is known again by its pixels.
constexpr RGBColor kCursorColor{0, 0xC000, 0};

}  // namespace

PlayCursor::PlayCursor() : under(new GWorldWrapper(32, MakeRect(0, 0, 1, 1), -1)) {}

PlayCursor::~PlayCursor() { delete under; }

// Place k of the window shows the transform that starts k hops after the
// window position; the column heard is the last one started by sample.
Rect PlayCursor::ColumnOfSample(int64_t sample) {
    const PageGeometry page = mainWindow->GetPageGeometry();
    const int64_t place =
        page.PlaceOfSample(mainWindow->GetWindowBufferPosition()->GetWindowPositionInBuffer(), sample);
    if (place < 0 || place >= page.Places()) return MakeRect(0, 0, 0, 0);
    return page.PlaceColumn(place);
}

// The line is drawn afresh even on the same column, since a redraw of the
// window may have covered it.
void PlayCursor::ShowAtSample(int64_t sample) {
    const Rect column = ColumnOfSample(sample);
    Hide();
    if (column.bottom > column.top) Show(column);
}

// Keeps the pixels under the line, then draws it.
void PlayCursor::Show(Rect column) {
    CGrafPtr port = GetWindowPort(mainWindow->GetMainWindow());
    const Rect kept = MakeRect(0, 0, column.bottom - column.top, 1);
    under->UpdateGWorldFromRect(kept);
    CopyBits(GetPortBitMapForCopyBits(port), under->GetSrcPixMap(), &column, &kept, srcCopy,
             nullptr);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    const RGBColor foreColor = port->foreColor;
    RGBForeColor(&kCursorColor);
    MoveTo(column.left, column.top);
    LineTo(column.left, SInt16(column.bottom - 1));
    RGBForeColor(&foreColor);
    SetPort(saved);
    line = column;
    std::memcpy(drawn, port->PixelAt(column.left, column.top), sizeof drawn);
}

// Only the pixels that still show the line get their old ones back: whatever
// was drawn over the line since (a whole redraw, the selection) is the picture
// now and stays.
void PlayCursor::Hide() {
    if (!IsShown()) return;
    CGrafPtr port = GetWindowPort(mainWindow->GetMainWindow());
    const Rect bounds = port->Bounds();
    const int last = std::min<int>(line.bottom, bounds.bottom);
    int runStart = -1;
    for (int y = line.top; y < last; ++y) {
        const bool showsLine = line.left < bounds.right && std::memcmp(port->PixelAt(line.left, y), drawn, 4) == 0;
        if (showsLine && runStart < 0) runStart = y;
        if (!showsLine && runStart >= 0) {
            RestoreRows(runStart, y);
            runStart = -1;
        }
    }
    if (runStart >= 0) RestoreRows(runStart, last);
    line = MakeRect(0, 0, 0, 0);
}

// Rows first..last-1 of the line (window-local pixels).
void PlayCursor::RestoreRows(int first, int last) {
    const Rect src = MakeRect(first - line.top, 0, last - line.top, 1);
    const Rect dst = MakeRect(first, line.left, last, line.left + 1);
    under->CopyWorldBits(src, dst, GetWindowPort(mainWindow->GetMainWindow()));
}
