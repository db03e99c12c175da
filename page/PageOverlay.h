// What a capability draws over the main window's page, after the plotters:
// the window asks it to draw over the places it has just drawn, in the
// current port, so the overlay needs no window of its own.
#pragma once

#include "PageGeometry.h"

class PageOverlay {
public:
    virtual ~PageOverlay() = default;
    // After a whole redraw of a page starting at sample pageStart, whose
    // first wholePlaces places show a transform.
    virtual void DrawOverPage(const PageGeometry& page, int64_t pageStart, int64_t wholePlaces) = 0;
    // After the transform starting at sample first was drawn at place; the
    // pixels drawn over, or an empty rectangle.
    virtual Rect DrawOverPlace(const PageGeometry& page, int64_t place, int64_t first) = 0;
};
