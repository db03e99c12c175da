/*
 * Draws into small GrafPorts in memory and compares the resulting pixels with ones worked out
 * separately in plain coordinates. Shapes are compared as text pictures, so a failed test prints
 * the drawing. Drawing calls act on the current port, a global set with SetPort, so tests that set
 * it put it back to null before their port is destroyed; CopyBits is given its two ports directly.
 * A new port is expected to be white, which is how untouched pixels are recognised. The last tests
 * check number and four-character code conversions, which need no port.
 */
#include "QuickDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using PixelSet = std::set<std::pair<int, int>>;  // (x, y)

// Byte 0 of a pixel is alpha and is ignored; bytes 1 to 3 are red, green and blue.
bool IsBlack(const GrafPort& port, int x, int y) {
    const UInt8* p = port.PixelAt(x, y);
    return p[1] == 0 && p[2] == 0 && p[3] == 0;
}

bool IsWhite(const GrafPort& port, int x, int y) {
    const UInt8* p = port.PixelAt(x, y);
    return p[1] == 0xFF && p[2] == 0xFF && p[3] == 0xFF;
}

// The port as rows of '#' (black), '.' (white) and '?' (anything else), so a
// failure shows the whole picture.
std::string Picture(const GrafPort& port) {
    std::string text;
    for (int y = 0; y < port.height; ++y) {
        for (int x = 0; x < port.width; ++x) text += IsBlack(port, x, y) ? '#' : IsWhite(port, x, y) ? '.' : '?';
        text += '\n';
    }
    return text;
}

// The picture of a port of that size that is black exactly at the pixels given.
std::string PictureOf(int width, int height, const PixelSet& black) {
    std::string text;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) text += black.count({x, y}) ? '#' : '.';
        text += '\n';
    }
    return text;
}

// Expected shapes are first worked out as if the plane had no edges and then cut to the port here,
// which is what the drawing calls must do themselves.
PixelSet InsidePort(const PixelSet& pixels, int width, int height) {
    PixelSet inside;
    for (const auto& [x, y] : pixels) {
        if (x >= 0 && y >= 0 && x < width && y < height) inside.insert({x, y});
    }
    return inside;
}

void SetPixel(GrafPort& port, int x, int y, UInt8 red, UInt8 green, UInt8 blue) {
    UInt8* p = port.PixelAt(x, y);
    p[1] = red;
    p[2] = green;
    p[3] = blue;
}

// A port in which every pixel has its own colour, made from its coordinates.
void FillWithPattern(GrafPort& port) {
    // Values wrap at 256, so column 13 gives 263 - 256 = 7, but 20 * x repeats only after 64
    // steps, more than the widest port used, 40. Blue stays 77, so no pixel is black or white and
    // a copied one cannot pass for an untouched one.
    for (int y = 0; y < port.height; ++y) {
        for (int x = 0; x < port.width; ++x) SetPixel(port, x, y, UInt8(20 * x + 3), UInt8(20 * y + 5), 77);
    }
}

class TinyPort : public ::testing::Test {
protected:
    static constexpr int kSize = 10;
    GrafPort port{kSize, kSize};

    // The port has to be made current first, since ForeColor acts on the current port.
    void SetUp() override {
        SetPort(&port);
        ForeColor(blackColor);
    }
    void TearDown() override { SetPort(nullptr); }
};

// ---- Lines ----

struct LineCase {
    const char* name;
    Point from;  // v, h
    Point to;
    // Counted by hand, as a check on SegmentPixels and InsidePort themselves.
    int paintedPixels;
};

class Lines : public TinyPort, public ::testing::WithParamInterface<LineCase> {};

// Every pixel from one end to the other, both ends included, for lines along
// an axis or a diagonal.
PixelSet SegmentPixels(Point from, Point to) {
    // The longer of the two distances gives the number of steps, and for an axis or a diagonal the
    // divisions come out exact. From row 8 up to row 5, dv is -3 and steps is 3, giving rows 8, 7,
    // 6 and 5. A single point has 0 steps, hence the guard against dividing by zero.
    const int dh = to.h - from.h, dv = to.v - from.v;
    const int steps = std::max(std::abs(dh), std::abs(dv));
    PixelSet pixels;
    for (int t = 0; t <= steps; ++t) {
        pixels.insert({from.h + (steps ? dh * t / steps : 0), from.v + (steps ? dv * t / steps : 0)});
    }
    return pixels;
}

