/*
 * Reduces each stretch of samples to its largest value above zero and draws that as one bar,
 * leaving the walk over a whole image to RedrawPlaces.
 */
#include "WaveFormPlotter.h"

#include "PlaceWalk.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"

void WaveFormPlotter::RedrawOneTransform(const int16_t* samples, int transformSize, int bandwidth, int panelTop,
                                         int x, int panelSize) {
    int16_t peak = 0;
    for (int i = 0; i < transformSize; ++i) {
        const int16_t v = samples[i * bandwidth];
        if (v > peak) peak = v;
    }
    // The panel height stands for full scale: with 256 rows scale is 127, so a peak of 12700
    // reaches 50 rows either way.
    const int scale = 32766 / panelSize;
    const auto height = int16_t(peak / scale);
    const auto half = int16_t(height / 2);
    ForeColor(whiteColor);
    MoveTo(SInt16(x), SInt16(panelTop));
    Line(0, SInt16(panelSize));
    ForeColor(blackColor);
    const int mid = panelTop + panelSize / 2;
    MoveTo(SInt16(x), SInt16(mid - half));
    LineTo(SInt16(x), SInt16(mid + half));
}

void WaveFormPlotter::RedrawWholeImage(Rect bounds, long windowPos) {
    RedrawPlaces(*this, *soundAnalyzer, *ramSoundBuffer, bounds, windowPos);
}
