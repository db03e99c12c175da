#include "RamSoundBufferProgressBar.h"

#include "DropoutList.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "WindowBufferPosition.h"

#include <algorithm>

RamSoundBufferProgressBar::RamSoundBufferProgressBar(WindowRef window) : theWindow(window) {
    Rect b;
    GetPortBounds(GetWindowPort(theWindow), &b);
    barRect = MakeRect(b.bottom - 25, 10, b.bottom - 10, b.right - 10);
    eraseRect = MakeRect(b.bottom - 25, 10, b.bottom - 10, b.right);
}

void RamSoundBufferProgressBar::Redraw() {
    const int bufferUsedShorts = ramSoundBuffer->GetBufferNumRecordedShorts();
    const int bufferTotalShorts = ramSoundBuffer->GetBufferSizeShorts();
    TL_ASSERT(bufferUsedShorts <= bufferTotalShorts);
    const float fillFraction = float(bufferUsedShorts) / float(bufferTotalShorts);
    const int width = barRect.right - barRect.left;
    const Rect fill = MakeRect(barRect.top, barRect.left, barRect.bottom,
                               barRect.left + int(float(width) * fillFraction));
    const float rangeFraction = float(mainWindow->CalculateWindowRangeInBufferShorts()) / float(bufferTotalShorts);
    const float startFraction = float(windowBufferPosition->GetWindowPositionInBuffer()) / float(bufferTotalShorts);
    const float wider = float(width + 1);
    const int left = int(float(barRect.left) + wider * startFraction);
    // A main window far wider than a screen spans many times the capacity;
    // its mark then ends just past the window's edge, which draws the same,
    // instead of passing the 16-bit coordinates.
    const int right = std::min(left + int(wider * rangeFraction), eraseRect.right + 1);
    const Rect mark = MakeRect(barRect.top + 1, left, barRect.bottom - 1, right);
    // The bar moves by a pixel every two seconds or so; drawing the same
    // picture again 50 times a second would only cost time.
    const std::size_t dropouts = dropoutList ? dropoutList->GetDropouts().size() : 0;
    if (drawnFill && *drawnFill == fill && drawnMark == mark && drawnDropouts == dropouts) return;
    drawnFill = fill;
    drawnMark = mark;
    drawnDropouts = dropouts;
    SetPortWindowPort(theWindow);
    ForeColor(blackColor);
    EraseRect(&eraseRect);
    FrameRect(&barRect);
    PaintRect(&fill);
    ForeColor(redColor);
    FrameRect(&mark);
    ForeColor(blackColor);
    DrawDropoutMarks();
}

void RamSoundBufferProgressBar::FillBarWithBlack() {
    drawnFill.reset();
    SetPortWindowPort(theWindow);
    ForeColor(blackColor);
    PaintRect(&barRect);
    DrawDropoutMarks();
}

// On the scale of the fill: the capacity.
void RamSoundBufferProgressBar::DrawDropoutMarks() {
    const int64_t capacity = ramSoundBuffer->GetBufferSizeShorts();
    if (!dropoutList || capacity <= 0) return;
    SetPortWindowPort(theWindow);
    ForeColor(redColor);
    const int64_t width = barRect.right - barRect.left;
    for (const SoundInputDropout& dropout : dropoutList->GetDropouts()) {
        const auto x = SInt16(barRect.left + std::min(width - 1, width * dropout.position / capacity));
        MoveTo(x, barRect.top);
        LineTo(x, SInt16(barRect.bottom - 1));
    }
    ForeColor(blackColor);
}

// The bar is drawn to the scale of the capacity, so a click is read on that
// scale too: it goes to the part of the recording drawn under the pointer.
void RamSoundBufferProgressBar::ProcessMouseDown(Point where) {
    if (!PtInRect(where, &barRect)) return;
    const int64_t position = int64_t(ramSoundBuffer->GetBufferSizeShorts()) * (where.h - barRect.left) /
                             (barRect.right - barRect.left + 1);
    windowBufferPosition->GoTo(std::min<int64_t>(position, windowBufferPosition->CalcLastPossibleWindowPosition()));
}
