// The page's geometry: places, samples and pixels from one set of sizes.
#include "PageGeometry.h"

#include <algorithm>
#include <cmath>

// The top frequency is worked out from the bandwidth, so highHz must stay declared after it:
// members are initialised in the order of their declaration.
PageGeometry::PageGeometry(Rect page, int thePanelSize, int theTransformSize, int theBandwidth, int theOverlap)
    : width(page.right), height(page.bottom), panelSize(thePanelSize), transformSize(theTransformSize),
      bandwidth(theBandwidth), overlap(theOverlap), highHz(TopFrequency()) {}

int64_t PageGeometry::PlaceOfSample(int64_t pageStart, int64_t sample) const {
    if (sample < pageStart || Hop() <= 0) return -1;
    return (sample - pageStart) / Hop();
}

// Place 0 needs no hop, hence the 1 added. With a reach of 1100, a hop of 512 and 2200 samples
// recorded from the page's start, room is 1100 and 1100 / 512 + 1 gives 3 places.
int64_t PageGeometry::WholePlaces(int64_t pageStart, int64_t recorded) const {
    const int64_t room = recorded - Reach() - pageStart;
    if (room < 0 || Hop() <= 0) return 0;
    return std::min(Places(), room / Hop() + 1);
}

Point PageGeometry::PlaceTop(int64_t place) const {
    if (width <= 0) return {0, 0};
    // The vertical value comes first. With a width of 800 and panels of 256 rows, place 1700 is in
    // panel 2 at row 512, column 100.
    return {SInt16((place / width) * panelSize), SInt16(place % width)};
}

Rect PageGeometry::PlaceColumn(int64_t place) const {
    const Point top = PlaceTop(place);
    return MakeRect(top.v, top.h, top.v + panelSize, top.h + 1);
}

int64_t PageGeometry::PlaceAt(Point pixel) const {
    if (pixel.h < 0 || pixel.h >= width || pixel.v < 0 || panelSize <= 0) return -1;
    const int panel = pixel.v / panelSize;
    if (panel >= Panels()) return -1;
    return int64_t(panel) * width + pixel.h;
}

void PageGeometry::SetFrequencyAxis(FrequencyScale theScale, double low, double high) {
    scale = theScale;
    lowHz = low;
    highHz = high;
    // Compared exactly, so the rows follow the bins only when the top passed in equals
    // TopFrequency() itself.
    wholeBandLinearly = scale == FrequencyScale::Linear && low == 0.0 && high == TopFrequency();
}

double PageGeometry::FrequencyAtHeight(double rowsFromBottom) const {
    if (wholeBandLinearly) return rowsFromBottom * TopFrequency() / panelSize;
    const double low = ScaleValue(scale, lowHz), step = (ScaleValue(scale, highHz) - low) / panelSize;
    return FrequencyAt(scale, low + rowsFromBottom * step);
}

double PageGeometry::RowLowFrequency(int rowFromBottom) const {
    if (wholeBandLinearly) return BinFrequency(BinOfRow(rowFromBottom));
    return FrequencyAtHeight(rowFromBottom);
}

double PageGeometry::RowHighFrequency(int rowFromBottom) const {
    // With fewer bins than rows, the next row may show the same bin, and one less would fall below
    // this row's own. For 128 bins on 256 rows, row 0 gives max(0, -1) = 0; for 512 bins, row 3
    // ends at bin 7.
    if (wholeBandLinearly) return BinFrequency(std::max(BinOfRow(rowFromBottom), BinOfRow(rowFromBottom + 1) - 1));
    return FrequencyAtHeight(rowFromBottom + 1);
}

long PageGeometry::RowOfFrequency(double hz) const {
    if (wholeBandLinearly) return std::lround(hz / TopFrequency() * panelSize);
    const double low = ScaleValue(scale, lowHz), high = ScaleValue(scale, highHz);
    const double rows = std::floor((ScaleValue(scale, hz) - low) / (high - low) * panelSize);
    // Clamped before the conversion, since a value too large for long has no defined result. A
    // scale value that is not finite counts as below the band.
    return std::isfinite(rows) ? long(std::clamp(rows, -1.0, double(panelSize))) : -1;
}
