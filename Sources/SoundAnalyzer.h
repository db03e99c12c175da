// The analysis settings (transform size, overlap, gain, panel size, colour
// or grey, bandwidth) with their steps and limits, and the cutting of newly
// recorded samples into transforms for the live display.
#pragma once

#include "PageGeometry.h"
#include "ViewSettings.h"

#include <functional>

class DataWindow;
class MainWindow;
class MainWindowSelection;
class RamSoundBuffer;
class SoundSourceInterface;
class WindowBufferPosition;

class SoundAnalyzer {
public:
    static constexpr double sMaxGain = 100000.0;
    static constexpr double sMinGain = 1e-9;
    static constexpr int sMinNumSamplesPerPlot = 16;
    static constexpr int sMaxNumSamplesPerPlot = 16384;
    // Consecutive transforms start span / overlap samples apart: 2, 4, 8 or 16.
    static constexpr int sMinOverlap = 2;
    static constexpr int sMaxOverlap = 16;
    static constexpr int sDefaultOverlap = 2;
    static constexpr int sMinPanelSize = 32;
    static constexpr int sMaxPanelSize = 512;
    static constexpr int sDefaultTransformSize = 128;
    static constexpr double sDefaultGain = 1.0 / 16384.0;
    static constexpr int sDefaultPanelSize = 128;
    static constexpr int sDefaultBandwidth = 2;

    SoundAnalyzer() = default;

    void SetSoundSourceInterface(SoundSourceInterface* s) { soundSourceInterface = s; }
    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }
    void SetMainWindow(MainWindow* w) { mainWindow = w; }
    void SetWindowBufferPosition(WindowBufferPosition* p) { windowBufferPosition = p; }
    void SetMainWindowSelection(MainWindowSelection* s) { mainWindowSelection = s; }
    void SetDataWindow(DataWindow* d) { dataWindow = d; }

    int GetTransformSize() const { return transformSize; }
    double GetSpectrumGain() const { return spectrumGain; }
    int GetPanelSize() const { return panelSize; }
    bool GetColorSpectrum() const { return colorSpectrum; }
    int GetBandwidth() const { return bandwidth; }
    int GetTransformOverlapScaler() const { return overlap; }
    // The geometry of a page of the given bounds with the settings of now.
    PageGeometry GetPageGeometry(Rect page) const;
    static bool IsOverlap(int value) {
        return value >= sMinOverlap && value <= sMaxOverlap && (value & (value - 1)) == 0;
    }

    // How levels, colours, the frequency scale and the band are shown; the
    // defaults keep the classic picture. Setting it redraws nothing, but is
    // told to the view listener.
    const ViewSettings& GetView() const { return view; }
    void SetView(const ViewSettings& v);
    // The colour map drawn: the view's, with grey and four colours as the
    // colour setting says.
    ColourMap GetColourMapShown() const { return MapShown(view, colorSpectrum); }
    // Called whenever the view or the colour setting changed, however it
    // changed (a menu item, the colour toggle, a gain step in the decibel
    // mapping, the settings brought back at start); empty for none.
    void SetViewListener(std::function<void()> listener) { viewListener = std::move(listener); }
    // The top of the band the transforms cover, in Hz.
    double GetTopFrequency() const { return 22050.0 / bandwidth; }

    void IncreaseGain();
    void DecreaseGain();
    void IncreaseTransformSize();
    void DecreaseTransformSize();
    // Takes one of the overlaps allowed, as a transform size step does: the
    // selection is cleared, the data window and the window redrawn. Told to
    // the overlap listener; another value is ignored.
    void SetOverlap(int theOverlap);
    // Called whenever the overlap changed; empty for none.
    void SetOverlapListener(std::function<void()> listener) { overlapListener = std::move(listener); }
    void IncreasePanelSize();
    void DecreasePanelSize();
    // Toggles between grey and four colours. From any other map it returns
    // to those two, so the toggle always changes the picture.
    void ColorSpectrum();
    void IncreaseBandwidth();
    void DecreaseBandwidth();
    // Puts transform size, overlap, gain, panel size and bandwidth back to
    // their starting values, without the steps' side effects but the
    // overlap listener's.
    void RestoreDefaultSettings();
    // Takes settings already within their limits, without the steps' side
    // effects: for drawing with no window (a batch export).
    void SetSettings(int theTransformSize, int theOverlap, int theBandwidth, int thePanelSize, double gain,
                     bool colour);

    // Draws every transform whose samples are all recorded, from the next one
    // not yet drawn, one hop apart.
    void ProcessNewData();
    // A new recording starts its transforms at sample 0.
    void ResetNextTransformIndex() { nextTransformIndex = 0; }
    // The live placement goes on from sample index (after a redraw of the live page).
    void SetNextTransformIndex(int index) { nextTransformIndex = index; }
    int GetNextTransformIndex() const { return nextTransformIndex; }

private:
    void StepFloor(double step);

    int transformSize = sDefaultTransformSize;
    int overlap = sDefaultOverlap;
    double spectrumGain = sDefaultGain;
    int panelSize = sDefaultPanelSize;
    bool colorSpectrum = false;
    int bandwidth = sDefaultBandwidth;
    ViewSettings view;
    SoundSourceInterface* soundSourceInterface = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    MainWindow* mainWindow = nullptr;
    WindowBufferPosition* windowBufferPosition = nullptr;
    MainWindowSelection* mainWindowSelection = nullptr;
    DataWindow* dataWindow = nullptr;
    std::function<void()> overlapListener;
    std::function<void()> viewListener;
    int nextTransformIndex = 0;  // sample index of the next transform to draw live
};
