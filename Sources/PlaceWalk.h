// The walk both plotters make to redraw a whole image: place k, left to right
// along a panel and then the panels downward, gets the transform that starts
// k hops after windowPos. Once the recording holds no whole transform more,
// that place and every later one are cleared with a white line.
#pragma once

#include "PageGeometry.h"
#include "Toolbox.h"

// How many places, from the first, show a whole transform of the recording.
// The analyzer gives the page's geometry, the buffer the recorded samples.
template <typename Analyzer, typename Buffer>
int PlacesWithWholeTransforms(const Analyzer& analyzer, const Buffer& buffer, Rect bounds, long windowPos) {
    return int(analyzer.GetPageGeometry(bounds).WholePlaces(windowPos, buffer.GetBufferNumRecordedShorts()));
}

// Clears the places from first on, in the current port.
inline void ClearPlacesFrom(int first, Rect bounds, int panelSize) {
    const PageGeometry page(bounds, panelSize, 0, 0, 0);
    ForeColor(whiteColor);
    for (int64_t i = first; i < page.Places(); ++i) {
        const Point top = page.PlaceTop(i);
        MoveTo(top.h, top.v);
        Line(0, SInt16(panelSize));
    }
    ForeColor(blackColor);
}

template <typename Plotter, typename Analyzer, typename Buffer>
void RedrawPlaces(Plotter& plotter, const Analyzer& analyzer, const Buffer& buffer, Rect bounds, long windowPos) {
    const PageGeometry page = analyzer.GetPageGeometry(bounds);
    const int drawn = PlacesWithWholeTransforms(analyzer, buffer, bounds, windowPos);
    for (int i = 0; i < drawn; ++i) {
        const Point top = page.PlaceTop(i);
        plotter.RedrawOneTransform(buffer.GetStart() + page.FirstSample(windowPos, i), page.GetTransformSize(),
                                   page.GetBandwidth(), top.v, top.h, page.GetPanelSize());
    }
    ClearPlacesFrom(drawn, bounds, page.GetPanelSize());
}
