#include "SpectrumPlotter.h"

#include "FFTInterface.h"
#include "GWorldWrapper.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// As std::clamp to 0..255, NaN and -0 included, but without branches: noise
// crosses the limits at random, and mispredicted branches would cost more
// than the pixels.
double Clamp(double v) { return std::min(std::max(v, 0.0), 255.0); }

// A pixel as a word whose bytes lie in memory as alpha, red, green, blue; the
// alpha byte is that of a fresh image.
constexpr UInt32 PixelWord(UInt32 red, UInt32 green, UInt32 blue) {
    if constexpr (std::endian::native == std::endian::little) {
        return 0xFFu | red << 8 | green << 16 | blue << 24;
    } else {
        return 0xFF000000u | red << 16 | green << 8 | blue;
    }
}

constexpr UInt32 kAlphaWord = PixelWord(0, 0, 0);
constexpr UInt32 kGreyStep = PixelWord(1, 1, 1) ^ kAlphaWord;

// grey lies in 0..255, so one multiplication sets all three bytes.
UInt32 GreyWord(int grey) { return UInt32(grey) * kGreyStep | kAlphaWord; }

// The four-colour scale for a value already clamped to 0..255.
UInt32 ColourWord(double v) {
    const bool blueBand = v > 16 && v <= 32, hot = v > 32;
    return PixelWord(blueBand ? 0 : 255, (v > 16 && v <= 254) ? 0 : 255, hot ? 0 : 255);
}

// Values already multiplied by the gain.
UInt32 ValueWord(double value, bool colour) {
    const double v = Clamp(value);
    return colour ? ColourWord(v) : GreyWord(int(255.0 - v));
}

// The words of one column: row r counted from the bottom lies step words
// from row r - 1 (upward in a tile of image rows, step is negative).
struct ColumnRows {
    UInt32* bottom;
    std::ptrdiff_t step;
    UInt32& operator[](int r) const { return bottom[r * step]; }
};

// Row j of element b, from its clamped value toward the next one's without
// reaching it, is j * (next - value) * perRow + value, in the grey level for a
// grey picture. rowsPerBin is a power of two, so multiplying by its reciprocal
// gives exactly the quotient, without a division per pixel. The rows are made
// j by j across all elements: the same arithmetic for neighbouring values,
// which the compiler can do several at a time.
template <typename Word>
void InterpolatedWords(ColumnRows rows, const double* values, int elements, int rowsPerBin, Word word) {
    const double perRow = 1.0 / rowsPerBin;
    const std::ptrdiff_t binStep = rows.step * rowsPerBin;
    for (int j = 0; j < rowsPerBin; ++j) {
        const double step = j;
        UInt32* out = &rows[j];
        for (int b = 0; b < elements; ++b) {
            out[b * binStep] = word(step * (values[b + 1] - values[b]) * perRow + values[b]);
        }
    }
}

// One column's pixels in the three ways a panel can hold the numBins elements
// of a spectrum: each element one row, the average of several, or several
// rows moving linearly toward the next element. The bottom row is black.
void JustRightWords(ColumnRows rows, const double* spectrum, int numBins, double gain, bool colour) {
    rows[0] = GreyWord(0);
    for (int r = 1; r < numBins; ++r) rows[r] = ValueWord(spectrum[r] * gain, colour);
}

void TooSmallWords(ColumnRows rows, const double* spectrum, int numBins, int panelSize, double gain, bool colour) {
    const int group = numBins / panelSize;
    rows[0] = GreyWord(0);
    for (int r = 1; r < panelSize; ++r) {
        double sum = 0.0;
        for (int k = r * group; k < r * group + group; ++k) sum += spectrum[k] * gain;
        rows[r] = ValueWord(sum / group, colour);
    }
}

// Each element fills rowsPerBin rows, moving linearly toward the next one's
// value; the last element fills the rows left.
void TooBigWords(ColumnRows rows, const double* spectrum, int numBins, int panelSize, double gain, bool colour) {
    const int rowsPerBin = panelSize / numBins;
    for (int r = 0; r < rowsPerBin; ++r) rows[r] = GreyWord(0);
    thread_local std::vector<double> values;
    values.resize(std::size_t(numBins));
    for (int b = 1; b < numBins; ++b) values[std::size_t(b)] = Clamp(spectrum[b] * gain);
    const ColumnRows interpolated{&rows[rowsPerBin], rows.step};
    if (colour) {
        InterpolatedWords(interpolated, values.data() + 1, numBins - 2, rowsPerBin, ColourWord);
    } else {
        for (int b = 1; b < numBins; ++b) values[std::size_t(b)] = 255.0 - values[std::size_t(b)];
        InterpolatedWords(interpolated, values.data() + 1, numBins - 2, rowsPerBin,
                          [](double v) { return GreyWord(int(v)); });
    }
    const UInt32 last = ValueWord(spectrum[numBins - 1] * gain, colour);
    for (int r = (numBins - 1) * rowsPerBin; r < panelSize; ++r) rows[r] = last;
}

