/*
 * Checks an offscreen image through its raw pixel bytes and through the current drawing port.
 * Drawing happens between StartUsingGWorld, which makes the image the current port, and
 * FinishUsingGWorld, which puts back the port that was current before, so nested pairs unwind from
 * the inside out. The tests paint in such a pair, then count non-white pixels or compare port
 * bytes to see what creating, resizing and copying did. Rectangles are given as top, left, bottom,
 * right, whereas a GrafPort takes width before height.
 */
#include "GWorldWrapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pixel bytes of an image, read at the documented offsets.
const UInt8* PixelOf(const GWorldWrapper& image, int x, int y) {
    // The row stride comes from the image because a row may be longer than 4 bytes times the
    // width.
    return reinterpret_cast<const UInt8*>(GetPixBaseAddr(image.GetSrcPixMap())) + y * image.GetSrcRowBytes() + 4 * x;
}

// How many pixels of the image are not pure white (0 when all are white).
int NonWhitePixels(const GWorldWrapper& image) {
    const Rect dim = image.GetDim();
    int count = 0;
    // x and y count from the image's own corner, so bounds that start at row 10 and end at 40 are
    // scanned as rows 0 to 29.
    for (int y = 0; y < dim.bottom - dim.top; ++y) {
        for (int x = 0; x < dim.right - dim.left; ++x) {
            const UInt8* p = PixelOf(image, x, y);
            if (p[1] != 0xFF || p[2] != 0xFF || p[3] != 0xFF) ++count;
        }
    }
    return count;
}

void PaintAllBlack(GWorldWrapper& image) {
    image.StartUsingGWorld();
    // The colour belongs to the current port, so it is set after the image has become current.
    ForeColor(blackColor);
    const Rect dim = image.GetDim();
    PaintRect(&dim);
    image.FinishUsingGWorld();
}

std::vector<UInt8> PortBytes(const GrafPort& port) {
    return std::vector<UInt8>(port.pixels.get(), port.pixels.get() + port.rowBytes * port.height);
}

class OffscreenImage : public ::testing::Test {
protected:
    // Ports local to a test body are gone by now, so the current port must not keep pointing at
    // one.
    void TearDown() override { SetPort(nullptr); }
    GWorldWrapper image{32, MakeRect(0, 0, 30, 40), -1};
};

TEST_F(OffscreenImage, IsWhiteInEveryPixelWhenNew) {
    EXPECT_EQ(image.GetDim(), MakeRect(0, 0, 30, 40));
    EXPECT_GE(image.GetSrcRowBytes(), 4 * 40);
    EXPECT_EQ(NonWhitePixels(image), 0);
}

TEST_F(OffscreenImage, ResizingToTheSameBoundsKeepsTheContents) {
    PaintAllBlack(image);
    // An equal address together with 1200 pixels still black shows that neither the storage nor
    // its contents were replaced.
    const Ptr pixelsBefore = GetPixBaseAddr(image.GetSrcPixMap());
    image.UpdateGWorldFromRect(MakeRect(0, 0, 30, 40));
    EXPECT_EQ(GetPixBaseAddr(image.GetSrcPixMap()), pixelsBefore);
    EXPECT_EQ(NonWhitePixels(image), 30 * 40);
}

struct ResizeCase {
    const char* name;
    Rect bounds;
};

class ResizedImage : public OffscreenImage, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizedImage, IsWhiteInEveryPixelWithTheNewBounds) {
    PaintAllBlack(image);
    const Rect bounds = GetParam().bounds;
    image.UpdateGWorldFromRect(bounds);
    EXPECT_EQ(image.GetDim(), bounds);
    EXPECT_GE(image.GetSrcRowBytes(), 4 * (bounds.right - bounds.left));
    EXPECT_EQ(NonWhitePixels(image), 0);
}

