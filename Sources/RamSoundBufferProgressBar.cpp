#include "RamSoundBufferProgressBar.h"

#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "WindowBufferPosition.h"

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
    const Rect mark = MakeRect(barRect.top + 1, left, barRect.bottom - 1, left + int(wider * rangeFraction));
    // The bar moves by a pixel every two seconds or so; drawing the same
    // picture again 50 times a second would only cost time.
    if (drawnFill && *drawnFill == fill && drawnMark == mark) return;
    drawnFill = fill;
    drawnMark = mark;
    SetPortWindowPort(theWindow);
    ForeColor(blackColor);
    EraseRect(&eraseRect);
    FrameRect(&barRect);
    PaintRect(&fill);
    ForeColor(redColor);
    FrameRect(&mark);
    ForeColor(blackColor);
}

void RamSoundBufferProgressBar::FillBarWithBlack() {
    drawnFill.reset();
    SetPortWindowPort(theWindow);
    ForeColor(blackColor);
    PaintRect(&barRect);
}

void RamSoundBufferProgressBar::ProcessMouseDown(Point where) {
    if (!PtInRect(where, &barRect)) return;
    const float fraction = float(where.h - barRect.left) / float(barRect.right - barRect.left + 1);
    const auto position = SInt32(float(ramSoundBuffer->GetBufferNumRecordedShorts()) * fraction);
    windowBufferPosition->SetWindowStartToBufferPos(position);
}
