/*
 * Converts between C++ strings and the toolbox's four-character codes and length-prefixed strings.
 */
#include "MacTypes.h"

#include <cstring>

std::string FourCCToString(FourCharCode code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) {
        text[i] = char((code >> (24 - 8 * i)) & 0xFF);
    }
    return text;
}

FourCharCode StringToFourCC(const std::string& text) {
    FourCharCode code = 0;
    for (int i = 0; i < 4; ++i) {
        // Text past four characters is ignored; "ab" becomes 0x61622020.
        const char c = i < int(text.size()) ? text[i] : ' ';
        // Without the UInt8 cast, a negative char would sign-extend and overwrite the characters
        // already shifted up.
        code = (code << 8) | UInt8(c);
    }
    return code;
}

void CopyCStringToPascal(const char* text, Str255 out) {
    // The length must fit the single byte at out[0].
    const std::size_t length = std::min<std::size_t>(std::strlen(text), 255);
    out[0] = UInt8(length);
    std::memcpy(out + 1, text, length);
}

std::string PascalToString(ConstStr255Param text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void NumToString(long n, Str255 out) {
    CopyCStringToPascal(std::to_string(n).c_str(), out);
}
