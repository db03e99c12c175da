// What the main window shows, as a section to measure: the selection's time
// range and band, or without a selection the shown time range across the
// whole displayed band. The band comes from the rows through the mapping the
// picture uses; the times are those Save Selection saves.
#pragma once

#include "AnalysisSettings.h"
#include "PageGeometry.h"
#include "SoundSection.h"

#include <cstdint>

struct TakeView {
    PageGeometry page;
    int64_t pageStart = 0;          // samples: the page's first place
    bool hasSelection = false;
    Rect selection{};               // window-local pixels, inside one panel
    int64_t selectionBegin = 0;     // samples under the selection, recorded or not
    int64_t selectionEnd = 0;
    const int16_t* samples = nullptr;
    int64_t numRecorded = 0;
    SectionMode mode = SectionMode::kInclude;
};

SoundSection SectionOfView(const TakeView& view);

// The band the rows lowRow..highRow of a panel show (rows counted from the
// panel's bottom): from the centre of the lowest row's bin to that of the
// highest bin the top row draws.
FrequencyBand BandOfRows(const PageGeometry& page, int lowRow, int highRow);
// The band of the rows a selection covers (window-local pixels, inside one
// panel), as BandOfRows gives it.
FrequencyBand BandOfSelection(const PageGeometry& page, Rect selection);

// The spectrogram's own columns on the page starting at pageStart.
ColumnSettings ColumnsOfPage(const PageGeometry& page, int64_t pageStart);
