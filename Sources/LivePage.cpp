// The live page's start and next place, on the page shown or off it.
#include "LivePage.h"

bool LivePage::IsRecording() const { return window.isRecording(); }

SInt32 LivePage::GetPosition() const { return GetShowsLivePage() ? window.position() : livePagePosition; }

void LivePage::SetPosition(SInt32 position) {
    if (GetShowsLivePage()) {
        window.moveTo(position);
    } else {
        livePagePosition = position;
    }
}

void LivePage::Restart() {
    nextPlace = 0;
    browsingTake = false;
}

void LivePage::StartPage(SInt32 position) {
    SetPosition(position);
    nextPlace = 0;
}

void LivePage::Leave() {
    if (!GetShowsLivePage() || !IsRecording()) return;
    livePagePosition = window.position();
    browsingTake = true;
}

bool LivePage::Return() {
    if (!IsRecording()) return false;
    const SInt32 live = GetPosition();
    browsingTake = false;
    window.moveTo(live);
    return true;
}

// The page moves on by whole page ranges while a transform lies beyond it,
// and the next place and transform follow the last whole transform on the
// page. A whole redraw of that page then draws exactly the places taken.
int64_t LivePage::Resume(const PageGeometry& page, int64_t recorded) {
    int64_t start = GetPosition();
    if (page.Places() == 0) return -1;
    const int64_t reach = page.Reach(), range = page.PageSamples();
    if (start + reach <= recorded) start += (recorded - reach - start) / range * range;
    nextPlace = SInt32(page.WholePlaces(start, recorded));
    if (start != GetPosition()) SetPosition(SInt32(start));
    return page.FirstSample(start, nextPlace);
}
