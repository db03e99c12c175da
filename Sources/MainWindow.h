// The main window: a stack of horizontal panels showing the spectrogram (or
// the waveform) of the recording, drawn into an offscreen image and copied to
// the window. It places each new transform while recording, pages when the
// window is full, redraws itself whole from the buffer, and owns the scale
// windows, the selection and the navigation object.
#pragma once

#include "Toolbox.h"

class CursorReadout;
class DataWindow;
class GWorldWrapper;
class MainWindowSelection;
class RamSoundBuffer;
class RamSoundBufferProgressBar;
class SoundAnalyzer;
class SoundSourceInterface;
class SpectrumPlotter;
class WaveFormPlotter;
class WindowBufferPosition;

class MainWindow {
public:
    static constexpr SInt32 kWaveForm = 0;
    static constexpr SInt32 kSpectrum = 1;
    // Consecutive transforms start span / this samples apart.
    static constexpr SInt32 sTransformOverlapScaler = 2;

    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void SetRamSoundBuffer(RamSoundBuffer* buffer);
    void SetSoundAnalyzer(SoundAnalyzer* analyzer);
    void SetSoundSourceInterface(SoundSourceInterface* s) { soundSourceInterface = s; }
    void SetDataWindow(DataWindow* d) { dataWindow = d; }
    // Read again after every whole-window redraw.
    void SetCursorReadout(CursorReadout* r) { cursorReadout = r; }
    WindowBufferPosition* GetWindowBufferPosition() const;
    RamSoundBufferProgressBar* GetRamSoundBufferProgressBar() const;
    MainWindowSelection* GetMainWindowSelection() const;
    WindowRef GetMainWindow() const { return theWindow; }

    // Geometry, recomputed from the window and the settings at every call.
    SInt32 GetNumberOfPanels();
    SInt32 CalculateNumSamplesPerTransform();
    // Samples the whole window spans: a 64-bit count, since a window of up to
    // 32767 pixels each way at the longest transforms spans more than 2^31.
    int64_t CalculateWindowRangeInBufferShorts();
    SInt32 CalculatePanelRangeInBufferShorts();  // samples one panel spans
    SInt32 GetTransformOverlapScaler() const { return transformOverlapScaler; }

    void ZeroTransformWindowIndex() { transformWindowIndex = 0; }
    SInt32 GetTransformWindowIndex() const { return transformWindowIndex; }
    void EraseWholeWindow();
    void RedrawWholeWindow();
    void ResizeGWorlds();
    // Places the transform starting at sample bufferIndex at the next place;
    // with wrapWhenFull a full window starts a new page there.
    void RedrawOneTransform(SInt32 bufferIndex, bool wrapWhenFull);

    void RedrawScales();
    void EraseScales();
    void ToggleScales();
    bool GetScalesShown() const { return scalesShown; }
    void SwitchBetweenWaveFormAndSpectrum();
    SInt32 GetPlotType() const { return plotType; }
    // Moves the window start to the clicked point; refused with a beep while recording.
    void ProcessOptionClick(Point where);  // where: window-local pixels
    void RedrawRect(Rect r, bool inverse);  // r: window-local pixels
    GWorldWrapper* GetGWorld() const { return gww; }
    SpectrumPlotter* GetSpectrumPlotter() const { return spectrumPlotter; }
    WindowRef GetFreqScaleWindow() const { return freqScaleWindow; }
    WindowRef GetTimeScaleWindow() const { return timeScaleWindow; }

    static OSStatus MainWindowCloseHandler(EventHandlerCallRef call, EventRef event, void* userData);
    static OSStatus MainWindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData);
    static OSStatus ScalesWindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData);

private:
    Rect WindowBounds() const;
    void DrawFrequencyScale(Point origin, int panelSize, int bandwidth);
    void DrawTimeScale(Point origin, int transformSize, int bandwidth);

    WindowRef theWindow = nullptr;
    WindowRef freqScaleWindow = nullptr;
    WindowRef timeScaleWindow = nullptr;
    SInt32 plotType = kSpectrum;
    bool scalesShown = false;
    bool redrawingScales = false;
    SInt32 transformWindowIndex = 0;
    SInt32 numberOfPanels = 0;
    SInt32 numSamplesPerTransform = 0;
    SInt32 transformOverlapScaler = sTransformOverlapScaler;
    SInt32 numTransformsInWindow = 0;
    int64_t windowRangeInBufferShorts = 0;
    SInt32 panelWidth = 0;
    SInt32 panelRangeInBufferShorts = 0;
    GWorldWrapper* gww = nullptr;
    GWorldWrapper* inverseGww = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    SoundAnalyzer* soundAnalyzer = nullptr;
    SoundSourceInterface* soundSourceInterface = nullptr;
    DataWindow* dataWindow = nullptr;
    CursorReadout* cursorReadout = nullptr;
    WindowBufferPosition* windowBufferPosition = nullptr;
    WaveFormPlotter* waveFormPlotter = nullptr;
    SpectrumPlotter* spectrumPlotter = nullptr;
    MainWindowSelection* mainWindowSelection = nullptr;
};
