#include "SpectrumPlotter.h"

#include "AntiAliasFilter.h"
#include "FFTInterface.h"
#include "GWorldWrapper.h"
#include "PlaceWalk.h"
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

// The four-colour scale for a value already clamped to 0..255, in arithmetic
// rather than branches, so that columns side by side are coloured together.
UInt32 ColourWord(double v) {
    const UInt32 low = v > 16, blueBand = low & UInt32(v <= 32), notYellow = low & UInt32(v <= 254);
    const UInt32 hot = v > 32;
    return PixelWord((blueBand - 1) & 255, (notYellow - 1) & 255, (hot - 1) & 255);
}

// The spectra of a block of columns side by side: element b of column c at
// power[b * stride + c].
struct Spectra {
    const double* power;
    std::ptrdiff_t stride;
    const double* Element(int b) const { return power + b * stride; }
};

// The pixels of a block of columns: row r, counted from the bottom of the
// panel, starts step words after row r - 1 (a negative step in an image).
struct BlockRows {
    UInt32* bottom;
    std::ptrdiff_t step;
    UInt32* Row(int r) const { return bottom + r * step; }
};

// Every pixel of a panel follows from the spectrum in one of three ways: each
// element one row, the average of several, or several rows moving linearly
// toward the next element; the bottom row is black. The rows are made one at
// a time across all columns of a block, so that the compiler does the same
// arithmetic for several neighbouring columns at once, and the words of a row
// are stored side by side.
void BlackRows(BlockRows rows, int first, int last, int columns) {
    for (int r = first; r < last; ++r) std::fill_n(rows.Row(r), columns, GreyWord(0));
}

void ValueRow(UInt32* out, const double* power, int columns, double gain, bool colour) {
    if (colour) {
        for (int c = 0; c < columns; ++c) out[c] = ColourWord(Clamp(power[c] * gain));
    } else {
        for (int c = 0; c < columns; ++c) out[c] = GreyWord(int(255.0 - Clamp(power[c] * gain)));
    }
}

void JustRightWords(BlockRows rows, Spectra spectra, int columns, int numBins, double gain, bool colour) {
    BlackRows(rows, 0, 1, columns);
    for (int r = 1; r < numBins; ++r) ValueRow(rows.Row(r), spectra.Element(r), columns, gain, colour);
}

// A panel smaller than the spectrum shows the average of each group of
// elements: out[r * outStride] for rows r = 1 .. panelSize - 1.
void Averages(double* out, std::ptrdiff_t outStride, const double* spectrum, int numBins, int panelSize,
              double gain) {
    const int group = numBins / panelSize;
    for (int r = 1; r < panelSize; ++r) {
        double sum = 0.0;
        for (int k = r * group; k < r * group + group; ++k) sum += spectrum[k] * gain;
        out[r * outStride] = sum / group;
    }
}

// averages holds the Averages of each column, already multiplied by the gain.
void TooSmallWords(BlockRows rows, Spectra averages, int columns, int panelSize, bool colour) {
    BlackRows(rows, 0, 1, columns);
    for (int r = 1; r < panelSize; ++r) ValueRow(rows.Row(r), averages.Element(r), columns, 1.0, colour);
}

// Row j of element b, from its clamped value toward the next one's without
// reaching it, is j * (next - value) * perRow + value, in the grey level for a
// grey picture. rowsPerBin is a power of two, so multiplying by its reciprocal
// gives exactly the quotient, without a division per pixel.
template <typename Word>
void InterpolatedRows(BlockRows rows, const double* values, int columns, int numBins, int rowsPerBin, Word word) {
    const double perRow = 1.0 / rowsPerBin;
    for (int b = 1; b <= numBins - 2; ++b) {
        const double* c0 = values + std::size_t(b) * std::size_t(columns);
        const double* c1 = c0 + columns;
        for (int j = 0; j < rowsPerBin; ++j) {
            const double step = j;
            UInt32* out = rows.Row(b * rowsPerBin + j);
            for (int c = 0; c < columns; ++c) out[c] = word(step * (c1[c] - c0[c]) * perRow + c0[c]);
        }
    }
}

void TooBigWords(BlockRows rows, Spectra spectra, int columns, int numBins, int panelSize, double gain,
                 bool colour) {
    const int rowsPerBin = panelSize / numBins;
    BlackRows(rows, 0, rowsPerBin, columns);
    thread_local std::vector<double> values;
    values.resize(std::size_t(numBins) * std::size_t(columns));
    for (int b = 1; b < numBins; ++b) {
        const double* power = spectra.Element(b);
        double* value = values.data() + std::size_t(b) * std::size_t(columns);
        for (int c = 0; c < columns; ++c) value[c] = colour ? Clamp(power[c] * gain) : 255.0 - Clamp(power[c] * gain);
    }
    if (colour) {
        InterpolatedRows(rows, values.data(), columns, numBins, rowsPerBin, ColourWord);
    } else {
        InterpolatedRows(rows, values.data(), columns, numBins, rowsPerBin, [](double v) { return GreyWord(int(v)); });
    }
    for (int r = (numBins - 1) * rowsPerBin; r < panelSize; ++r) {
        ValueRow(rows.Row(r), spectra.Element(numBins - 1), columns, gain, colour);
    }
}

