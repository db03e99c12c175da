// Draws the dropouts' ticks over the page, in the current port.
#include "DropoutTicks.h"

#include "DropoutList.h"
#include "Toolbox.h"

Rect DropoutTicks::DrawTick(const PageGeometry& page, int64_t place) {
    const Point top = page.PlaceTop(place);
    ForeColor(redColor);
    MoveTo(top.h, top.v);
    Line(0, sTickLength - 1);
    ForeColor(blackColor);
    return MakeRect(top.v, top.h, top.v + sTickLength, top.h + 1);
}

// Only places that show a whole transform of the take get a tick.
void DropoutTicks::DrawOverPage(const PageGeometry& page, int64_t pageStart, int64_t wholePlaces) {
    for (const SoundInputDropout& dropout : dropoutList.GetDropouts()) {
        const int64_t place = page.PlaceOfSample(pageStart, dropout.position);
        if (place >= 0 && place < wholePlaces) DrawTick(page, place);
    }
}

Rect DropoutTicks::DrawOverPlace(const PageGeometry& page, int64_t place, int64_t first) {
    if (!dropoutList.AnyIn(first, first + page.Hop())) return MakeRect(0, 0, 0, 0);
    return DrawTick(page, place);
}