void ColumnWords(ColumnRows rows, const double* spectrum, int numBins, int panelSize, double gain, bool colour) {
    if (panelSize > numBins) {
        TooBigWords(rows, spectrum, numBins, panelSize, gain, colour);
    } else if (panelSize == numBins) {
        JustRightWords(rows, spectrum, numBins, gain, colour);
    } else {
        TooSmallWords(rows, spectrum, numBins, panelSize, gain, colour);
    }
}

// Writes the red, green and blue bytes of rows words upward from pixel, which
// moves up one row per row written. The alpha bytes stay as they are.
void WriteWords(UInt8*& pixel, int rowBytes, const UInt32* words, int rows) {
    UInt8* p = pixel;
    for (int r = 0; r < rows; ++r, p -= rowBytes) {
        UInt8 bytes[4];
        std::memcpy(bytes, &words[r], 4);
        p[0] = bytes[1];
        p[1] = bytes[2];
        p[2] = bytes[3];
    }
    pixel = p;
}

// A whole-image redraw computes this many neighbouring columns of one panel
// into a tile of image rows, then copies the tile's rows into the image:
// column by column, every pixel would land on another row of the image and
// miss the cache. 64 columns of the tallest panel (128 KB) stay within a
// core's second-level cache; the image rows get 256 bytes at a time.
constexpr int kBlockColumns = 64;

// Copies the first count columns of the tile (panelSize rows of kBlockColumns
// words, the top row first) to the image with its top left at (left, top),
// inside the port's bounds and clip as a copy into it would be.
void WriteTile(GrafPort& port, const UInt32* tile, int panelSize, int top, int left, int count) {
    const int x0 = std::max({left, 0, int(port.clip.left)});
    const int x1 = std::min({left + count, port.width, int(port.clip.right)});
    const int y0 = std::max({top, 0, int(port.clip.top)});
    const int y1 = std::min({top + panelSize, port.height, int(port.clip.bottom)});
    if (x1 <= x0) return;
    for (int y = y0; y < y1; ++y) {
        const UInt32* row = tile + std::size_t(y - top) * kBlockColumns + (x0 - left);
        std::memcpy(port.PixelAt(x0, y), row, std::size_t(x1 - x0) * 4);
    }
}

}  // namespace

SpectrumPlotter::SpectrumPlotter() : fftInterface(new FFTInterface()) {}

SpectrumPlotter::~SpectrumPlotter() {
    delete gww;
    delete fftInterface;
}

void SpectrumPlotter::CreateOrResizeGWorld(int panelSize) {
    const Rect wanted = MakeRect(0, 0, panelSize, 1);
    if (!gww) {
        gww = new GWorldWrapper(32, wanted, -1);
    } else {
        gww->UpdateGWorldFromRect(wanted);
    }
}

void SpectrumPlotter::PlotColorPixel(UInt8* pixel, double v) {
    UInt8 bytes[4];
    const UInt32 word = ColourWord(v);
    std::memcpy(bytes, &word, 4);
    pixel[0] = bytes[1];
    pixel[1] = bytes[2];
    pixel[2] = bytes[3];
}

// Each filler reads the gain and the colour setting itself, once, so that it
// never draws with those of an earlier column. The column is made in words
// first, then written, so the bytes written cannot alias the spectrum read.
void SpectrumPlotter::RedrawOneTransformPanelJustRight(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                       int numBins, int) {
    JustRightWords({ColumnBuffer(numBins), 1}, spectrum, numBins, soundAnalyzer->GetSpectrumGain(),
                   soundAnalyzer->GetColorSpectrum());
    WriteWords(pixel, rowBytes, columnWords.data(), numBins);
}

void SpectrumPlotter::RedrawOneTransformPanelTooSmall(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                      int numBins, int panelSize) {
    TooSmallWords({ColumnBuffer(panelSize), 1}, spectrum, numBins, panelSize, soundAnalyzer->GetSpectrumGain(),
                  soundAnalyzer->GetColorSpectrum());
    WriteWords(pixel, rowBytes, columnWords.data(), panelSize);
}

void SpectrumPlotter::RedrawOneTransformPanelTooBig(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                    int numBins, int panelSize) {
    TooBigWords({ColumnBuffer(panelSize), 1}, spectrum, numBins, panelSize, soundAnalyzer->GetSpectrumGain(),
                soundAnalyzer->GetColorSpectrum());
    WriteWords(pixel, rowBytes, columnWords.data(), panelSize);
}

UInt32* SpectrumPlotter::ColumnBuffer(int rows) {
    if (columnWords.size() < std::size_t(rows)) columnWords.resize(std::size_t(rows));
    return columnWords.data();
}

