// Where a selection's box stands on a page: the places of its time span and
// the rows of its band, through the page's geometry, so that every scale,
// band and hop maps it as the spectrogram is drawn. A box that runs on past
// its panel's end continues in the next panel, as the sound does.
#pragma once

#include "PageGeometry.h"
#include "Selection.h"

#include <vector>

struct BoxPiece {
    Rect rect;          // window-local pixels; right and bottom excluded
    bool first = true;  // the piece where the selection begins, which carries its label
};

// The sample of a time in seconds, at the take's rate.
int64_t SampleAt(double seconds);

// The pieces of the box on the page starting at pageStart, panel by panel;
// none when the selection lies off the page or the page has no place.
std::vector<BoxPiece> BoxPieces(const PageGeometry& page, int64_t pageStart, const Selection& s);

// The rows of a panel that show low..high Hz: the top pixel row (from the
// panel's top) and the one below the bottom row; empty when the band lies
// outside the panel.
bool BandRows(const PageGeometry& page, double low, double high, int* top, int* bottom);
