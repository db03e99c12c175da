#include "CursorReadout.h"

#include "DataWindow.h"
#include "FFTInterface.h"
#include "GWorldWrapper.h"
#include "MainWindow.h"
#include "MusicalNotes.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "WindowBufferPosition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* const kSeparator = "  ";

std::string Digits(int64_t n, int width) {
    std::string text = std::to_string(n);
    return std::string(std::size_t(std::max(0, width - int(text.size()))), '0') + text;
}

// mm:ss.mmm of a sample index, truncated to the millisecond.
std::string TimeText(int64_t sample) {
    const int64_t ms = sample * 1000 / RamSoundBuffer::sSampleRate;
    return Digits(ms / 60000, 2) + ":" + Digits(ms / 1000 % 60, 2) + "." + Digits(ms % 1000, 3);
}

// 0 Hz has no note. Notes are named with the view's A4 while the view
// names them, and with the standard pitch otherwise.
std::string FrequencyText(double hz, const ViewSettings& view) {
    if (hz <= 0.0) return "0 Hz";
    return std::to_string(std::lround(hz)) + " Hz " + NoteName(hz, view.noteNames ? view.a4 : kStandardA4Hz);
}

// One decimal; nothing recorded at all reads minus infinity.
std::string DecibelText(double db, const char* unit) {
    if (!std::isfinite(db)) return std::string("-inf ") + unit;
    double tenths = std::round(db * 10.0) / 10.0;
    if (tenths == 0.0) tenths = 0.0;  // no "-0.0"
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", tenths, unit);
    return text;
}

}  // namespace

CursorReadout::CursorReadout() : fftInterface(std::make_unique<FFTInterface>()) {}

CursorReadout::~CursorReadout() = default;

void CursorReadout::PointerMoved(WindowRef window, Point where) {
    pointerWindow = window;
    pointer = where;
    Refresh();
}

void CursorReadout::Refresh() {
    std::string text;
    if (pointerWindow && pointerWindow == mainWindow->GetMainWindow()) {
        Point local = pointer;
        GrafPtr saved;
        GetPort(&saved);
        SetPortWindowPort(pointerWindow);
        GlobalToLocal(&local);
        SetPort(saved);
        text = ReadoutAt(local);
    }
    if (text == shown) return;
    shown = text;
    dataWindow->WriteCursorReadout(text);
}

// The place under the point holds the transform k hops after the window
// position, as the whole-window redraw puts it there; a place whose transform
// is not recorded whole is drawn blank.
std::string CursorReadout::ReadoutAt(Point local) {
    const PageGeometry page = soundAnalyzer->GetPageGeometry(mainWindow->GetGWorld()->GetDim());
    const int64_t place = page.PlaceAt(local);
    if (place < 0) return {};
    const int64_t first = page.FirstSample(mainWindow->GetWindowBufferPosition()->GetWindowPositionInBuffer(), place);
    if (first < 0 || first + page.Reach() > ramSoundBuffer->GetBufferNumRecordedShorts()) return {};
    if (mainWindow->GetPlotType() == MainWindow::kWaveForm) return WaveFormReadout(first);
    const int rowFromBottom = page.GetPanelSize() - 1 - (local.v - page.PlaceTop(place).v);
    return SpectrumReadout(page, first, rowFromBottom);
}

// On the whole band linearly a row maps to the bin the spectrogram draws
// there: one bin per row, the lowest of the bins a row averages, or the bin
// whose rows a row interpolates. On another scale or band the readout gives
// the frequency at the row's middle and the level of the bin nearest it.
std::string CursorReadout::SpectrumReadout(const PageGeometry& page, int64_t first, int row) {
    const int transformSize = page.GetTransformSize();
    const int bandwidth = page.GetBandwidth();
    const bool binRows = page.ShowsWholeBandLinearly();
    const double rowHz = page.FrequencyAtHeight(row + 0.5);
    const int bin = binRows ? page.BinOfRow(row)
                            : int(std::clamp(std::lround(rowHz / page.BinFrequency(1)), 0L, long(page.Bins() - 1)));
    fftInterface->SetNumSamplesPerPlot(transformSize);
    fftInterface->SetSoundStart(ramSoundBuffer->GetStart());
    fftInterface->Feed16bitSamples(ramSoundBuffer->GetStart() + first, bandwidth);
    fftInterface->CalculateFFT();
    // A Hann-windowed sine of amplitude A centred on a bin has the power
    // (A N / 4)^2 there.
    const double fullScalePower = std::pow(sFullScale * transformSize / 4.0, 2.0);
    const double db = 10.0 * std::log10(fftInterface->GetSpectrum()[bin] / fullScalePower);
    const double hz = binRows ? page.BinFrequency(bin) : rowHz;
    return TimeText(first) + kSeparator + FrequencyText(hz, soundAnalyzer->GetView()) + kSeparator +
           DecibelText(db, "dB");
}

// The peak the waveform column shows: the largest positive sample of the
// thinned stretch.
std::string CursorReadout::WaveFormReadout(int64_t first) const {
    const int transformSize = soundAnalyzer->GetTransformSize();
    const int bandwidth = soundAnalyzer->GetBandwidth();
    const int16_t* samples = ramSoundBuffer->GetStart() + first;
    int16_t peak = 0;
    for (int i = 0; i < transformSize; ++i) peak = std::max(peak, samples[i * bandwidth]);
    const double db = 20.0 * std::log10(peak / sFullScale);
    return TimeText(first) + kSeparator + "peak " + DecibelText(db, "dBFS");
}
