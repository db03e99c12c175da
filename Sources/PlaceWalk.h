// The walk both plotters make to redraw a whole image: place k, left to right
// along a panel and then the panels downward, gets the transform that starts
// k hops after windowPos. Once the recording holds no whole transform more,
// that place and every later one are cleared with a white line.
#pragma once

#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "Toolbox.h"

#include <algorithm>

// How many places, from the first, show a whole transform of the recording.
inline int PlacesWithWholeTransforms(const SoundAnalyzer& analyzer, const RamSoundBuffer& buffer, Rect bounds,
                                     long windowPos) {
    const int places = bounds.right * (bounds.bottom / analyzer.GetPanelSize());
    const long span = long(analyzer.GetTransformSize()) * analyzer.GetBandwidth();
    const long hop = span / analyzer.GetTransformOverlapScaler();
    const long room = long(buffer.GetBufferNumRecordedShorts()) - span - windowPos;
    return room < 0 ? 0 : int(std::min<long>(places, room / hop + 1));
}

// Clears the places from first on, in the current port.
inline void ClearPlacesFrom(int first, Rect bounds, int panelSize) {
    const int width = bounds.right;
    const int places = width * (bounds.bottom / panelSize);
    ForeColor(whiteColor);
    for (int i = first; i < places; ++i) {
        MoveTo(SInt16(i % width), SInt16(panelSize * (i / width)));
        Line(0, SInt16(panelSize));
    }
    ForeColor(blackColor);
}

template <typename Plotter>
void RedrawPlaces(Plotter& plotter, const SoundAnalyzer& analyzer, const RamSoundBuffer& buffer, Rect bounds,
                  long windowPos) {
    const int width = bounds.right;
    const int panelSize = analyzer.GetPanelSize();
    const int transformSize = analyzer.GetTransformSize();
    const int bandwidth = analyzer.GetBandwidth();
    const long hop = long(transformSize) * bandwidth / analyzer.GetTransformOverlapScaler();
    const int drawn = PlacesWithWholeTransforms(analyzer, buffer, bounds, windowPos);
    for (int i = 0; i < drawn; ++i) {
        plotter.RedrawOneTransform(buffer.GetStart() + windowPos + i * hop, transformSize, bandwidth,
                                   panelSize * (i / width), i % width, panelSize);
    }
    ClearPlacesFrom(drawn, bounds, panelSize);
}