// MoveTo and Line take h before v, the reverse of Point's order, and Line takes a distance, not an
// end point. The pen must finish at the line's end even where that lies outside the port.
TEST_P(Lines, PaintBothEndsAndNothingOutsideThePort) {
    const LineCase& line = GetParam();
    MoveTo(line.from.h, line.from.v);
    Line(short(line.to.h - line.from.h), short(line.to.v - line.from.v));

    const PixelSet expected = InsidePort(SegmentPixels(line.from, line.to), kSize, kSize);
    EXPECT_EQ(Picture(port), PictureOf(kSize, kSize, expected));
    EXPECT_EQ(int(expected.size()), line.paintedPixels);
    EXPECT_EQ(port.pen.h, line.to.h);
    EXPECT_EQ(port.pen.v, line.to.v);
}

// HorizontalAcrossBothEdges covers columns -4 to 13, 18 pixels, of which the 10 in the port
// remain. DiagonalThroughACorner keeps (3,0), (2,1), (1,2) and (0,3).
INSTANTIATE_TEST_SUITE_P(
    QuickDraw, Lines,
    ::testing::Values(LineCase{"VerticalFourDown", {2, 3}, {6, 3}, 5}, LineCase{"SinglePoint", {4, 4}, {4, 4}, 1},
                      LineCase{"VerticalUp", {8, 5}, {5, 5}, 4},
                      LineCase{"HorizontalAcrossBothEdges", {5, -4}, {5, 13}, 10},
                      LineCase{"VerticalFromAboveThePort", {-6, 9}, {2, 9}, 3},
                      LineCase{"VerticalPastTheBottom", {7, 0}, {30, 0}, 3},
                      LineCase{"JustRightOfThePort", {0, 10}, {9, 10}, 0},
                      LineCase{"Diagonal", {0, 0}, {9, 9}, 10},
                      LineCase{"DiagonalThroughACorner", {-3, 6}, {6, -3}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Rectangles ----

struct RectCase {
    const char* name;
    Rect r;
    int filledPixels;  // inside r and the port
    int framePixels;   // on r's inner border and inside the port
};

class Rects : public TinyPort, public ::testing::WithParamInterface<RectCase> {
protected:
    // Bottom and right are not included, so MakeRect(2, 3, 5, 7), given as top, left, bottom,
    // right, covers 3 rows of 4 columns, 12 pixels. An empty or upside-down rectangle never enters
    // the loops and gives an empty set.
    PixelSet Filled() const {
        const Rect& r = GetParam().r;
        PixelSet pixels;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) pixels.insert({x, y});
        }
        return InsidePort(pixels, kSize, kSize);
    }
    // Picks r's border out of the pixels already cut to the port, so an edge outside it disappears
    // and is not moved inward. OverTopLeftEdges keeps only row 3 and column 4: 5 + 4 - 1 = 8
    // pixels.
    PixelSet Frame() const {
        const Rect& r = GetParam().r;
        PixelSet pixels;
        for (const auto& [x, y] : Filled()) {
            if (y == r.top || y == r.bottom - 1 || x == r.left || x == r.right - 1) pixels.insert({x, y});
        }
        return pixels;
    }
};

TEST_P(Rects, PaintRectCoversRowsTopToBottomMinusOneAndColumnsLeftToRightMinusOne) {
    PaintRect(&GetParam().r);
    EXPECT_EQ(Picture(port), PictureOf(kSize, kSize, Filled()));
    EXPECT_EQ(int(Filled().size()), GetParam().filledPixels);
}

// Starts from an all-black port, so the expected picture is the reverse of the other tests': black
// everywhere except inside the rectangle.
TEST_P(Rects, EraseRectWhitensTheSamePixels) {
    const Rect whole = port.Bounds();
    PaintRect(&whole);
    BackColor(whiteColor);
    EraseRect(&GetParam().r);
    PixelSet stillBlack;
    const PixelSet erased = Filled();
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!erased.count({x, y})) stillBlack.insert({x, y});
        }
    }
    EXPECT_EQ(Picture(port), PictureOf(kSize, kSize, stillBlack));
}

