/*
 * Scans each chunk of samples for its peak, notes the tick of a full-scale one, and turns both
 * into a picture drawn off screen and then copied to the meter's window. UpdateLevel and
 * SetLevelToZero change the shared level and clip tick, then call Redraw, which works from those
 * alone. No timer runs here, so the fade advances only when Redraw is called.
 */
#include "LevelMeter.h"

#include "GWorldWrapper.h"

#include <algorithm>
#include <cstring>

LevelMeter::LevelMeter() {
    IBNibRef nib;
    if (CreateNibReference("main", &nib) == noErr) {
        if (CreateWindowFromNib(nib, "LevelsWindow", &theWindow) == noErr) {
            // It stays open until the main window is destroyed, so it has no close box.
            ChangeWindowAttributes(theWindow, kWindowNoAttributes, kWindowCloseBoxAttribute);
            ShowWindow(theWindow);
            InstallStandardEventHandler(GetWindowEventTarget(theWindow));
        }
        DisposeNibReference(nib);
    }
    Rect bounds;
    GetPortBounds(GetWindowPort(theWindow), &bounds);
    // Leaves room for the 10 pixel margin on each side that Redraw's copy offset relies on.
    bounds.right = SInt16(std::max(bounds.right - 20, 0));
    bounds.bottom = SInt16(std::max(bounds.bottom - 20, 0));
    gww = new GWorldWrapper(32, bounds, -1);
}

LevelMeter::~LevelMeter() {
    DisposeWindow(theWindow);
    delete gww;
}

void LevelMeter::UpdateLevel(const char* bytes, int count) {
    const int n = count / 2;
    // Starting at zero means negative samples never count, and a chunk without a whole sample
    // reads as silence.
    presentLevel = 0;
    for (int i = 0; i < n; ++i) {
        int16_t sample;
        // Copied because bytes need not be aligned for a 16-bit read.
        std::memcpy(&sample, bytes + 2 * i, 2);
        if (sample > presentLevel) presentLevel = sample;
    }
    if (presentLevel == sFullScale) clipTicks = int(TickCount());
    Redraw();
}

void LevelMeter::SetLevelToZero() {
    presentLevel = 0;
    clipTicks = 0;
    Redraw();
}

void LevelMeter::Redraw() {
    const Rect gwwDim = gww->GetDim();
    const int meterHeight = gwwDim.bottom - 2;
    // Tick counts are unsigned: past 2^31 ticks of uptime a signed difference
    // would turn negative and flash without a clip.
    const UInt32 elapsed = TickCount() - UInt32(clipTicks);
    // Empty once the fade is over, which differs from the last shade drawn and so forces one final
    // redraw without red.
    std::optional<UInt16> flash;
    if (elapsed < UInt32(sClipFadeTicks)) {
        const float fraction = float(elapsed) / float(sClipFadeTicks);
        // Green and blue rise as the fade runs: 150 of 300 ticks give 32767, a half-faded red.
        flash = UInt16(65535.0 * double(fraction));
    }
    const float fraction = float(presentLevel) / float(sFullScale);
    const auto levelHeight = SInt16(float(meterHeight) * fraction);
    // Blocks arrive 50 times a second; the same picture is not drawn again.
    if (drawn && drawn->first == levelHeight && drawn->second == flash) return;
    drawn = std::make_pair(levelHeight, flash);
    gww->StartUsingGWorld();
    EraseRect(&gwwDim);
    if (flash) {
        const RGBColor flashColor{65535, *flash, *flash};
        RGBForeColor(&flashColor);
        PaintRect(&gwwDim);
    }
    ForeColor(blackColor);
    FrameRect(&gwwDim);
    Rect presentLevelRect = MakeRect(0, 0, levelHeight, gwwDim.right - 2);
    // Stands the bar on the frame's bottom edge: with meterHeight 100 and levelHeight 50 it spans
    // 51 to 101, inside a frame ending at 102.
    OffsetRect(&presentLevelRect, 1, SInt16(meterHeight - levelHeight + 1));
    TL_ASSERT(presentLevelRect.right <= gwwDim.right && presentLevelRect.bottom <= gwwDim.bottom);
    PaintRect(&presentLevelRect);
    gww->FinishUsingGWorld();
    Rect dst = gwwDim;
    OffsetRect(&dst, 10, 10);
    if (theWindow) gww->CopyWorldBits(gwwDim, dst, GetWindowPort(theWindow));
}
