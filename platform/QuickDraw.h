// Ports and drawing. A port is a 32-bit pixel buffer (bytes alpha, red, green,
// blue per pixel; rows rowBytes apart) with its drawing state. Offscreen images
// and window contents are both ports. All coordinates are port-local pixels with
// (0, 0) at the top-left; all drawing is clipped to the port's bounds and to
// its clip rectangle.
#pragma once

#include "MacTypes.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

struct GrafPort;
using GrafPtr = GrafPort*;
using CGrafPtr = GrafPort*;
using GWorldPtr = GrafPort*;
using BitMap = GrafPort;
using PixMapHandle = GrafPort*;
using GDHandle = void*;
using CTabHandle = void*;
using RgnHandle = void*;
using GWorldFlags = UInt32;

struct GrafPort {
    GrafPort(int width, int height);  // white pixels; throws std::bad_alloc
    void Resize(int width, int height);  // white pixels afterwards

    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::unique_ptr<UInt8[]> pixels;
    Point pen;
    RGBColor foreColor{0, 0, 0};
    RGBColor backColor{0xFFFF, 0xFFFF, 0xFFFF};
    short fontNum = 0;  // 0: the application font
    short textSize = 12;
    short textFace = 0;  // bit 0 bold, bit 1 italic, bit 2 underline
    Rect clip = MakeRect(-32768, -32768, 32767, 32767);  // wide open until ClipRect
    // Called with the changed rectangle after every drawing operation, so a
    // window can repaint what changed.
    std::function<void(const Rect&)> changed;

    UInt8* PixelAt(int x, int y) { return pixels.get() + y * rowBytes + 4 * x; }
    const UInt8* PixelAt(int x, int y) const { return pixels.get() + y * rowBytes + 4 * x; }
    Rect Bounds() const { return MakeRect(0, 0, height, width); }
    void NoteChanged(const Rect& r) {
        if (changed) changed(r);
    }
};

// Current port.
void SetPort(GrafPtr port);
void GetPort(GrafPtr* port);
void GetGWorld(CGrafPtr* port, GDHandle* device);
void SetGWorld(CGrafPtr port, GDHandle device);
Rect* GetPortBounds(CGrafPtr port, Rect* bounds);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

// Pen and colours (current port). Classic colour numbers: 30 white, 33 black,
// 69 yellow, 137 magenta, 205 red, 273 cyan, 341 green, 409 blue.
constexpr long whiteColor = 30;
constexpr long blackColor = 33;
constexpr long yellowColor = 69;
constexpr long magentaColor = 137;
constexpr long redColor = 205;
constexpr long cyanColor = 273;
constexpr long greenColor = 341;
constexpr long blueColor = 409;
void ForeColor(long color);
void BackColor(long color);
void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
void MoveTo(short h, short v);
void Move(short dh, short dv);
// Lines cover both end pixels: Line(0, n) paints n + 1 pixels.
void LineTo(short h, short v);
void Line(short dh, short dv);

// Rectangles (current port): rows top..bottom-1, columns left..right-1.
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void FrameRect(const Rect* r);  // the 1-pixel border inside r
void InvertRect(const Rect* r);
void OffsetRect(Rect* r, short dh, short dv);
void SetRect(Rect* r, short left, short top, short right, short bottom);
bool PtInRect(Point p, const Rect* r);
// Limits all later drawing in the current port to r (port-local pixels);
// ClipRect with the port's bounds lifts the limit again.
void ClipRect(const Rect* r);

// Text (current port), drawn with Qt's font engine, baseline at the pen.
constexpr short normal = 0;
constexpr short bold = 1;
constexpr short italic = 2;
constexpr short underline = 4;
void TextFont(short fontNum);
void TextSize(short size);
void TextFace(short face);
// Font number of an installed family, or 0 when no such family is installed.
void GetFNum(ConstStr255Param name, short* fontNum);
// Metrics of the current port's font, size and face, in pixels: ascent above
// and descent below the baseline, the widest character's advance, and the
// leading between lines.
struct FontInfo {
    short ascent;
    short descent;
    short widMax;
    short leading;
};
void GetFontInfo(FontInfo* info);
void DrawString(ConstStr255Param text);  // advances the pen
short StringWidth(ConstStr255Param text);
// The same for text beyond Latin-1 and 255 characters (file names, symbols).
void DrawUnicodeText(const QString& text);
short UnicodeTextWidth(const QString& text);

// Copy modes.
constexpr short srcCopy = 0;
constexpr short srcXor = 2;
constexpr short ditherCopy = 64;
// Copies srcRect of src to dstRect of dst. Equal sizes copy pixel for pixel;
// srcXor inverts the destination where the source is black, so applying it
// twice restores the destination. Clipped to both ports.
void CopyBits(const BitMap* src, BitMap* dst, const Rect* srcRect, const Rect* dstRect, short mode,
              RgnHandle mask);

// Pictures from the resources (":/pictures/<id>.png"); null when missing.
struct Picture;
using PicHandle = Picture*;
PicHandle GetPicture(short id);
void DrawPicture(PicHandle picture, const Rect* frame);  // scaled into frame, current port

// Offscreen images. Pixels stay in place between LockPixels and UnlockPixels;
// they are never purged, so locking always succeeds.
OSErr NewGWorld(GWorldPtr* world, short depth, const Rect* bounds, CTabHandle table, GDHandle device,
                GWorldFlags flags);  // memFullErr when the pixels cannot be allocated
GWorldFlags UpdateGWorld(GWorldPtr* world, short depth, const Rect* bounds, CTabHandle table,
                         GDHandle device, GWorldFlags flags);  // pixels white afterwards
void DisposeGWorld(GWorldPtr world);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
bool LockPixels(PixMapHandle pixMap);
void UnlockPixels(PixMapHandle pixMap);
Ptr GetPixBaseAddr(PixMapHandle pixMap);
long GetPixRowBytes(PixMapHandle pixMap);  // plain byte count, no flag bits
CTabHandle GetCTable(short id);  // colour tables are not used: always null

// One port pixel (alpha, red, green, blue bytes) as an opaque Qt colour.
inline QRgb PortPixelToRgb(const UInt8* pixel) {
    return 0xFF000000u | (UInt32(pixel[1]) << 16) | (UInt32(pixel[2]) << 8) | pixel[3];
}

// Copies the port's pixels into a QImage (for presenting and for tests).
QImage PortToImage(const GrafPort& port, const Rect& area);