TEST_P(Rects, InvertRectTurnsTheSamePixelsFromWhiteToBlack) {
    InvertRect(&GetParam().r);
    EXPECT_EQ(Picture(port), PictureOf(kSize, kSize, Filled()));
}

TEST_P(Rects, FrameRectIsTheOnePixelBorderInside) {
    FrameRect(&GetParam().r);
    EXPECT_EQ(Picture(port), PictureOf(kSize, kSize, Frame()));
    EXPECT_EQ(int(Frame().size()), GetParam().framePixels);
}

INSTANTIATE_TEST_SUITE_P(QuickDraw, Rects,
                         ::testing::Values(RectCase{"Inside", MakeRect(2, 3, 5, 7), 12, 10},
                                           RectCase{"WholePort", MakeRect(0, 0, 10, 10), 100, 36},
                                           RectCase{"OverTopLeftEdges", MakeRect(-3, -2, 4, 5), 20, 8},
                                           RectCase{"OverBottomRightEdges", MakeRect(7, 8, 15, 14), 6, 4},
                                           RectCase{"BiggerThanThePort", MakeRect(-1, -1, 11, 11), 100, 0},
                                           RectCase{"BelowThePort", MakeRect(12, 0, 15, 10), 0, 0},
                                           RectCase{"LeftOfThePort", MakeRect(2, -5, 6, 0), 0, 0},
                                           RectCase{"NoHeight", MakeRect(5, 5, 5, 8), 0, 0},
                                           RectCase{"UpsideDown", MakeRect(6, 6, 3, 3), 0, 0},
                                           RectCase{"OnePixel", MakeRect(4, 4, 5, 5), 1, 1},
                                           RectCase{"OneRow", MakeRect(2, 1, 3, 9), 8, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// RGBColor has 16 bits per component and the port 8, and the high byte is the one kept: 0xABCD
// becomes 0xAB. The alpha byte is set to 0x42 beforehand so that a write to it would show. The
// rectangle covers just the pixel (6, 3).
TEST_F(TinyPort, ColoursLandInTheRedGreenAndBlueBytesAndLeaveAlphaAlone) {
    const RGBColor colour{0x1234, 0xABCD, 0x5678};
    port.PixelAt(6, 3)[0] = 0x42;
    RGBForeColor(&colour);
    const Rect r = MakeRect(3, 6, 4, 7);
    PaintRect(&r);
    const UInt8* p = port.PixelAt(6, 3);
    EXPECT_EQ(p[0], 0x42);
    EXPECT_EQ(p[1], 0x12);
    EXPECT_EQ(p[2], 0xAB);
    EXPECT_EQ(p[3], 0x56);
}

// ---- CopyBits ----

struct CopyCase {
    const char* name;
    Rect srcRect;  // in the 10 x 10 source
    Rect dstRect;  // in the 40 x 30 destination, the same size
};

class Copies : public ::testing::TestWithParam<CopyCase> {
protected:
    GrafPort source{10, 10};
    GrafPort destination{40, 30};
};

TEST_P(Copies, CopyPixelForPixelWhereBothPortsHaveThem) {
    const CopyCase& c = GetParam();
    FillWithPattern(source);
    CopyBits(&source, &destination, &c.srcRect, &c.dstRect, srcCopy, nullptr);

    for (int y = 0; y < destination.height; ++y) {
        for (int x = 0; x < destination.width; ++x) {
            // Goes back from each destination pixel to the source pixel it should come from. In
            // the Inside case (20, 10) comes from x = 20 - 20 + 3 = 3 and y = 10 - 10 + 2 = 2. In
            // PastTheSourceEdges (5, 0) would come from column 10, which the source does not have,
            // so it must stay white.
            const int sx = x - c.dstRect.left + c.srcRect.left, sy = y - c.dstRect.top + c.srcRect.top;
            const bool inDst = x >= c.dstRect.left && x < c.dstRect.right && y >= c.dstRect.top && y < c.dstRect.bottom;
            const bool inSrc = sx >= 0 && sy >= 0 && sx < source.width && sy < source.height;
            const UInt8* d = destination.PixelAt(x, y);
            const std::vector<UInt8> got(d + 1, d + 4);
            if (inDst && inSrc) {
                const UInt8* s = source.PixelAt(sx, sy);
                EXPECT_EQ(got, std::vector<UInt8>(s + 1, s + 4)) << "at " << x << "," << y;
            } else {
                EXPECT_TRUE(IsWhite(destination, x, y)) << "at " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(QuickDraw, Copies,
                         ::testing::Values(CopyCase{"Inside", MakeRect(2, 3, 6, 8), MakeRect(10, 20, 14, 25)},
                                           CopyCase{"WholeSource", MakeRect(0, 0, 10, 10), MakeRect(0, 0, 10, 10)},
                                           CopyCase{"OverBottomRightOfDestination", MakeRect(0, 0, 10, 10),
                                                    MakeRect(25, 35, 35, 45)},
                                           CopyCase{"OverTopLeftOfDestination", MakeRect(0, 0, 10, 10),
                                                    MakeRect(-4, -6, 6, 4)},
                                           CopyCase{"PastTheSourceEdges", MakeRect(5, 5, 15, 15),
                                                    MakeRect(0, 0, 10, 10)}),
                         [](const auto& info) { return std::string(info.param.name); });

// srcXor works with the source inverted: black flips the colour bits beneath it and white leaves
// them alone. Doing the same copy twice therefore restores the picture.
TEST(QuickDrawXorCopy, BlackSourceInvertsAndWhiteSourceKeepsAndTwiceRestores) {
    GrafPort source{10, 10};
    GrafPort destination{40, 30};
    FillWithPattern(destination);
    // A byte copy of the whole buffer, alpha included, taken before anything is drawn, for both
    // comparisons below.
    const GrafPort before = [&] {
        GrafPort copy{40, 30};
        std::copy_n(destination.pixels.get(), destination.rowBytes * destination.height, copy.pixels.get());
        return copy;
    }();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 5; ++x) SetPixel(source, x, y, 0, 0, 0);  // left half black, right half white
    }
    const Rect srcRect = source.Bounds();
    const Rect dstRect = MakeRect(12, 20, 22, 30);

    CopyBits(&source, &destination, &srcRect, &dstRect, srcXor, nullptr);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Columns 20 to 24 receive the black half of the source, columns 25 to 29 the white
            // half.
            const bool inverted = y >= 12 && y < 22 && x >= 20 && x < 25;
            for (int i = 1; i < 4; ++i) {
                const UInt8 was = before.PixelAt(x, y)[i];
                // ~was is computed as an int, so it is cut back to a byte: blue 77 becomes 178.
                EXPECT_EQ(destination.PixelAt(x, y)[i], inverted ? UInt8(~was) : was) << "at " << x << "," << y;
            }
        }
    }

    CopyBits(&source, &destination, &srcRect, &dstRect, srcXor, nullptr);
    EXPECT_TRUE(std::equal(destination.pixels.get(), destination.pixels.get() + destination.rowBytes * 30,
                           before.pixels.get()));
}

// ---- Text ----

TEST(QuickDrawText, DrawStringPutsDarkPixelsOnTheBaselineAtThePenAndAdvancesIt) {
    GrafPort port{60, 30};
    SetPort(&port);
    ForeColor(blackColor);
    TextSize(12);
    const Point pen{20, 8};
    MoveTo(pen.h, pen.v);
    const PString text("HI");  // no descenders: nothing belongs below the baseline
    const short width = StringWidth(text);
    DrawString(text);
    SetPort(nullptr);

    EXPECT_GT(width, 0);
    EXPECT_EQ(port.pen.h, pen.h + width);
    EXPECT_EQ(port.pen.v, pen.v);
    int darkNearBaseline = 0;
    for (int y = 0; y < port.height; ++y) {
        for (int x = 0; x < port.width; ++x) {
            // Red alone serves as brightness, as the text is black on white; the pale pixels of
            // smoothed edges are left out.
            if (port.PixelAt(x, y)[1] >= 128) continue;
            EXPECT_LE(y, pen.v) << "below the baseline at " << x << "," << y;
            EXPECT_GE(y, pen.v - 14) << "too high at " << x << "," << y;
            EXPECT_GE(x, pen.h - 1) << "left of the pen at " << x << "," << y;
            EXPECT_LE(x, pen.h + width) << "past the advance at " << x << "," << y;
            // Ink in the last rows down to the baseline is required, since text drawn too high
            // could pass the limits above.
            if (y >= pen.v - 2) ++darkNearBaseline;
        }
    }
    EXPECT_GT(darkNearBaseline, 0);
}

// The pen starts at h = -30 and v = 40, outside a port of 10 x 10, yet must move on by the full
// width.
TEST(QuickDrawText, TextOffThePortChangesNoPixelButStillAdvancesThePen) {
    GrafPort port{10, 10};
    SetPort(&port);
    MoveTo(-30, 40);
    const PString text("Far away");
    const short width = StringWidth(text);
    DrawString(text);
    SetPort(nullptr);
    EXPECT_EQ(Picture(port), PictureOf(10, 10, {}));
    EXPECT_EQ(port.pen.h, -30 + width);
}

// Every ink of a string with descenders lies within the font's ascent above
// and its descent below the baseline (the baseline row counts as below).
TEST(QuickDrawText, FontInfoBoundsTheInkOfDescenders) {
    GrafPort port{120, 60};
    SetPort(&port);
    TextSize(10);
    FontInfo info;
    GetFontInfo(&info);
    MoveTo(10, 30);
    DrawString(PString("gjpqy Hdlf"));
    SetPort(nullptr);
    EXPECT_GT(info.ascent, 0);
    EXPECT_GT(info.descent, 0);
    EXPECT_GE(info.widMax, info.ascent / 2);
    int inkBelowBaseline = 0;
    for (int y = 0; y < port.height; ++y) {
        for (int x = 0; x < port.width; ++x) {
            // Anything not pure white counts as ink here, so even faint edge pixels must stay
            // within the font's limits.
            if (IsWhite(port, x, y)) continue;
            EXPECT_GE(y, 30 - info.ascent) << "above the ascent at " << x << "," << y;
            EXPECT_LE(y, 30 + info.descent) << "below the descent at " << x << "," << y;
            // Without ink below the baseline the descent limit would have nothing to prove.
            if (y > 30) ++inkBelowBaseline;
        }
    }
    EXPECT_GT(inkBelowBaseline, 0);
}

// ---- Clip ----

struct ClipCase {
    const char* name;
    // A plain function pointer, so the drawing lambdas capture nothing and work on the current
    // port that TinyPort sets.
    void (*draw)();
};

class Clip : public TinyPort, public ::testing::WithParamInterface<ClipCase> {};

// Drawing over the whole port changes pixels inside the clip rectangle only;
// clipping to the bounds again lets it reach everywhere.
TEST_P(Clip, KeepsDrawingInsideTheClipRectangle) {
    const Rect clip = MakeRect(2, 3, 7, 8);
    // Counts the pixels that are no longer white, either inside the clip rectangle or outside it.
    auto changed = [&](bool inside) {
        int count = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool in = y >= clip.top && y < clip.bottom && x >= clip.left && x < clip.right;
                if (in == inside && !IsWhite(port, x, y)) ++count;
            }
        }
        return count;
    };
    ClipRect(&clip);
    GetParam().draw();
    EXPECT_GT(changed(true), 0) << Picture(port);
    EXPECT_EQ(changed(false), 0) << Picture(port);

    // The second drawing proves that the clip, and not the drawing call, kept the outside
    // untouched. Only the outside is counted, because a second InvertRect turns the inside white
    // again.
    const Rect bounds = port.Bounds();
    ClipRect(&bounds);
    GetParam().draw();
    EXPECT_GT(changed(false), 0) << Picture(port);
}

INSTANTIATE_TEST_SUITE_P(
    QuickDraw, Clip,
    ::testing::Values(ClipCase{"PaintRect",
                               [] {
                                   const Rect all = MakeRect(0, 0, 10, 10);
                                   PaintRect(&all);
                               }},
                      ClipCase{"InvertRect",
                               [] {
                                   const Rect all = MakeRect(0, 0, 10, 10);
                                   InvertRect(&all);
                               }},
                      ClipCase{"Lines",
                               [] {
                                   MoveTo(0, 0);
                                   LineTo(9, 9);
                                   MoveTo(0, 9);
                                   LineTo(9, 0);
                               }},
                      ClipCase{"CopyBits",
                               [] {
                                   // The port under test is remembered while a second one is made
                                   // current and painted, then put back before CopyBits, so that
                                   // no pointer to the local port remains. The copy must obey the
                                   // clip of the port it draws into.
                                   GrafPtr target;
                                   GetPort(&target);
                                   GrafPort black{10, 10};
                                   const Rect all = black.Bounds();
                                   SetPort(&black);
                                   PaintRect(&all);
                                   SetPort(target);
                                   CopyBits(&black, target, &all, &all, srcCopy, nullptr);
                               }},
                      ClipCase{"DrawString",
                               [] {
                                   // Large bold letters on two baselines are meant to put ink on
                                   // both sides of the clip; the second baseline, 14, lies below
                                   // the port, so only the tops of its letters can show.
                                   TextSize(14);
                                   TextFace(bold);
                                   MoveTo(-2, 9);
                                   DrawString(PString("WWWW"));
                                   MoveTo(-2, 14);
                                   DrawString(PString("WWWW"));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Numbers and codes ----

struct NumberCase {
    const char* name;
    long value;
    const char* text;
};

class NumbersToText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumbersToText, GiveDecimalDigitsWithALeadingMinusForNegatives) {
    Str255 text;
    NumToString(GetParam().value, text);
    EXPECT_EQ(PascalToString(text), GetParam().text);
    // Byte 0 of a Pascal string holds its length, 6 for "-12345".
    EXPECT_EQ(text[0], std::string(GetParam().text).size());
}

INSTANTIATE_TEST_SUITE_P(QuickDraw, NumbersToText,
                         ::testing::Values(NumberCase{"Zero", 0, "0"}, NumberCase{"Nine", 9, "9"},
                                           NumberCase{"MinusOne", -1, "-1"},
                                           NumberCase{"MinusTwelveThousand", -12345, "-12345"},
                                           NumberCase{"SmallestInt", -2147483648L, "-2147483648"},
                                           NumberCase{"LargeInt", 2147483647L, "2147483647"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CodeCase {
    const char* name;
    FourCharCode literal;
    const char* text;
    FourCharCode value;
};

class FourCharCodes : public ::testing::TestWithParam<CodeCase> {};

// Pins the value of a multi-character literal, which C++ leaves to the implementation, and checks
// both conversions against it. For "rec+" the value is 0x7265632B: the top byte 0x72 is 'r' and
// the lowest, 0x2B, is '+'.
TEST_P(FourCharCodes, PutTheFirstCharacterInTheMostSignificantByte) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(c.literal, c.value);
    EXPECT_EQ(StringToFourCC(c.text), c.value);
    EXPECT_EQ(FourCCToString(c.value), std::string(c.text));
    EXPECT_EQ(char(c.value >> 24), c.text[0]);
    EXPECT_EQ(char(c.value & 0xFF), c.text[3]);
}

INSTANTIATE_TEST_SUITE_P(QuickDraw, FourCharCodes,
                         ::testing::Values(CodeCase{"Record", 'rec+', "rec+", 0x7265632Bu},
                                           CodeCase{"TrailingSpace", 'min ', "min ", 0x6D696E20u},
                                           CodeCase{"DirectObject", '----', "----", 0x2D2D2D2Du},
                                           CodeCase{"Creator", 'sSnd', "sSnd", 0x73536E64u}),
                         [](const auto& info) { return std::string(info.param.name); });

// A three-letter text such as "sec" must equal the code 'sec ', with the space in the lowest byte.
TEST(FourCharCodeText, FourCCMatchesTheLiteralAndShortTextIsPaddedWithSpaces) {
    EXPECT_EQ(FourCC("rec+"), FourCharCode('rec+'));
    EXPECT_EQ(FourCC("rec+"), 0x7265632Bu);
    EXPECT_EQ(StringToFourCC("sec"), FourCharCode('sec '));
}

}  // namespace
