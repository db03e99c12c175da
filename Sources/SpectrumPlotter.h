// Draws the spectrogram: one transform becomes one column of grey or colour
// pixels, one panel high, frequency rising from the bottom of the panel. A
// live column is written into a one-pixel-wide image and copied into the
// current port, which the main window has made its main image. A whole image
// is drawn in blocks of columns on every core, each block written into the
// port row by row; its pixels are those the columns drawn one by one give.
#pragma once

#include "ColumnPainter.h"
#include "Toolbox.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class FFTInterface;
class GWorldWrapper;
class RamSoundBuffer;
class SoundAnalyzer;

class SpectrumPlotter {
public:
    SpectrumPlotter();
    ~SpectrumPlotter();
    SpectrumPlotter(const SpectrumPlotter&) = delete;
    SpectrumPlotter& operator=(const SpectrumPlotter&) = delete;

    void SetSoundAnalyzer(SoundAnalyzer* a) { soundAnalyzer = a; }
    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }

    // samples: the transform's first sample in the buffer; panelTop and x:
    // where the column goes in the current port.
    void RedrawOneTransform(const int16_t* samples, int transformSize, int bandwidth, int panelTop, int x,
                            int panelSize);
    // Fills every place of an image of bounds, in the current port, from
    // sample windowPos on. Returns when every thread it used has finished.
    void RedrawWholeImage(Rect bounds, long windowPos);
    // The threads a whole-image redraw uses; 0, the default, uses every core.
    void SetDrawingThreads(int count) { drawingThreads = count; }
    void CreateOrResizeGWorld(int panelSize);

    // The column fillers write rows upward from pixel (the red byte of the
    // bottom pixel), moving pixel up one row per row written, with the gain
    // and colour setting the analyzer holds when they are called.
    void RedrawOneTransformPanelTooSmall(UInt8*& pixel, int rowBytes, const double* spectrum, int numBins,
                                         int panelSize);
    void RedrawOneTransformPanelJustRight(UInt8*& pixel, int rowBytes, const double* spectrum, int numBins,
                                          int panelSize);
    void RedrawOneTransformPanelTooBig(UInt8*& pixel, int rowBytes, const double* spectrum, int numBins,
                                       int panelSize);
    // One pixel of the four-colour scale for a value already clamped to 0..255.
    static void PlotColorPixel(UInt8* pixel, double value);
    GWorldWrapper* GetColumnImage() const { return gww; }

private:
    // The painter for the analyzer's settings of now, made again when they
    // changed; nullptr where the classic rules draw (the gain mapping in grey
    // or four colours on a linear scale over the whole band).
    const ColumnPainter* PainterForNow();
    UInt32* ColumnBuffer(int rows);  // room for the words of a column of rows pixels
    // Draws the first count places of the image into port.
    void DrawPlaces(GrafPort& port, int width, long windowPos, int count);
    int ThreadsFor(int blocks) const;

    SoundAnalyzer* soundAnalyzer = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    FFTInterface* fftInterface = nullptr;
    GWorldWrapper* gww = nullptr;
    std::vector<UInt32> columnWords;
    std::vector<double> columnAverages;
    int drawingThreads = 0;
    std::unique_ptr<ColumnPainter> painter;
    std::optional<std::pair<ColumnPainter::Setup, bool>> painterMadeFor;  // the setup and the colour setting
    std::array<UInt32, 256> mapWords{};
    std::vector<double> columnLevels;
};
