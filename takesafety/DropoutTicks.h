// The red ticks that mark the places where the input lost sound: a short
// line from the panel's top down the column of each place whose transform
// begins in the hop before a dropout, so the tick stands where the sound
// changes. Drawn over the main window's page as an overlay.
#pragma once

#include "PageOverlay.h"

class DropoutList;

class DropoutTicks : public PageOverlay {
public:
    // Pixels of the tick, from the panel's top.
    static constexpr short sTickLength = 5;

    explicit DropoutTicks(const DropoutList& dropouts) : dropoutList(dropouts) {}

    void DrawOverPage(const PageGeometry& page, int64_t pageStart, int64_t wholePlaces) override;
    Rect DrawOverPlace(const PageGeometry& page, int64_t place, int64_t first) override;

private:
    static Rect DrawTick(const PageGeometry& page, int64_t place);

    const DropoutList& dropoutList;
};
