#include "AIFFfileHandler.h"

#include "SoundFileWriter.h"
#include "Toolbox.h"

#include <QSaveFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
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

// A short write reports no cause; writing the rest meets the failure again,
// and then the file names it (no space left, file too large).
bool WriteAll(QSaveFile& out, const void* bytes, std::size_t size) {
    const auto* next = static_cast<const char*>(bytes);
    auto remaining = qint64(size);
    while (remaining > 0) {
        const qint64 written = out.write(next, remaining);
        if (written <= 0) return false;
        next += written;
        remaining -= written;
    }
    return true;
}

// Writes n samples, every step-th one from data, as big-endian numbers. They
// are swapped a block at a time: a copy of a full take would need 169 MB.
bool WriteSamples(QSaveFile& out, const char* data, int32_t n, int step) {
    constexpr int32_t kBlockFrames = 65536;  // 128 KB: few writes, and small beside the take
    std::vector<uint16_t> block(std::size_t(std::min(kBlockFrames, std::max(n, 1))));
    for (int32_t first = 0; first < n; first += kBlockFrames) {
        const int32_t count = std::min(kBlockFrames, n - first);
        const char* from = data + 2 * std::size_t(first) * std::size_t(step);
        for (int32_t i = 0; i < count; ++i) {
            uint16_t sample;
            std::memcpy(&sample, from + 2 * std::size_t(i) * std::size_t(step), 2);
            if constexpr (std::endian::native == std::endian::little) sample = __builtin_bswap16(sample);
            block[std::size_t(i)] = sample;
        }
        if (!WriteAll(out, block.data(), std::size_t(count) * 2)) return false;
    }
    return true;
}

struct FormatEntry {
    AIFFfileHandler::SaveFormat format;
    const char* name;
    const char* filter;
    std::array<const char*, 2> suffixes;
};

// The formats in the order the dialog offers them.
constexpr std::array<FormatEntry, 3> kFormats{{
    {AIFFfileHandler::kSaveAIFF, "AIFF", "AIFF sound (*.aiff *.aif)", {"aiff", "aif"}},
    {AIFFfileHandler::kSaveWAV, "WAV", "WAV sound (*.wav)", {"wav", ""}},
    {AIFFfileHandler::kSaveFLAC, "FLAC", "FLAC sound (*.flac)", {"flac", ""}},
}};

const FormatEntry& EntryOf(AIFFfileHandler::SaveFormat format) {
    const auto isFormat = [format](const FormatEntry& entry) { return entry.format == format; };
    return *std::find_if(kFormats.begin(), kFormats.end(), isFormat);
}

QStringList Filters() {
    QStringList filters;
    for (const FormatEntry& entry : kFormats) filters << entry.filter;
    return filters;
}

bool WriteAIFF(QSaveFile& out, const char* data, int32_t n, AIFFfileHandler::SaveRate rate) {
    const bool halfRate = rate == AIFFfileHandler::kSaveAt22050Hz;
    const std::vector<char> header = Header(1, halfRate ? 22050 : 44100, 16, uint32_t(n));
    return WriteAll(out, header.data(), header.size()) && WriteSamples(out, data, n, halfRate ? 2 : 1);
}

// A failed save is told to the user, who would not see the error output; the
// recording stays in memory and can be saved elsewhere.
void ReportSaveFailure(const QString& path, const QString& reason) {
    std::fprintf(stderr, "TarvolinLive: could not save \"%s\": %s\n", qPrintable(path), qPrintable(reason));
    SysBeep(1);
    StandardAlert(kAlertStopAlert, QString("The recording could not be saved as \"%1\".").arg(path),
                  reason + ". The recording is kept in memory; any older file of that name is unchanged.", nullptr);
}

}  // namespace

bool AIFFfileHandler::systemUsesBigEndian() { return std::endian::native == std::endian::big; }

// A known extension names the format, whatever the filter; without one the
// filter does, as the user left it in the dialog.
AIFFfileHandler::SaveFormat AIFFfileHandler::ChooseFormat(const QString& path, const QString& filter) const {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const FormatEntry& entry : kFormats) {
        if (!suffix.isEmpty() && (suffix == entry.suffixes[0] || suffix == entry.suffixes[1])) return entry.format;
    }
    for (const FormatEntry& entry : kFormats) {
        if (filter == entry.filter) return entry.format;
    }
    return saveFormat;
}

const char* AIFFfileHandler::FormatName(SaveFormat format) { return EntryOf(format).name; }

void AIFFfileHandler::SetSaveFormat(SaveFormat format) {
    if (format == saveFormat) return;
    saveFormat = format;
    if (formatListener) formatListener();
}

bool AIFFfileHandler::WriteAIFFfile(const char* data, int32_t numFrames, int32_t numChannels, int32_t sampleSize,
                                    uint32_t, const QString& caption) {
    TL_ASSERT(numChannels == 1);
    TL_ASSERT(sampleSize == 16);
    savedPath.clear();
    QString filter = EntryOf(saveFormat).filter;
    const std::optional<QString> path = AskSaveFileName(caption, Filters(), &filter);
    if (!path) return false;
    SetSaveFormat(ChooseFormat(*path, filter));
    const int step = saveRate == kSaveAt22050Hz ? 2 : 1;
    const int32_t n = numFrames / step;
    // Written beside the target and renamed over it, so a failed save never
    // leaves a damaged file or takes away the one it was to replace. Each
    // write goes straight to the file, so a failure reports its own cause.
    QSaveFile out(*path);
    bool written = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    QString failure;
    if (written && saveFormat == kSaveAIFF) {
        written = WriteAIFF(out, data, n, saveRate);
    } else if (written) {
        SoundFileWriter writer;
        const auto format = saveFormat == kSaveWAV ? SoundFileWriter::kWAV : SoundFileWriter::kFLAC;
        written = writer.Write(out, format, 44100 / step, data, n, step);
        failure = writer.GetFailure();
    }
    if (!written || !out.commit()) {
        ReportSaveFailure(*path, failure.isEmpty() ? out.errorString() : failure);
        return false;
    }
    savedPath = *path;
    return true;
}
