// The readout of what lies under the pointer in the main window: the time of
// the column's first sample and, in the spectrogram, the frequency of the
// row's bin with its nearest note (from the view's A4 while the view names
// notes) and the bin's power; in the waveform view
// the column's peak. It is written to the data window's readout line, which is
// blank wherever the pointer shows no recorded data.
#pragma once

#include "Toolbox.h"

#include <cstdint>
#include <memory>
#include <string>

class DataWindow;
class FFTInterface;
class MainWindow;
class PageGeometry;
class RamSoundBuffer;
class SoundAnalyzer;

class CursorReadout {
public:
    // The level that reads 0 dB: a sine of this amplitude centred on a bin,
    // or a sample of this value in the waveform view.
    static constexpr double sFullScale = 32767.0;

    CursorReadout();
    ~CursorReadout();
    CursorReadout(const CursorReadout&) = delete;
    CursorReadout& operator=(const CursorReadout&) = delete;

    void SetMainWindow(MainWindow* w) { mainWindow = w; }
    void SetSoundAnalyzer(SoundAnalyzer* a) { soundAnalyzer = a; }
    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }
    void SetDataWindow(DataWindow* d) { dataWindow = d; }

    // The pointer is at where (global pixels) over window, or over none of
    // the application's windows when window is null.
    void PointerMoved(WindowRef window, Point where);
    // Reads again at the pointer's last place: what the main window shows
    // there may have changed.
    void Refresh();
    // The readout at a point of the main window (window-local pixels); empty
    // outside the panels and over a place without recorded data.
    std::string ReadoutAt(Point local);

private:
    std::string SpectrumReadout(const PageGeometry& page, int64_t first, int row);
    std::string WaveFormReadout(int64_t first) const;

    MainWindow* mainWindow = nullptr;
    SoundAnalyzer* soundAnalyzer = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    DataWindow* dataWindow = nullptr;
    std::unique_ptr<FFTInterface> fftInterface;
    WindowRef pointerWindow = nullptr;
    Point pointer{};
    std::string shown;  // the line the data window shows
};
