/*
 * Carries out classic QuickDraw calls in memory, on ports whose pixels are four bytes each. Pen,
 * colour and shape calls act on one shared current port, which SetPort or SetGWorld must set
 * first; CopyBits is handed its source and destination instead. Drawing is cut to the
 * destination's bounds and clip, and the touched rectangle then goes to the port's NoteChanged.
 * PortToImage turns the result into a QImage.
 */
#include "QuickDraw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

namespace {

// Not owned here. While it is null, the drawing and pen calls do nothing.
GrafPtr gCurrentPort = nullptr;

// Keeps the upper byte of a 16-bit channel: 0xFFFF gives 0xFF, 0x80FF gives 0x80.
UInt8 High(UInt16 channel) { return UInt8(channel >> 8); }

RGBColor ClassicColor(long color) {
    switch (color) {
        case whiteColor: return {0xFFFF, 0xFFFF, 0xFFFF};
        case yellowColor: return {0xFFFF, 0xFFFF, 0};
        case magentaColor: return {0xFFFF, 0, 0xFFFF};
        case redColor: return {0xFFFF, 0, 0};
        case cyanColor: return {0, 0xFFFF, 0xFFFF};
        case greenColor: return {0, 0xFFFF, 0};
        case blueColor: return {0, 0, 0xFFFF};
        // Black, and any value not listed above.
        default: return {0, 0, 0};
    }
}

// The part of r inside the port's bounds; empty (right <= left) when none.
Rect ClipToBounds(const GrafPort& port, const Rect& r) {
    return MakeRect(std::max<int>(r.top, 0), std::max<int>(r.left, 0), std::min<int>(r.bottom, port.height),
                    std::min<int>(r.right, port.width));
}

// The part of r that drawing may change: inside the bounds and the clip.
Rect ClipToPort(const GrafPort& port, const Rect& r) {
    const Rect inBounds = ClipToBounds(port, r);
    return MakeRect(std::max(inBounds.top, port.clip.top), std::max(inBounds.left, port.clip.left),
                    std::min(inBounds.bottom, port.clip.bottom), std::min(inBounds.right, port.clip.right));
}

// Inverted rectangles count as empty too; the clipping functions return those when nothing
// overlaps.
bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Pixels are handled as 32-bit words in memory order alpha, red, green, blue.
UInt32 LoadWord(const UInt8* p) {
    // memcpy reads the four bytes whatever the pointer's alignment and without breaking the
    // aliasing rules.
    UInt32 word;
    std::memcpy(&word, p, 4);
    return word;
}

void StoreWord(UInt8* p, UInt32 word) { std::memcpy(p, &word, 4); }

// Constant masks let the compiler keep them in registers: stores through a
// byte pointer could otherwise change a mask held in memory.
constexpr UInt32 WordOf(UInt8 alpha, UInt8 red, UInt8 green, UInt8 blue) {
    // Going through a byte array fixes the order in memory, not the numeric value, so the masks
    // fit either byte order: on a little-endian machine kAlphaBits is 0x000000FF.
    return std::bit_cast<UInt32>(std::array<UInt8, 4>{alpha, red, green, blue});
}

constexpr UInt32 kAlphaBits = WordOf(0xFF, 0, 0, 0);
constexpr UInt32 kColorBits = ~kAlphaBits;

// Alpha is zero here, so the word can be ORed onto a pixel's kept alpha bits.
UInt32 ColorWord(const RGBColor& c) { return WordOf(0, High(c.red), High(c.green), High(c.blue)); }

// Callers must do clipping. The alpha byte is left as it is.
void SetPixel(GrafPort& port, int x, int y, const RGBColor& c) {
    UInt8* p = port.PixelAt(x, y);
    StoreWord(p, (LoadWord(p) & kAlphaBits) | ColorWord(c));
}

// Right and bottom are exclusive: left 2, right 5 fills columns 2, 3 and 4. The change is noted
// once for the whole clipped area, not per pixel.
void FillRect(GrafPort& port, const Rect& r, const RGBColor& c) {
    const Rect clipped = ClipToPort(port, r);
    if (IsEmpty(clipped)) return;
    const UInt32 color = ColorWord(c);
    const int width = clipped.right - clipped.left;
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        UInt8* row = port.PixelAt(clipped.left, y);
        for (int i = 0; i < width; ++i) StoreWord(row + 4 * i, (LoadWord(row + 4 * i) & kAlphaBits) | color);
    }
    port.NoteChanged(clipped);
}

