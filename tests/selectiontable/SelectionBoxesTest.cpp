// The boxes over the page, checked pixel by pixel on a small page: a box
// frames exactly its columns and rows, runs on into the next panel, and the
// live drawing column by column leaves the same pixels as a whole redraw.
#include "BoxPlacement.h"
#include "GWorldWrapper.h"
#include "MadeSelections.h"
#include "SelectionBoxes.h"
#include "SelectionModel.h"

#include "AppHarness.h"

#include <gtest/gtest.h>

namespace boxestest {

// Two panels of 30 rows and 40 places; 64-point transforms at half overlap
// start every 32 samples, and a row is 22050 / 30 = 735 Hz high.
constexpr int kWidth = 40, kPanel = 30, kHop = 32;
const PageGeometry kPage(MakeRect(0, 0, 2 * kPanel, kWidth), kPanel, 64, 1, 2);

Selection Over(int firstPlace, int endPlace, int lowRow, int highRow) {
    return PlainSelection(double(firstPlace * kHop) / 44100.0, double(endPlace * kHop) / 44100.0, lowRow * 735.0,
                          highRow * 735.0);
}

class Boxes : public ::testing::Test {
protected:
    QImage Drawn(const std::function<void(SelectionBoxes&)>& draw) {
        GWorldWrapper image(32, MakeRect(0, 0, 2 * kPanel, kWidth), -1);
        image.StartUsingGWorld();
        image.EraseGWorldRect();
        SelectionBoxes boxes(model);
        draw(boxes);
        image.FinishUsingGWorld();
        return ImagePixels(&image);
    }
    bool IsBox(const QImage& image, int x, int y) {
        const RGBColor c = SelectionBoxes::sColour;
        return image.pixel(x, y) == qRgb(c.red >> 8, c.green >> 8, c.blue >> 8);
    }
    SelectionModel model;
};

TEST_F(Boxes, FrameTheirColumnsAndRowsAndNothingOutside) {
    model.Append({Over(5, 15, 3, 20)}, "Add");
    const QImage image = Drawn([](SelectionBoxes& b) { b.DrawOverPage(kPage, 0, kPage.Places()); });
    // Rows 3..20 from the panel's bottom are pixel rows 26..9; places 5..14.
    for (int x = 5; x < 15; ++x) {
        EXPECT_TRUE(IsBox(image, x, 9)) << x;
        EXPECT_TRUE(IsBox(image, x, 26)) << x;
        EXPECT_FALSE(IsBox(image, x, 8)) << x;
        EXPECT_FALSE(IsBox(image, x, 27)) << x;
    }
    for (int y = 9; y < 27; ++y) {
        EXPECT_TRUE(IsBox(image, 5, y)) << y;
        EXPECT_TRUE(IsBox(image, 14, y)) << y;
        EXPECT_FALSE(IsBox(image, 4, y)) << y;
        EXPECT_FALSE(IsBox(image, 15, y)) << y;
    }
    // Below the label, inside the box, the page is untouched; the label is there.
    EXPECT_EQ(image.pixel(10, 24), qRgb(255, 255, 255));
    int label = 0;
    for (int y = 10; y < 22; ++y) {
        for (int x = 6; x < 14; ++x) label += image.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_GT(label, 0);
    // Nothing in the second panel.
    for (int y = kPanel; y < 2 * kPanel; ++y) {
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    }
}

TEST_F(Boxes, RunOnIntoTheNextPanelAndStopAtTheWholePlaces) {
    const Selection s = Over(30, 50, 3, 20);
    const std::vector<BoxPiece> pieces = BoxPieces(kPage, 0, s);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].rect, MakeRect(9, 30, 27, 40));
    EXPECT_TRUE(pieces[0].first);
    EXPECT_EQ(pieces[1].rect, MakeRect(kPanel + 9, 0, kPanel + 27, 10));
    EXPECT_FALSE(pieces[1].first);
    model.Append({s}, "Add");
    const QImage image = Drawn([](SelectionBoxes& b) { b.DrawOverPage(kPage, 0, kWidth + 5); });
    EXPECT_TRUE(IsBox(image, 39, 9));
    EXPECT_TRUE(IsBox(image, 4, kPanel + 9));
    EXPECT_FALSE(IsBox(image, 5, kPanel + 9)) << "drawn past the places that show a whole transform";
}

TEST_F(Boxes, DrawnColumnByColumnLeaveThePixelsOfAWholeRedraw) {
    Selection named = Over(5, 12, 3, 20);
    named.annotation = "tawny owl";
    model.Append({named, Over(30, 50, 10, 28), Over(20, 22, 0, 29)}, "Add");
    const QImage whole = Drawn([](SelectionBoxes& b) { b.DrawOverPage(kPage, 0, kPage.Places()); });
    const QImage live = Drawn([](SelectionBoxes& b) {
        for (int64_t place = 0; place < kPage.Places(); ++place) b.DrawOverPlace(kPage, place, place * kHop);
    });
    EXPECT_EQ(live, whole);
}

}  // namespace boxestest
