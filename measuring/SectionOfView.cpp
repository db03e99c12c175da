// Turns what the main window shows into the section the analyses measure.
#include "SectionOfView.h"

#include <algorithm>

// The selection's rows, counted from its panel's bottom: pixel row y of the
// panel whose top is panelTop shows row panelTop + panelSize - 1 - y.
FrequencyBand BandOfSelection(const PageGeometry& page, Rect selection) {
    const int panelSize = page.GetPanelSize();
    const int panelTop = (selection.top / panelSize) * panelSize;
    const int highRow = std::clamp(panelTop + panelSize - 1 - selection.top, 0, panelSize - 1);
    const int lowRow = std::clamp(panelTop + panelSize - selection.bottom, 0, highRow);
    return BandOfRows(page, lowRow, highRow);
}

FrequencyBand BandOfRows(const PageGeometry& page, int lowRow, int highRow) {
    return {page.RowLowFrequency(lowRow), page.RowHighFrequency(highRow)};
}

ColumnSettings ColumnsOfPage(const PageGeometry& page, int64_t pageStart) {
    ColumnSettings columns;
    columns.transformSize = page.GetTransformSize();
    columns.stride = page.GetBandwidth();
    columns.hop = page.Hop();
    columns.gridOrigin = pageStart;
    return columns;
}

// The shown range is clamped to what is recorded, so a page still filling is
// measured up to the take's end rather than refused.
SoundSection SectionOfView(const TakeView& view) {
    SoundSection section;
    section.samples = view.samples;
    section.numRecorded = view.numRecorded;
    section.mode = view.mode;
    const int64_t shownEnd = std::clamp<int64_t>(view.pageStart + view.page.PageSamples(), 0, view.numRecorded);
    section.shown = {std::clamp<int64_t>(view.pageStart, 0, shownEnd), shownEnd};
    if (!view.hasSelection) {
        section.time = section.shown;
        section.band = BandOfRows(view.page, 0, view.page.GetPanelSize() - 1);
        return section;
    }
    section.time = {view.selectionBegin, view.selectionEnd};
    section.band = BandOfSelection(view.page, view.selection);
    return section;
}
