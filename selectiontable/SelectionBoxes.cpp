// Draws the boxes clipped to the part of the page just drawn, in the current port.
#include "SelectionBoxes.h"

#include "BoxPlacement.h"
#include "SelectionModel.h"
#include "Toolbox.h"

#include <algorithm>

const RGBColor SelectionBoxes::sColour{0xFFFF, 0x8C8C, 0x0000};

namespace {

// Edges that merely touch do not count as meeting, since a Rect's right and bottom are excluded.
bool Meets(Rect a, Rect b) { return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom; }

// Opens the clip to the whole port again; otherwise later drawing would be cut to the last panel
// or column.
void LiftClip() {
    GrafPtr port = nullptr;
    GetPort(&port);
    Rect bounds;
    ClipRect(GetPortBounds(port, &bounds));
}

}  // namespace

// Panel by panel, only over the places that show a whole transform.
void SelectionBoxes::DrawOverPage(const PageGeometry& page, int64_t pageStart, int64_t wholePlaces) {
    const int width = page.GetWidth();
    if (width <= 0 || model.List().selections.empty()) return;
    for (int panel = 0; panel < page.Panels() && int64_t(panel) * width < wholePlaces; ++panel) {
        // With a width of 400 and 1000 whole places, the three panels show 400, 400 and 200
        // columns.
        const int64_t shown = std::min<int64_t>(width, wholePlaces - int64_t(panel) * width);
        const int top = panel * page.GetPanelSize();
        DrawWithin(page, pageStart, MakeRect(SInt16(top), 0, SInt16(top + page.GetPanelSize()), SInt16(shown)),
                   pageStart, pageStart + page.PageSamples());
    }
}

Rect SelectionBoxes::DrawOverPlace(const PageGeometry& page, int64_t place, int64_t first) {
    const Rect column = page.PlaceColumn(place);
    // The page's start is found by stepping back from the place's first sample: place 10 at a hop
    // of 512 and sample 105120 gives 100000. The boxes are laid out for the whole page, and the
    // clip lets only this column through.
    if (!DrawWithin(page, first - place * page.Hop(), column, first, first + page.Hop())) return MakeRect(0, 0, 0, 0);
    return column;
}

bool SelectionBoxes::DrawWithin(const PageGeometry& page, int64_t pageStart, Rect clip, int64_t from,
                                int64_t to) const {
    bool drawn = false;
    RGBForeColor(&sColour);
    TextSize(sTextSize);
    ClipRect(&clip);
    // A label may run on past its box's end, at most to its panel's end.
    const int64_t labelReach = page.PanelSamples();
    for (const Selection& s : model.List().selections) {
        // A cheap test in samples before any box is laid out; the label's reach is added because
        // text may still show after its selection has ended.
        if (SampleAt(s.end) + labelReach < from || SampleAt(s.begin) > to) continue;
        for (const BoxPiece& piece : BoxPieces(page, pageStart, s)) {
            // The text's true width is not measured: the label is taken to run to the page's right
            // edge, in a strip 9 + 4 = 13 pixels high.
            const Rect label = MakeRect(piece.rect.top, piece.rect.left, SInt16(piece.rect.top + sTextSize + 4),
                                        SInt16(page.GetWidth()));
            if (!Meets(piece.rect, clip) && !(piece.first && Meets(label, clip))) continue;
            FrameRect(&piece.rect);
            if (piece.first) {
                MoveTo(SInt16(piece.rect.left + sLabelInset), SInt16(piece.rect.top + sLabelInset + sTextSize));
                DrawUnicodeText(s.annotation.isEmpty() ? QString::number(s.number)
                                                       : QString::number(s.number) + ' ' + s.annotation);
            }
            drawn = true;
        }
    }
    LiftClip();
    ForeColor(blackColor);
    return drawn;
}
