#include "BoxPlacement.h"

#include <algorithm>
#include <cmath>

int64_t SampleAt(double seconds) { return std::llround(seconds * PageGeometry::sSampleRate); }

// Rows count from the panel's bottom; the band's rows are clamped to the
// panel, and a band wholly above or below it shows nothing.
bool BandRows(const PageGeometry& page, double low, double high, int* top, int* bottom) {
    const int size = page.GetPanelSize();
    const long lowRow = page.RowOfFrequency(low), highRow = page.RowOfFrequency(high);
    if (highRow < 0 || lowRow >= size || size <= 0) return false;
    const long from = std::clamp<long>(lowRow, 0, size - 1), to = std::clamp<long>(highRow, from, size - 1);
    *top = int(size - 1 - to);
    *bottom = int(size - from);
    return true;
}

// The places from the one holding the first sample to the one holding the
// last, as a drag over those columns selects exactly these samples.
std::vector<BoxPiece> BoxPieces(const PageGeometry& page, int64_t pageStart, const Selection& s) {
    std::vector<BoxPiece> pieces;
    const int width = page.GetWidth();
    int top = 0, bottom = 0;
    if (page.Hop() <= 0 || width <= 0 || page.Places() == 0 || !BandRows(page, s.low, s.high, &top, &bottom)) {
        return pieces;
    }
    const int64_t begin = SampleAt(s.begin), end = std::max(begin + 1, SampleAt(s.end));
    const int64_t pageEnd = pageStart + page.PageSamples();
    if (end <= pageStart || begin >= pageEnd) return pieces;
    const int64_t firstPlace = begin < pageStart ? 0 : page.PlaceOfSample(pageStart, begin);
    const int64_t lastPlace = std::min(page.Places() - 1, page.PlaceOfSample(pageStart, end - 1));
    for (int64_t place = firstPlace; place <= lastPlace;) {
        const int64_t panelEnd = (place / width + 1) * width;
        const int64_t pieceEnd = std::min(panelEnd, lastPlace + 1);
        const int panelTop = int(place / width) * page.GetPanelSize();
        const Rect rect = MakeRect(SInt16(panelTop + top), SInt16(place % width), SInt16(panelTop + bottom),
                                   SInt16(place % width + (pieceEnd - place)));
        pieces.push_back({rect, place == firstPlace && begin >= pageStart});
        place = pieceEnd;
    }
    return pieces;
}