// What a block's spectra must hold: the averages when the panel is smaller
// than the spectrum, else the spectrum itself.
void BlockWords(BlockRows rows, Spectra spectra, int columns, int numBins, int panelSize, double gain, bool colour) {
    if (panelSize > numBins) {
        TooBigWords(rows, spectra, columns, numBins, panelSize, gain, colour);
    } else if (panelSize == numBins) {
        JustRightWords(rows, spectra, columns, numBins, gain, colour);
    } else {
        TooSmallWords(rows, spectra, columns, panelSize, colour);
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

// The low-passed sound of a block of columns, hop samples apart from first:
// transforms that overlap share most of it, so each filtered sample is made
// once for the block, not once for every column it lies in. Column c's
// samples start c * hop / stride into filtered. The filter makes each sample
// from the same recorded samples wherever it is asked for, so these are the
// samples a column filtered on its own gets, to the bit. Samples before
// ramSoundBuffer's start read as silence, as FFTInterface reads them.
void FilterBlock(const AntiAliasFilter& filter, const int16_t* first, const int16_t* soundStart, int columns,
                 long hop, int transformSize, std::vector<float>& filtered, std::vector<float>& scratch) {
    const long count = long(columns - 1) * (hop / filter.Stride()) + transformSize;
    filtered.resize(std::size_t(count));
    filter.Decimate(first, soundStart, nullptr, count, filtered.data(), scratch);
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
    JustRightWords({ColumnBuffer(numBins), 1}, {spectrum, 1}, 1, numBins, soundAnalyzer->GetSpectrumGain(),
                   soundAnalyzer->GetColorSpectrum());
    WriteWords(pixel, rowBytes, columnWords.data(), numBins);
}

void SpectrumPlotter::RedrawOneTransformPanelTooSmall(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                      int numBins, int panelSize) {
    columnAverages.resize(static_cast<std::size_t>(panelSize));
    Averages(columnAverages.data(), 1, spectrum, numBins, panelSize, soundAnalyzer->GetSpectrumGain());
    TooSmallWords({ColumnBuffer(panelSize), 1}, {columnAverages.data(), 1}, 1, panelSize,
                  soundAnalyzer->GetColorSpectrum());
    WriteWords(pixel, rowBytes, columnWords.data(), panelSize);
}

void SpectrumPlotter::RedrawOneTransformPanelTooBig(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                    int numBins, int panelSize) {
    TooBigWords({ColumnBuffer(panelSize), 1}, {spectrum, 1}, 1, numBins, panelSize, soundAnalyzer->GetSpectrumGain(),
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
    if (ramSoundBuffer) fftInterface->SetSoundStart(ramSoundBuffer->GetStart());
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
    const long hop = long(soundAnalyzer->GetPageGeometry(port.Bounds()).Hop());
    const double gain = soundAnalyzer->GetSpectrumGain();
    const bool colour = soundAnalyzer->GetColorSpectrum();
    const int16_t* start = ramSoundBuffer->GetStart() + windowPos;
    const int blocksPerPanel = (width + kBlockColumns - 1) / kBlockColumns;
    const int blocks = ((count + width - 1) / width) * blocksPerPanel;
    std::vector<std::unique_ptr<FFTInterface>> transforms(std::size_t(ThreadsFor(blocks)));
    for (auto& fft : transforms) {
        fft = std::make_unique<FFTInterface>();
        fft->SetNumSamplesPerPlot(transformSize);
        fft->SetSoundStart(ramSoundBuffer->GetStart());
    }
    std::atomic<int> nextBlock{0};
    const int numBins = transformSize / 2;
    const AntiAliasFilter* filter = AntiAliasFilter::ForStride(bandwidth);
    auto drawBlocks = [&](FFTInterface& fft) {
        std::vector<UInt32> tile(std::size_t(kBlockColumns) * std::size_t(panelSize));
        const int elements = std::min(numBins, panelSize);
        std::vector<double> power(std::size_t(kBlockColumns) * std::size_t(elements));
        std::vector<float> filtered, scratch;
        const BlockRows rows{tile.data() + std::size_t(panelSize - 1) * kBlockColumns, -kBlockColumns};
        for (int block = nextBlock++; block < blocks; block = nextBlock++) {
            const int panel = block / blocksPerPanel, left = (block % blocksPerPanel) * kBlockColumns;
            const int first = panel * width + left;
            const int columns = std::min({kBlockColumns, width - left, count - first});
            if (columns <= 0) continue;
            if (filter) {
                FilterBlock(*filter, start + first * hop, ramSoundBuffer->GetStart(), columns, hop, transformSize,
                            filtered, scratch);
            }
            for (int c = 0; c < columns; ++c) {
                if (filter) {
                    fft.TransformFiltered(filtered.data() + std::size_t(c) * std::size_t(hop / bandwidth));
                } else {
                    fft.TransformSamples(start + (first + c) * hop, bandwidth);
                }
                const double* spectrum = fft.GetSpectrum();
                if (numBins > panelSize) {
                    Averages(power.data() + c, kBlockColumns, spectrum, numBins, panelSize, gain);
                } else {
                    for (int b = 0; b < numBins; ++b) power[std::size_t(b) * kBlockColumns + std::size_t(c)] = spectrum[b];
                }
            }
            BlockWords(rows, {power.data(), kBlockColumns}, columns, numBins, panelSize, gain, colour);
            WriteTile(port, tile.data(), panelSize, panel * panelSize, left, columns);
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
    const int drawn = PlacesWithWholeTransforms(*soundAnalyzer, *ramSoundBuffer, bounds, windowPos);
    GrafPtr port;
    GetPort(&port);
    DrawPlaces(*port, bounds.right, windowPos, drawn);
    ClearPlacesFrom(drawn, bounds, soundAnalyzer->GetPanelSize());
}