// Drops points outside the bounds or the clip, and leaves NoteChanged to LineTo, which reports the
// whole line at once.
void PlotClipped(GrafPort& port, int x, int y) {
    const Rect& c = port.clip;
    if (x >= 0 && y >= 0 && x < port.width && y < port.height && x >= c.left && y >= c.top && x < c.right &&
        y < c.bottom) {
        SetPixel(port, x, y, port.foreColor);
    }
}

}  // namespace

GrafPort::GrafPort(int w, int h) { Resize(w, h); }

// Negative sizes become 0. The old pixels are not carried over: the new buffer starts as 0xFF
// throughout, white with full alpha. Pen, colours and clip stay as they were.
void GrafPort::Resize(int w, int h) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    rowBytes = 4 * width;
    const std::size_t size = std::size_t(rowBytes) * std::size_t(height);
    // At least four bytes, so even a port without area has a buffer.
    pixels.reset(new UInt8[std::max<std::size_t>(size, 4)]);
    std::memset(pixels.get(), 0xFF, size);
}

void SetPort(GrafPtr port) { gCurrentPort = port; }
void GetPort(GrafPtr* port) { *port = gCurrentPort; }

void GetGWorld(CGrafPtr* port, GDHandle* device) {
    *port = gCurrentPort;
    if (device) *device = nullptr;
}

void SetGWorld(CGrafPtr port, GDHandle) { gCurrentPort = port; }

Rect* GetPortBounds(CGrafPtr port, Rect* bounds) {
    *bounds = port ? port->Bounds() : Rect{};
    return bounds;
}

// The port serves as its own bitmap, so the result lives only as long as the port does.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) { return port; }

// No pixels move here; the whole port is merely reported as changed.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle) {
    if (port) port->NoteChanged(port->Bounds());
}

void ForeColor(long color) {
    if (gCurrentPort) gCurrentPort->foreColor = ClassicColor(color);
}

void BackColor(long color) {
    if (gCurrentPort) gCurrentPort->backColor = ClassicColor(color);
}

void RGBForeColor(const RGBColor* color) {
    if (gCurrentPort) gCurrentPort->foreColor = *color;
}

void RGBBackColor(const RGBColor* color) {
    if (gCurrentPort) gCurrentPort->backColor = *color;
}

void MoveTo(short h, short v) {
    // Point takes the vertical coordinate first.
    if (gCurrentPort) gCurrentPort->pen = Point{v, h};
}

void Move(short dh, short dv) {
    if (gCurrentPort) MoveTo(short(gCurrentPort->pen.h + dh), short(gCurrentPort->pen.v + dv));
}

// Bresenham's algorithm, in any direction, with both end points drawn. From (0,0) to (3,1), dx is
// 3, dy is -1 and error starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1). The pen ends at
// the target even when the line was clipped away.
void LineTo(short h, short v) {
    if (!gCurrentPort) return;
    GrafPort& port = *gCurrentPort;
    const int xStart = port.pen.h, yStart = port.pen.v;
    int x = xStart, y = yStart;
    const int dx = std::abs(h - x), dy = -std::abs(v - y);
    const int sx = x < h ? 1 : -1, sy = y < v ? 1 : -1;
    int error = dx + dy;
    while (true) {
        PlotClipped(port, x, y);
        if (x == h && y == v) break;
        // Both tests need the same value from before either step; when both pass, the step is
        // diagonal.
        const int twice = 2 * error;
        if (twice >= dy) { error += dy; x += sx; }
        if (twice <= dx) { error += dx; y += sy; }
    }
    port.pen = Point{v, h};
    // The line includes its end pixels while a rectangle's right and bottom are exclusive, hence
    // the + 1.
    const Rect touched = ClipToPort(port, MakeRect(std::min<int>(yStart, v), std::min<int>(xStart, h),
                                                   std::max<int>(yStart, v) + 1, std::max<int>(xStart, h) + 1));
    if (!IsEmpty(touched)) port.NoteChanged(touched);
}

