#include "AIFFfileHandler.h"

#include "Toolbox.h"

#include <QSaveFile>
#include <bit>
#include <cstring>
#include <cstdio>
#include <vector>

namespace {

void PutBigEndian(std::vector<char>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

void PutText(std::vector<char>& out, const char* text) { out.insert(out.end(), text, text + 4); }

// The 80-bit extended float of a whole sample rate.
void PutExtended(std::vector<char>& out, uint32_t rate) {
    int exponent = 16383 + 31;
    uint64_t mantissa = uint64_t(rate) << 32;
    while (mantissa && !(mantissa & (1ULL << 63))) {
        mantissa <<= 1;
        --exponent;
    }
    PutBigEndian(out, uint32_t(rate ? exponent : 0), 2);
    PutBigEndian(out, uint32_t(mantissa >> 32), 4);
    PutBigEndian(out, uint32_t(mantissa), 4);
}

std::vector<char> Header(int numChannels, uint32_t rate, int sampleSize, uint32_t numFrames) {
    const uint32_t numBytes = numFrames * uint32_t(sampleSize / 8) * uint32_t(numChannels);
    std::vector<char> header;
    PutText(header, "FORM");
    PutBigEndian(header, 46 + numBytes, 4);
    PutText(header, "AIFF");
    PutText(header, "COMM");
    PutBigEndian(header, 18, 4);
    PutBigEndian(header, uint32_t(numChannels), 2);
    PutBigEndian(header, numFrames, 4);
    PutBigEndian(header, uint32_t(sampleSize), 2);
    PutExtended(header, rate);
    PutText(header, "SSND");
    PutBigEndian(header, 8 + numBytes, 4);
    PutBigEndian(header, 0, 4);
    PutBigEndian(header, 0, 4);
    return header;
}

}  // namespace

bool AIFFfileHandler::systemUsesBigEndian() { return std::endian::native == std::endian::big; }

void AIFFfileHandler::WriteAIFFfile(const char* data, int32_t numFrames, int32_t numChannels, int32_t sampleSize,
                                    uint32_t) {
    TL_ASSERT(numChannels == 1);
    TL_ASSERT(sampleSize == 16);
    const std::optional<QString> path = AskSaveFileName("Save AIFF", "AIFF sound (*.aiff *.aif)");
    if (!path) return;
    const int32_t n = saveRate ? numFrames / 2 : numFrames;
    const int step = saveRate ? 2 : 1;
    std::vector<char> file = Header(numChannels, saveRate ? 22050 : 44100, sampleSize, uint32_t(n));
    const std::size_t headerSize = file.size();
    file.resize(headerSize + std::size_t(n) * 2);
    const auto* samples = reinterpret_cast<const uint16_t*>(data);
    for (int32_t i = 0; i < n; ++i) {
        uint16_t sample = samples[std::size_t(i) * step];
        if (!systemUsesBigEndian()) sample = uint16_t((sample << 8) | (sample >> 8));
        std::memcpy(&file[headerSize + std::size_t(i) * 2], &sample, 2);
    }
    // Written beside the target and renamed over it, so a failed save never
    // leaves a damaged file or takes away the one it was to replace.
    QSaveFile out(*path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.data(), qint64(file.size())) != qint64(file.size()) ||
        !out.commit()) {
        std::fprintf(stderr, "TarvolinLive: could not save \"%s\": %s\n", qPrintable(*path),
                     qPrintable(out.errorString()));
        SysBeep(1);
    }
}
