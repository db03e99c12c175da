// The walk both plotters make to redraw a whole image: place k, left to right
// along a panel and then the panels downward, gets the transform that starts
// k hops after windowPos. Once the recording holds no whole transform more,
// that place and every later one are cleared with a white line.
#pragma once

#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "Toolbox.h"

template <typename Plotter>
void RedrawPlaces(Plotter& plotter, const SoundAnalyzer& analyzer, const RamSoundBuffer& buffer, Rect bounds,
                  long windowPos) {
    const int width = bounds.right, height = bounds.bottom;
    const int panelSize = analyzer.GetPanelSize();
    const int places = width * (height / panelSize);
    const int transformSize = analyzer.GetTransformSize();
    const int bandwidth = analyzer.GetBandwidth();
    const int span = transformSize * bandwidth;
    const int hop = span / analyzer.GetTransformOverlapScaler();
    const int recorded = buffer.GetBufferNumRecordedShorts();
    long s = windowPos;
    for (int i = 0; i < places; ++i) {
        const int top = panelSize * (i / width);
        const int x = i % width;
        if (s + span <= recorded) {
            plotter.RedrawOneTransform(buffer.GetStart() + s, transformSize, bandwidth, top, x, panelSize);
            s += hop;
        } else {
            ForeColor(whiteColor);
            MoveTo(SInt16(x), SInt16(top));
            Line(0, SInt16(panelSize));
        }
    }
    ForeColor(blackColor);
}