void Line(short dh, short dv) {
    if (gCurrentPort) LineTo(short(gCurrentPort->pen.h + dh), short(gCurrentPort->pen.v + dv));
}

void PaintRect(const Rect* r) {
    if (gCurrentPort) FillRect(*gCurrentPort, *r, gCurrentPort->foreColor);
}

void EraseRect(const Rect* r) {
    if (gCurrentPort) FillRect(*gCurrentPort, *r, gCurrentPort->backColor);
}

// The one-pixel frame lies inside the rectangle, so its last column is right - 1 and its last row
// bottom - 1.
void FrameRect(const Rect* r) {
    if (!gCurrentPort || IsEmpty(*r)) return;
    GrafPort& port = *gCurrentPort;
    const RGBColor c = port.foreColor;
    FillRect(port, MakeRect(r->top, r->left, r->top + 1, r->right), c);
    FillRect(port, MakeRect(r->bottom - 1, r->left, r->bottom, r->right), c);
    FillRect(port, MakeRect(r->top, r->left, r->bottom, r->left + 1), c);
    FillRect(port, MakeRect(r->top, r->right - 1, r->bottom, r->right), c);
}

void InvertRect(const Rect* r) {
    if (!gCurrentPort) return;
    GrafPort& port = *gCurrentPort;
    const Rect clipped = ClipToPort(port, *r);
    if (IsEmpty(clipped)) return;
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        for (int x = clipped.left; x < clipped.right; ++x) {
            // Byte 0 is alpha and stays. Inverting the same area twice restores it.
            UInt8* p = port.PixelAt(x, y);
            p[1] = UInt8(~p[1]);
            p[2] = UInt8(~p[2]);
            p[3] = UInt8(~p[3]);
        }
    }
    port.NoteChanged(clipped);
}

void OffsetRect(Rect* r, short dh, short dv) {
    *r = MakeRect(r->top + dv, r->left + dh, r->bottom + dv, r->right + dh);
}

void SetRect(Rect* r, short left, short top, short right, short bottom) {
    *r = MakeRect(top, left, bottom, right);
}

// A point on the left or top edge is inside, one on the right or bottom edge is not.
bool PtInRect(Point p, const Rect* r) {
    return p.h >= r->left && p.h < r->right && p.v >= r->top && p.v < r->bottom;
}

void ClipRect(const Rect* r) {
    // Stored as given, even beyond the port; ClipToPort combines it with the bounds at each
    // drawing call.
    if (gCurrentPort) gCurrentPort->clip = *r;
}

namespace {

// Equal sizes: rows are copied (or combined) word by word, no scaling.
void CopyEqualSize(const BitMap& src, BitMap& dst, const Rect& srcRect, const Rect& dstRect, const Rect& clipped,
                   short mode) {
    // Adding dh and dv to a destination position gives the source position. The limits below also
    // keep that inside the source: with srcRect.left 10, dstRect.left 30 and a source 100 wide, dh
    // is -20, so only destination columns 20 to 119 can be copied.
    const int dh = srcRect.left - dstRect.left, dv = srcRect.top - dstRect.top;
    const int left = std::max<int>(clipped.left, -dh), right = std::min<int>(clipped.right, src.width - dh);
    const int top = std::max<int>(clipped.top, -dv), bottom = std::min<int>(clipped.bottom, src.height - dv);
    if (right <= left || bottom <= top) return;
    const int width = right - left;
    const UInt8* s = src.PixelAt(left + dh, top + dv);
    UInt8* d = dst.PixelAt(left, top);
    for (int y = top; y < bottom; ++y, s += src.rowBytes, d += dst.rowBytes) {
        if (mode == srcXor) {
            // White source pixels become zero and change nothing, black ones invert the
            // destination's colours. The mask keeps the destination's alpha.
            for (int x = 0; x < 4 * width; x += 4) StoreWord(d + x, LoadWord(d + x) ^ (~LoadWord(s + x) & kColorBits));
        } else if (width <= 8) {
            // Narrow copies (a spectrogram column) are word moves; a library
            // call per row would cost more than the pixels.
            for (int x = 0; x < 4 * width; x += 4) StoreWord(d + x, LoadWord(s + x));
        } else {
            // memmove, because source and destination may overlap within a row when a port is
            // copied onto itself.
            std::memmove(d, s, std::size_t(width) * 4);
        }
    }
}

}  // namespace

