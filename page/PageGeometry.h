// The geometry of one page of the main window: how the transforms of a take
// are laid out in its panels. Every drawer, reader and exporter asks this one
// value for the hop, the places of a page and the samples behind a place,
// pixel or row, so that they all agree on where a transform stands.
#pragma once

#include "AntiAliasFilter.h"
#include "FrequencyScale.h"
#include "MacTypes.h"

#include <cstdint>

class PageGeometry {
public:
    static constexpr int sSampleRate = 44100;

    // page: the image's bounds in pixels (only its right and bottom are
    // read); the others as the analysis settings give them. Consecutive
    // transforms start span / overlap samples apart.
    PageGeometry(Rect page, int panelSize, int transformSize, int bandwidth, int overlap);

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetPanelSize() const { return panelSize; }
    int GetTransformSize() const { return transformSize; }
    int GetBandwidth() const { return bandwidth; }
    int GetOverlap() const { return overlap; }

    // Samples one transform reads: the transform size at the bandwidth's stride.
    int64_t Span() const { return int64_t(transformSize) * bandwidth; }
    // Samples from a transform's first that must be recorded before it is
    // made: its span, and past it the sound the low-pass filter before the
    // stride reads (AntiAliasFilter).
    int64_t Reach() const { return Span() + AntiAliasReach(bandwidth); }
    // Samples between the starts of consecutive transforms; 0 without an
    // overlap, for a geometry that only lays out places.
    int64_t Hop() const { return overlap > 0 ? Span() / overlap : 0; }
    // Whole panels on the page; rows below the last one belong to no place.
    int Panels() const { return panelSize > 0 ? height / panelSize : 0; }
    // Places fill a panel from left to right, and the panels from top to bottom.
    int64_t Places() const { return int64_t(width) * Panels(); }
    // Samples from a page's start to the next page's start.
    int64_t PageSamples() const { return Places() * Hop(); }
    // Samples from a panel's start to the next panel's start.
    int64_t PanelSamples() const { return int64_t(width) * Hop(); }

    // The first sample of the transform at place, on a page starting at pageStart.
    int64_t FirstSample(int64_t pageStart, int64_t place) const { return pageStart + place * Hop(); }
    // The place whose transform is the last to start at or before sample; -1
    // before the page's start. Places beyond the page are not held back.
    int64_t PlaceOfSample(int64_t pageStart, int64_t sample) const;
    // How many places, from the first, show a whole transform when recorded
    // samples are there: those whose Reach() is recorded.
    int64_t WholePlaces(int64_t pageStart, int64_t recorded) const;

    // The top pixel of the place's column.
    Point PlaceTop(int64_t place) const;
    // The place's column: one pixel wide, one panel high.
    Rect PlaceColumn(int64_t place) const;
    // The place under a pixel of the page; -1 where no place is.
    int64_t PlaceAt(Point pixel) const;

    // Frequency bins of one transform: half its size.
    int Bins() const { return transformSize / 2; }
    // The bin a row of a panel shows, rows counted from the panel's bottom:
    // one bin per row, the lowest of the bins a row averages, or the bin
    // whose rows a row interpolates.
    int BinOfRow(int rowFromBottom) const { return rowFromBottom * Bins() / panelSize; }
    // The bin's centre frequency in Hz.
    double BinFrequency(int bin) const { return bin * (double(sSampleRate) / bandwidth) / transformSize; }
    // The top of the band the transforms cover, in Hz.
    double TopFrequency() const { return double(sSampleRate) / 2.0 / bandwidth; }

    // The frequency axis of a panel: its rows equally spaced on a scale from
    // low to high Hz. Unset, the linear scale over the whole band, where the
    // rows follow the bins as above.
    void SetFrequencyAxis(FrequencyScale theScale, double low, double high);
    bool ShowsWholeBandLinearly() const { return wholeBandLinearly; }
    FrequencyScale GetFrequencyScale() const { return scale; }
    double LowestFrequency() const { return lowHz; }
    double HighestFrequency() const { return highHz; }
    // The frequencies a row covers, rows counted from the panel's bottom: on
    // the whole band linearly, from its bin's centre to the next row's bin's
    // centre (the next row's lowest, then, is this row's highest).
    double RowLowFrequency(int rowFromBottom) const;
    double RowHighFrequency(int rowFromBottom) const;
    // The frequency at a height in rows above the panel's bottom edge.
    double FrequencyAtHeight(double rowsFromBottom) const;
    // The row that shows hz, rows counted from the panel's bottom (on the
    // whole band linearly, the row of the nearest bin); below 0, or from the
    // panel's size on, where hz lies outside the shown band.
    long RowOfFrequency(double hz) const;

private:
    int width;
    int height;
    int panelSize;
    int transformSize;
    int bandwidth;
    int overlap;
    FrequencyScale scale = FrequencyScale::Linear;
    double lowHz = 0.0;
    double highHz;
    bool wholeBandLinearly = true;
};
