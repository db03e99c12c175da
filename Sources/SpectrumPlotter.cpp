#include "SpectrumPlotter.h"

#include "FFTInterface.h"
#include "GWorldWrapper.h"
#include "PlaceWalk.h"

#include <algorithm>

namespace {

double Clamp(double v) { return std::clamp(v, 0.0, 255.0); }

void WriteGrey(UInt8* pixel, int grey) {
    pixel[0] = pixel[1] = pixel[2] = UInt8(grey);
}

// Callers pass values already multiplied by the gain.
void WriteValue(UInt8*& pixel, int rowBytes, double value, bool colour) {
    const double v = Clamp(value);
    if (colour) {
        SpectrumPlotter::PlotColorPixel(pixel, v);
    } else {
        WriteGrey(pixel, int(255.0 - v));
    }
    pixel -= rowBytes;
}

void WriteBlack(UInt8*& pixel, int rowBytes) {
    WriteGrey(pixel, 0);
    pixel -= rowBytes;
}

// The rows of one element, from its clamped value c toward the next one's, d,
// without reaching it.
// rows is a power of two, so multiplying by its reciprocal gives exactly the
// quotient, without a division per pixel.
void WriteInterpolated(UInt8*& pixel, int rowBytes, double c, double d, int rows, bool colour) {
    const double perRow = 1.0 / rows;
    if (colour) {
        for (int j = 0; j < rows; ++j, pixel -= rowBytes) {
            SpectrumPlotter::PlotColorPixel(pixel, j * (d - c) * perRow + c);
        }
    } else {
        const double gc = 255.0 - c, gd = 255.0 - d;
        for (int j = 0; j < rows; ++j, pixel -= rowBytes) WriteGrey(pixel, int(j * (gd - gc) * perRow + gc));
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
    pixel[0] = (v > 16 && v <= 32) ? 0 : 255;
    pixel[1] = (v > 16 && v <= 254) ? 0 : 255;
    pixel[2] = v > 32 ? 0 : 255;
}

// Each filler reads the gain and the colour setting itself, once, so that it
// never draws with those of an earlier column. The fillers move a local copy of
// the pixel pointer: the bytes they write could alias the caller's.
void SpectrumPlotter::RedrawOneTransformPanelJustRight(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                       int numBins, int) {
    const double gain = soundAnalyzer->GetSpectrumGain();
    const bool colour = soundAnalyzer->GetColorSpectrum();
    UInt8* p = pixel;
    WriteBlack(p, rowBytes);
    for (int r = 1; r < numBins; ++r) WriteValue(p, rowBytes, spectrum[r] * gain, colour);
    pixel = p;
}

void SpectrumPlotter::RedrawOneTransformPanelTooSmall(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                      int numBins, int panelSize) {
    const double gain = soundAnalyzer->GetSpectrumGain();
    const bool colour = soundAnalyzer->GetColorSpectrum();
    const int group = numBins / panelSize;
    UInt8* p = pixel;
    WriteBlack(p, rowBytes);
    for (int r = 1; r < panelSize; ++r) {
        double sum = 0.0;
        for (int k = r * group; k < r * group + group; ++k) sum += spectrum[k] * gain;
        WriteValue(p, rowBytes, sum / group, colour);
    }
    pixel = p;
}

// Each element fills R rows, moving linearly toward the next element's value.
void SpectrumPlotter::RedrawOneTransformPanelTooBig(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                    int numBins, int panelSize) {
    const double gain = soundAnalyzer->GetSpectrumGain();
    const bool colour = soundAnalyzer->GetColorSpectrum();
    const int rowsPerBin = panelSize / numBins;
    UInt8* p = pixel;
    for (int j = 0; j < rowsPerBin; ++j) WriteBlack(p, rowBytes);
    double c = Clamp(spectrum[1] * gain);
    for (int b = 1; b <= numBins - 2; ++b) {
        const double d = Clamp(spectrum[b + 1] * gain);
        WriteInterpolated(p, rowBytes, c, d, rowsPerBin, colour);
        c = d;
    }
    const double last = spectrum[numBins - 1] * gain;
    for (int row = (numBins - 1) * rowsPerBin; row < panelSize; ++row) WriteValue(p, rowBytes, last, colour);
    pixel = p;
}

void SpectrumPlotter::RedrawOneTransform(const int16_t* samples, int transformSize, int bandwidth, int panelTop,
                                         int x, int panelSize) {
    CreateOrResizeGWorld(panelSize);
    TL_ASSERT(gww);
    fftInterface->SetNumSamplesPerPlot(transformSize);
    gww->StartUsingGWorld();
    auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(gww->GetSrcPixMap()));
    const int rowBytes = gww->GetSrcRowBytes();
    fftInterface->Feed16bitSamples(samples, bandwidth);
    fftInterface->CalculateFFT();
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

void SpectrumPlotter::RedrawWholeImage(Rect bounds, long windowPos) {
    RedrawPlaces(*this, *soundAnalyzer, *ramSoundBuffer, bounds, windowPos);
}
