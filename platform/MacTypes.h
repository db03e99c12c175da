// Basic types of the toolbox layer: coordinates, colours, status codes,
// four-character codes and length-prefixed strings.
#pragma once

#include <cstdint>
#include <string>

using UInt8 = std::uint8_t;
using SInt16 = std::int16_t;
using UInt16 = std::uint16_t;
using SInt32 = std::int32_t;
using UInt32 = std::uint32_t;
using Boolean = bool;
using Ptr = char*;
using OSStatus = std::int32_t;
using OSErr = std::int16_t;
using FourCharCode = std::uint32_t;
using OSType = FourCharCode;
using EventTime = double;  // seconds
using OptionBits = std::uint32_t;

constexpr OSStatus noErr = 0;
constexpr OSStatus eventNotHandledErr = -9874;
constexpr OSStatus memFullErr = -108;
constexpr OSStatus paramErr = -50;
constexpr OSStatus fnfErr = -43;
constexpr OSStatus errUnknownControl = -30584;
constexpr OSStatus eventParameterNotFoundErr = -9870;

// Rectangle in pixels; rows top..bottom-1 and columns left..right-1 are inside.
struct Rect {
    SInt16 top = 0;
    SInt16 left = 0;
    SInt16 bottom = 0;
    SInt16 right = 0;
};

inline bool operator==(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

inline Rect MakeRect(int top, int left, int bottom, int right) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// A point: v is the row (y), h the column (x).
struct Point {
    SInt16 v = 0;
    SInt16 h = 0;
};

// Colour with 16-bit channels; the top byte of each channel is what is drawn.
struct RGBColor {
    UInt16 red = 0;
    UInt16 green = 0;
    UInt16 blue = 0;
};

// Builds a four-character code from text; the first character lands in the
// most significant byte, as multi-character literals like 'rec+' do.
constexpr FourCharCode FourCC(const char (&s)[5]) {
    return (FourCharCode(UInt8(s[0])) << 24) | (FourCharCode(UInt8(s[1])) << 16) |
           (FourCharCode(UInt8(s[2])) << 8) | FourCharCode(UInt8(s[3]));
}

std::string FourCCToString(FourCharCode code);
FourCharCode StringToFourCC(const std::string& text);  // shorter text is padded with spaces

// Length-prefixed string: one length byte, then up to 255 characters.
using Str255 = unsigned char[256];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;

// Fills a length-prefixed string from text, cutting it at 255 characters.
void CopyCStringToPascal(const char* text, Str255 out);
std::string PascalToString(ConstStr255Param text);

// Holds a length-prefixed copy of a C string for the duration of a call.
class PString {
public:
    explicit PString(const char* text) { CopyCStringToPascal(text, bytes); }
    operator ConstStr255Param() const { return bytes; }

private:
    Str255 bytes;
};

// Decimal text of n, with a leading minus sign for negatives.
void NumToString(long n, Str255 out);