// Any mode other than srcXor is a plain copy, alpha included. The ports' fore and back colours
// play no part.
void CopyBits(const BitMap* src, BitMap* dst, const Rect* srcRect, const Rect* dstRect, short mode,
              RgnHandle) {
    if (!src || !dst || IsEmpty(*srcRect) || IsEmpty(*dstRect)) return;
    const Rect clipped = ClipToPort(*dst, *dstRect);
    if (IsEmpty(clipped)) return;
    const int srcWidth = srcRect->right - srcRect->left, srcHeight = srcRect->bottom - srcRect->top;
    const int dstWidth = dstRect->right - dstRect->left, dstHeight = dstRect->bottom - dstRect->top;
    if (srcWidth == dstWidth && srcHeight == dstHeight) {
        CopyEqualSize(*src, *dst, *srcRect, *dstRect, clipped, mode);
        dst->NoteChanged(clipped);
        return;
    }
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        // Nearest-pixel scaling: 2 source rows over 4 destination rows give 0, 0, 1, 1. Counting
        // from dstRect rather than from the clipped area keeps the picture in place when part of
        // it is cut off.
        const int sy = srcRect->top + (y - dstRect->top) * srcHeight / dstHeight;
        // Destination pixels whose source would lie outside the bitmap keep what they had.
        if (sy < 0 || sy >= src->height) continue;
        for (int x = clipped.left; x < clipped.right; ++x) {
            const int sx = srcRect->left + (x - dstRect->left) * srcWidth / dstWidth;
            if (sx < 0 || sx >= src->width) continue;
            const UInt8* s = src->PixelAt(sx, sy);
            UInt8* d = dst->PixelAt(x, y);
            StoreWord(d, mode == srcXor ? LoadWord(d) ^ (~LoadWord(s) & kColorBits) : LoadWord(s));
        }
    }
    dst->NoteChanged(clipped);
}

// Only the size of bounds counts; the new port's own coordinates start at 0,0. The caller owns the
// world and gives it back through DisposeGWorld.
OSErr NewGWorld(GWorldPtr* world, short, const Rect* bounds, CTabHandle, GDHandle, GWorldFlags) {
    try {
        *world = new GrafPort(bounds->right - bounds->left, bounds->bottom - bounds->top);
    } catch (const std::bad_alloc&) {
        *world = nullptr;
        return memFullErr;
    }
    return noErr;
}

// Replaces the buffer even when the size is unchanged, so the drawing is lost and addresses from
// GetPixBaseAddr must be fetched again.
GWorldFlags UpdateGWorld(GWorldPtr* world, short, const Rect* bounds, CTabHandle, GDHandle, GWorldFlags) {
    (*world)->Resize(bounds->right - bounds->left, bounds->bottom - bounds->top);
    return 0;
}

void DisposeGWorld(GWorldPtr world) {
    // Otherwise later drawing calls would write through a dangling pointer.
    if (gCurrentPort == world) gCurrentPort = nullptr;
    delete world;
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) { return world; }
// Nothing needs locking: the buffer keeps its address until Resize or disposal.
bool LockPixels(PixMapHandle) { return true; }
void UnlockPixels(PixMapHandle) {}
Ptr GetPixBaseAddr(PixMapHandle pixMap) { return reinterpret_cast<Ptr>(pixMap->pixels.get()); }
long GetPixRowBytes(PixMapHandle pixMap) { return pixMap->rowBytes; }
CTabHandle GetCTable(short) { return nullptr; }

// Copies by bounds alone, so the port's clip hides nothing. An area reaching past an edge gives a
// smaller image that starts at the clipped corner, and one wholly outside gives a null image.
QImage PortToImage(const GrafPort& port, const Rect& area) {
    const Rect clipped = ClipToBounds(port, area);
    if (IsEmpty(clipped)) return QImage();
    const int width = clipped.right - clipped.left;
    QImage image(width, clipped.bottom - clipped.top, QImage::Format_RGB32);
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y - clipped.top));
        const UInt8* p = port.PixelAt(clipped.left, y);
        for (int x = 0; x < width; ++x, p += 4) line[x] = PortPixelToRgb(p);
    }
    return image;
}
