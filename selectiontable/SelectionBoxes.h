// The selections drawn over the main window's page: a box around each one's
// time span and band, with its number and annotation inside its top-left
// corner. An overlay, so the boxes are drawn live as each column arrives, in
// every redraw, and in the page pictures exported from the window.
#pragma once

#include "PageOverlay.h"

class SelectionModel;

class SelectionBoxes : public PageOverlay {
public:
    static constexpr short sTextSize = 9;
    static constexpr int sLabelInset = 2;  // pixels from the box's left edge and below its top to the text
    static const RGBColor sColour;

    explicit SelectionBoxes(const SelectionModel& theModel) : model(theModel) {}

    void DrawOverPage(const PageGeometry& page, int64_t pageStart, int64_t wholePlaces) override;
    Rect DrawOverPlace(const PageGeometry& page, int64_t place, int64_t first) override;

private:
    // Draws the pixels of the boxes that fall inside clip (window-local, in
    // one panel) on the page starting at pageStart, of the selections that
    // reach into from..to samples; false when none does.
    bool DrawWithin(const PageGeometry& page, int64_t pageStart, Rect clip, int64_t from, int64_t to) const;

    const SelectionModel& model;
};
