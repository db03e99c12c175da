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

// Callers pass values already multiplied by the gain.
void SpectrumPlotter::WriteValue(UInt8*& pixel, int rowBytes, double value) const {
    const double v = Clamp(value);
    if (color) {
        PlotColorPixel(pixel, v);
    } else {
        WriteGrey(pixel, int(255.0 - v));
    }
    pixel -= rowBytes;
}

void SpectrumPlotter::WriteBlack(UInt8*& pixel, int rowBytes) const {
    WriteGrey(pixel, 0);
    pixel -= rowBytes;
}

// Each filler reads the settings itself, so it never draws with those of an
// earlier column.
void SpectrumPlotter::ReadColumnSettings() {
    gain = soundAnalyzer->GetSpectrumGain();
    color = soundAnalyzer->GetColorSpectrum();
}

void SpectrumPlotter::RedrawOneTransformPanelJustRight(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                       int numBins, int) {
    ReadColumnSettings();
    WriteBlack(pixel, rowBytes);
    for (int r = 1; r < numBins; ++r) WriteValue(pixel, rowBytes, spectrum[r] * gain);
}

void SpectrumPlotter::RedrawOneTransformPanelTooSmall(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                      int numBins, int panelSize) {
    ReadColumnSettings();
    const int group = numBins / panelSize;
    WriteBlack(pixel, rowBytes);
    for (int r = 1; r < panelSize; ++r) {
        double sum = 0.0;
        for (int k = r * group; k < r * group + group; ++k) sum += spectrum[k] * gain;
        WriteValue(pixel, rowBytes, sum / group);
    }
}

// Each element fills R rows, moving linearly toward the next element's value.
void SpectrumPlotter::RedrawOneTransformPanelTooBig(UInt8*& pixel, int rowBytes, const double* spectrum,
                                                    int numBins, int panelSize) {
    ReadColumnSettings();
    const int rowsPerBin = panelSize / numBins;
    for (int j = 0; j < rowsPerBin; ++j) WriteBlack(pixel, rowBytes);
    for (int b = 1; b <= numBins - 2; ++b) {
        const double c = Clamp(spectrum[b] * gain);
        const double d = Clamp(spectrum[b + 1] * gain);
        for (int j = 0; j < rowsPerBin; ++j) {
            if (color) {
                PlotColorPixel(pixel, j * (d - c) / rowsPerBin + c);
            } else {
                const double gc = 255.0 - c, gd = 255.0 - d;
                WriteGrey(pixel, int(j * (gd - gc) / rowsPerBin + gc));
            }
            pixel -= rowBytes;
        }
    }
    const double last = spectrum[numBins - 1] * gain;
    for (int row = (numBins - 1) * rowsPerBin; row < panelSize; ++row) WriteValue(pixel, rowBytes, last);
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
