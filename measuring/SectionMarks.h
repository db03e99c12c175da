// The measurements marked on the section in the main window: ticks at the
// harmonics' frequencies on the section's left and right edges, and a bar
// under each pulse along the panel's bottom rows. An overlay the main window
// draws; it holds only what to mark.
#pragma once

#include "PageOverlay.h"
#include "SoundSection.h"

#include <utility>
#include <vector>

struct MarkedSection {
    SampleRange time;                                // the section's samples
    std::vector<double> harmonicHz;                  // ticks
    std::vector<std::pair<double, double>> pulses;   // bars: start and end, seconds

    bool operator==(const MarkedSection& o) const {
        return time.begin == o.time.begin && time.end == o.time.end && harmonicHz == o.harmonicHz && pulses == o.pulses;
    }
    bool IsEmpty() const { return harmonicHz.empty() && pulses.empty(); }
};

class SectionMarks : public PageOverlay {
public:
    static constexpr int sTickLength = 6;  // pixels
    static constexpr int sBarHeight = 3;   // pixels

    // False when the marks are the same as before, so nothing needs drawing.
    bool SetMarks(MarkedSection newMarks);
    const MarkedSection& GetMarks() const { return marks; }

    void DrawOverPage(const PageGeometry& page, int64_t pageStart, int64_t wholePlaces) override;
    Rect DrawOverPlace(const PageGeometry& page, int64_t place, int64_t first) override;

private:
    // Draws the marks that fall in one place's column; false when none does.
    bool DrawColumn(const PageGeometry& page, int64_t pageStart, int64_t place) const;
    bool DrawTicks(const PageGeometry& page, int64_t pageStart, int64_t place) const;
    bool DrawPulseBar(const PageGeometry& page, int64_t pageStart, int64_t place) const;

    MarkedSection marks;
};
