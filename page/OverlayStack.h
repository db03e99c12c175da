// Several overlays drawn over the main window's page as one, in the order
// they were added, so that each capability keeps an overlay of its own.
#pragma once

#include "PageOverlay.h"

#include <algorithm>
#include <vector>

class OverlayStack : public PageOverlay {
public:
    // The overlay must outlive the stack's use by the window.
    void Add(PageOverlay* overlay) { overlays.push_back(overlay); }

    void DrawOverPage(const PageGeometry& page, int64_t pageStart, int64_t wholePlaces) override {
        for (PageOverlay* overlay : overlays) overlay->DrawOverPage(page, pageStart, wholePlaces);
    }

    // The smallest rectangle around what each overlay drew.
    Rect DrawOverPlace(const PageGeometry& page, int64_t place, int64_t first) override {
        Rect all = MakeRect(0, 0, 0, 0);
        for (PageOverlay* overlay : overlays) {
            const Rect drawn = overlay->DrawOverPlace(page, place, first);
            if (drawn.bottom <= drawn.top || drawn.right <= drawn.left) continue;
            all = all.bottom > all.top ? MakeRect(std::min(all.top, drawn.top), std::min(all.left, drawn.left),
                                                  std::max(all.bottom, drawn.bottom), std::max(all.right, drawn.right))
                                       : drawn;
        }
        return all;
    }

private:
    std::vector<PageOverlay*> overlays;
};
