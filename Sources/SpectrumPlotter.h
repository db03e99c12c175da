// Draws the spectrogram: one transform becomes one column of grey or colour
// pixels, one panel high, frequency rising from the bottom of the panel. The
// column is written into a one-pixel-wide image and copied into the current
// port, which the main window has made its main image.
#pragma once

#include "Toolbox.h"

#include <cstdint>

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
    // Fills every place of an image of bounds from sample windowPos on.
    void RedrawWholeImage(Rect bounds, long windowPos);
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
    SoundAnalyzer* soundAnalyzer = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    FFTInterface* fftInterface = nullptr;
    GWorldWrapper* gww = nullptr;
};