// SameSizeLowerDown is still 30 by 40 but starts at row 10: a move alone counts as new bounds and
// whitens the image.
INSTANTIATE_TEST_SUITE_P(GWorldWrapper, ResizedImage,
                         ::testing::Values(ResizeCase{"Larger", MakeRect(0, 0, 60, 90)},
                                           ResizeCase{"Smaller", MakeRect(0, 0, 10, 7)},
                                           ResizeCase{"WiderAndShorter", MakeRect(0, 0, 5, 120)},
                                           ResizeCase{"OneColumn", MakeRect(0, 0, 64, 1)},
                                           ResizeCase{"SameSizeLowerDown", MakeRect(10, 0, 40, 40)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The main image and the one-column image of the spectrogram: the column is
// started and finished while the main image is current.
TEST(NestedImages, FinishingTheInnerImageMakesTheOuterCurrentForTheNextCopy) {
    GrafPort before{4, 4};
    SetPort(&before);
    GWorldWrapper mainImage(32, MakeRect(0, 0, 30, 40), -1);
    GWorldWrapper column(32, MakeRect(0, 0, 30, 1), -1);

    mainImage.StartUsingGWorld();
    column.StartUsingGWorld();
    GrafPtr current;
    GetPort(&current);
    EXPECT_EQ(current, column.GetSrcPixMap());
    ForeColor(blackColor);
    const Rect wholeColumn = column.GetDim();
    PaintRect(&wholeColumn);
    column.FinishUsingGWorld();
    GetPort(&current);
    EXPECT_EQ(current, mainImage.GetSrcPixMap());

    // Without a destination argument the copy goes to the current port, here the main image. The
    // target is column 5 across 30 rows, hence the 30 non-white pixels expected below.
    column.CopyWorldBits(MakeRect(0, 5, 30, 6));
    GetPort(&current);
    EXPECT_EQ(current, mainImage.GetSrcPixMap());
    mainImage.FinishUsingGWorld();
    GetPort(&current);
    EXPECT_EQ(current, &before);
    SetPort(nullptr);

    EXPECT_EQ(NonWhitePixels(mainImage), 30);
    for (int y = 0; y < 30; ++y) EXPECT_EQ(PixelOf(mainImage, 5, y)[1], 0) << "row " << y;
    // Equality with a fresh port shows that none of the drawing leaked into the port that was
    // current at the start.
    EXPECT_EQ(PortBytes(before), PortBytes(GrafPort(4, 4)));
}

TEST_F(OffscreenImage, CopyingInverseTwiceLeavesTheDestinationAsBefore) {
    image.StartUsingGWorld();
    ForeColor(blackColor);
    // Half black and half white, so a single copy shows both the inverting and the keeping case.
    const Rect leftHalf = MakeRect(0, 0, 30, 20);
    PaintRect(&leftHalf);
    image.FinishUsingGWorld();
    GrafPort window{50, 40};
    for (int y = 0; y < 40; ++y) {
        // The value varies with the position and wraps at 256: pixel (6, 5) gets 35, while (45,
        // 34) gets 259 - 256 = 3.
        for (int x = 0; x < 50; ++x) window.PixelAt(x, y)[1] = UInt8(x * 5 + y);
    }
    const std::vector<UInt8> before = PortBytes(window);
    // A third port, neither source nor destination, shows at the end that copying to an explicit
    // window leaves the current port alone.
    GrafPort current{4, 4};
    SetPort(&current);
    const Rect src = MakeRect(0, 0, 30, 40), dst = MakeRect(5, 6, 35, 46);

    image.CopyWorldBitsInverse(src, dst, &window);
    EXPECT_NE(PortBytes(window), before);
    // Window pixel (6, 5) is the destination's top left corner, so it lies under source pixel (0,
    // 0), which is black. The cast is needed because ~ works on int: ~35 is -36, which becomes 220
    // as a byte.
    EXPECT_EQ(window.PixelAt(6, 5)[1], UInt8(~before[5 * window.rowBytes + 4 * 6 + 1]));  // under black: inverted
    EXPECT_EQ(window.PixelAt(45, 34)[1], before[34 * window.rowBytes + 4 * 45 + 1]);    // under white: kept
    image.CopyWorldBitsInverse(src, dst, &window);
    EXPECT_EQ(PortBytes(window), before);

    GrafPtr after;
    GetPort(&after);
    EXPECT_EQ(after, &current);
}

TEST_F(OffscreenImage, PixelXYStartsAtRowBytesTimesYPlusFourXWithRedGreenBlueAfterAlpha) {
    image.StartUsingGWorld();
    // Colour components have 16 bits and the pixel holds the high byte, so 0x1100 is read back as
    // 0x11.
    const RGBColor colour{0x1100, 0x2200, 0x3300};
    RGBForeColor(&colour);
    MoveTo(7, 3);
    // A line of zero length still marks the pixel under the pen, which gives exactly one coloured
    // pixel.
    Line(0, 0);
    image.FinishUsingGWorld();
    const UInt8* p = PixelOf(image, 7, 3);
    EXPECT_EQ(p[1], 0x11);
    EXPECT_EQ(p[2], 0x22);
    EXPECT_EQ(p[3], 0x33);
    EXPECT_EQ(NonWhitePixels(image), 1);

    // The other way: bytes written directly show up where copying reads them.
    image.StartUsingGWorld();
    auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(image.GetSrcPixMap()));
    UInt8* q = base + 20 * image.GetSrcRowBytes() + 4 * 33;
    q[1] = 0xAA;
    q[2] = 0xBB;
    q[3] = 0xCC;
    image.FinishUsingGWorld();
    GrafPort window{40, 30};
    image.CopyWorldBits(MakeRect(0, 0, 30, 40), &window);
    EXPECT_EQ(PortToImage(window, window.Bounds()).pixel(33, 20), qRgb(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(PortToImage(window, window.Bounds()).pixel(7, 3), qRgb(0x11, 0x22, 0x33));
}

}  // namespace