void SpectrumPlotter::RedrawOneTransform(const int16_t* samples, int transformSize, int bandwidth, int panelTop,
                                         int x, int panelSize) {
    CreateOrResizeGWorld(panelSize);
    TL_ASSERT(gww);
    fftInterface->SetNumSamplesPerPlot(transformSize);
    gww->StartUsingGWorld();
    auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(gww->GetSrcPixMap()));
    const int rowBytes = gww->GetSrcRowBytes();
    fftInterface->TransformSamples(samples, bandwidth);
    const double* spectrum = fftInterface->GetSpectrum();
    UInt8* pixel = base + (panelSize - 1) * rowBytes + 1;
    const int numBins = transformSize / 2;
    if (panelSize > numBins) {
        RedrawOneTransformPanelTooBig(pixel, rowBytes, spectrum, numBins, panelSize);
    } else if (panelSize == numBins) {
        RedrawOneTransformPanelJustRight(pixel, rowBytes, spectrum, numBins, panelSize);
    } else {
        RedrawOneTransformPanelTooSmall(pixel, rowBytes, spectrum, numBins, panelSize);
    }
    gww->FinishUsingGWorld();
    Rect dst = gww->GetDim();
    OffsetRect(&dst, SInt16(x), SInt16(panelTop));
    gww->CopyWorldBits(dst);
}

int SpectrumPlotter::ThreadsFor(int blocks) const {
    const int cores = drawingThreads > 0 ? drawingThreads : int(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, std::min(cores, blocks));
}

// The places are cut into blocks that never cross a panel's end; the threads
// take the next block left until none is. Blocks write disjoint pixels, and
// the analyzer's settings and the buffer are only read meanwhile. Each thread
// transforms with its own arrays; the transform plans are made here, on this
// thread, before any other thread starts.
void SpectrumPlotter::DrawPlaces(GrafPort& port, int width, long windowPos, int count) {
    if (count <= 0) return;
    const int panelSize = soundAnalyzer->GetPanelSize();
    const int transformSize = soundAnalyzer->GetTransformSize();
    const int bandwidth = soundAnalyzer->GetBandwidth();
    const long hop = long(transformSize) * bandwidth / soundAnalyzer->GetTransformOverlapScaler();
    const double gain = soundAnalyzer->GetSpectrumGain();
    const bool colour = soundAnalyzer->GetColorSpectrum();
    const int16_t* start = ramSoundBuffer->GetStart() + windowPos;
    const int blocksPerPanel = (width + kBlockColumns - 1) / kBlockColumns;
    const int blocks = ((count + width - 1) / width) * blocksPerPanel;
    std::vector<std::unique_ptr<FFTInterface>> transforms(std::size_t(ThreadsFor(blocks)));
    for (auto& fft : transforms) {
        fft = std::make_unique<FFTInterface>();
        fft->SetNumSamplesPerPlot(transformSize);
    }
    std::atomic<int> nextBlock{0};
    auto drawBlocks = [&](FFTInterface& fft) {
        std::vector<UInt32> tile(std::size_t(kBlockColumns) * std::size_t(panelSize));
        for (int block = nextBlock++; block < blocks; block = nextBlock++) {
            const int panel = block / blocksPerPanel, left = (block % blocksPerPanel) * kBlockColumns;
            const int first = panel * width + left;
            const int columns = std::min({kBlockColumns, width - left, count - first});
            for (int c = 0; c < columns; ++c) {
                fft.TransformSamples(start + (first + c) * hop, bandwidth);
                const ColumnRows rows{tile.data() + std::size_t(panelSize - 1) * kBlockColumns + c, -kBlockColumns};
                ColumnWords(rows, fft.GetSpectrum(), transformSize / 2, panelSize, gain, colour);
            }
            if (columns > 0) WriteTile(port, tile.data(), panelSize, panel * panelSize, left, columns);
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < transforms.size(); ++t) helpers.emplace_back(drawBlocks, std::ref(*transforms[t]));
    } catch (const std::system_error&) {
        // Fewer threads only take longer: this one draws every block left.
    }
    drawBlocks(*transforms[0]);
    for (std::thread& helper : helpers) helper.join();
    const int rows = std::min(port.height, panelSize * ((count + width - 1) / width));
    port.NoteChanged(MakeRect(0, 0, rows, std::min(port.width, width)));
}

// The transforms are drawn first, then the places after the last whole one are
// cleared as a column-by-column walk clears them.
void SpectrumPlotter::RedrawWholeImage(Rect bounds, long windowPos) {
    const int width = bounds.right, height = bounds.bottom;
    const int panelSize = soundAnalyzer->GetPanelSize();
    const int places = width * (height / panelSize);
    const long span = long(soundAnalyzer->GetTransformSize()) * soundAnalyzer->GetBandwidth();
    const long hop = span / soundAnalyzer->GetTransformOverlapScaler();
    const long room = long(ramSoundBuffer->GetBufferNumRecordedShorts()) - span - windowPos;
    const int drawn = room < 0 ? 0 : int(std::min<long>(places, room / hop + 1));
    GrafPtr port;
    GetPort(&port);
    DrawPlaces(*port, width, windowPos, drawn);
    for (int i = drawn; i < places; ++i) {
        ForeColor(whiteColor);
        MoveTo(SInt16(i % width), SInt16(panelSize * (i / width)));
        Line(0, SInt16(panelSize));
    }
    ForeColor(blackColor);
}
