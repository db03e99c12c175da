// Draws the section's harmonic ticks and pulse bars, column by column.
#include "SectionMarks.h"

#include "Toolbox.h"

#include <algorithm>
#include <cmath>

namespace {

const RGBColor kTickColour{0xFFFF, 0x2020, 0x2020};
const RGBColor kPulseColour{0x2020, 0xE0E0, 0x2020};

}  // namespace

bool SectionMarks::SetMarks(MarkedSection newMarks) {
    if (newMarks == marks) return false;
    marks = std::move(newMarks);
    return true;
}

void SectionMarks::DrawOverPage(const PageGeometry& page, int64_t pageStart, int64_t wholePlaces) {
    if (marks.IsEmpty() || page.Hop() <= 0) return;
    // Clamps the section's columns to the page's whole places. A section wholly off the page
    // leaves first above last, and the loop draws nothing.
    const int64_t first = std::max<int64_t>(0, page.PlaceOfSample(pageStart, marks.time.begin));
    const int64_t last = std::min(wholePlaces - 1, page.PlaceOfSample(pageStart, marks.time.end));
    for (int64_t place = first; place <= last; ++place) DrawColumn(page, pageStart, place);
}

Rect SectionMarks::DrawOverPlace(const PageGeometry& page, int64_t place, int64_t first) {
    // Works back from this place's first sample to the sample at place 0, which DrawColumn
    // expects: sample 6400 at place 10 with a hop of 64 gives 5760. The empty rectangle says that
    // nothing was drawn.
    if (marks.IsEmpty() || !DrawColumn(page, first - place * page.Hop(), place)) return MakeRect(0, 0, 0, 0);
    return page.PlaceColumn(place);
}

// Both parts are drawn before their results are combined, since joining the calls with || would
// skip the bar wherever a tick was drawn. The pen goes back to black because both change the
// port's colour.
bool SectionMarks::DrawColumn(const PageGeometry& page, int64_t pageStart, int64_t place) const {
    const bool ticks = DrawTicks(page, pageStart, place);
    const bool bar = DrawPulseBar(page, pageStart, place);
    ForeColor(blackColor);
    return ticks || bar;
}

// A tick runs inwards from the section's first and from its last column, in
// the row that shows the harmonic's bin.
bool SectionMarks::DrawTicks(const PageGeometry& page, int64_t pageStart, int64_t place) const {
    const int64_t begin = page.PlaceOfSample(pageStart, marks.time.begin);
    // The range's end is exclusive, so the last column is that of the sample before it; the
    // maximum keeps an empty range from ending before it begins.
    const int64_t end = page.PlaceOfSample(pageStart, std::max(marks.time.begin, marks.time.end - 1));
    // With the section on places 10 to 40, places 16 to 34 are left out, which leaves six columns
    // of tick at each edge.
    if (place - begin >= sTickLength && end - place >= sTickLength) return false;
    const Rect column = page.PlaceColumn(place);
    RGBForeColor(&kTickColour);
    bool drawn = false;
    for (double hz : marks.harmonicHz) {
        const long row = page.RowOfFrequency(hz);
        if (row < 0 || row >= page.GetPanelSize()) continue;
        const Rect pixel = MakeRect(column.bottom - 1 - row, column.left, column.bottom - row, column.right);
        PaintRect(&pixel);
        drawn = true;
    }
    return drawn;
}

bool SectionMarks::DrawPulseBar(const PageGeometry& page, int64_t pageStart, int64_t place) const {
    const double from = SampleTime(double(page.FirstSample(pageStart, place)));
    const double to = SampleTime(double(page.FirstSample(pageStart, place + 1)));
    // A pulse needs only to touch the column's time span, so one shorter than a column still gets
    // a bar.
    const bool covered = std::any_of(marks.pulses.begin(), marks.pulses.end(),
                                     [&](const auto& pulse) { return pulse.first < to && pulse.second >= from; });
    if (!covered) return false;
    const Rect column = page.PlaceColumn(place);
    const Rect bar = MakeRect(column.bottom - sBarHeight, column.left, column.bottom, column.right);
    RGBForeColor(&kPulseColour);
    PaintRect(&bar);
    return true;
}
