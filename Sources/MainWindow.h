// The main window: a stack of horizontal panels showing the spectrogram (or
// the waveform) of the recording, drawn into an offscreen image and copied to
// the window. It places each new transform while recording, pages when the
// window is full, redraws itself whole from the buffer, and owns the scale
// windows, the selection and the navigation object.
#pragma once

#include "Toolbox.h"

class CursorReadout;
class DataWindow;
class DropoutList;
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
    void SetDropoutList(DropoutList* l) { dropoutList = l; }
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

    SInt32 GetTransformWindowIndex() const { return transformWindowIndex; }
    // Starts a take's first live page: the window is erased and shows it.
    void EraseWholeWindow();
    void RedrawWholeWindow();
    // Redraws the page shown after a change of what it is drawn with. During
    // a take the live placement first moves to the new hop grid, so that it
    // goes on from the columns the redraw leaves.
    void RedrawShownPage();
    void ResizeGWorlds();
    // Places the transform starting at sample bufferIndex at the next place;
    // with wrapWhenFull a full window starts a new page there.
    void RedrawOneTransform(SInt32 bufferIndex, bool wrapWhenFull);
    // A dropout found at the sample position while recording: its column,
    // once placed on the page shown, gets its red tick at once.
    void MarkDropout(int64_t position);

    void RedrawScales();
    void EraseScales();
    void ToggleScales();
    bool GetScalesShown() const { return scalesShown; }
    void SwitchBetweenWaveFormAndSpectrum();
    SInt32 GetPlotType() const { return plotType; }
    // During a take the user may look at another page than the live one; the
    // live placement goes on unseen and its page is shown again on request.
    bool GetShowsLivePage() const;
    // Called before a move the user asked for during a take.
    void LeaveLivePage();
    // Shows the live page whole, with every column that arrived meanwhile.
    void ReturnToLivePage();
    // Samples from the buffer's start of the live page's first place.
    SInt32 GetLivePagePosition() const;

    // Moves the window start to the clicked point.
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
    bool IsRecording() const;
    void SetLivePagePosition(SInt32 position);
    void ResumeLivePlacement();
    void DrawFrequencyScale(Point origin, int panelSize, int bandwidth);
    void DrawTimeScale(Point origin, int transformSize, int bandwidth);
    Point PlaceTop(SInt32 place) const;  // the top pixel of the place's column
    SInt32 HopInBufferShorts();
    void DrawDropoutTick(SInt32 place);  // into the image, which must be in use
    void DrawDropoutTicks();

    WindowRef theWindow = nullptr;
    WindowRef freqScaleWindow = nullptr;
    WindowRef timeScaleWindow = nullptr;
    SInt32 plotType = kSpectrum;
    bool scalesShown = false;
    bool redrawingScales = false;
    SInt32 transformWindowIndex = 0;
    // True while a take goes on and the window shows another page than the
    // live one, whose start is then livePagePosition; on the live page the
    // window position is the live page's start.
    bool browsingTake = false;
    SInt32 livePagePosition = 0;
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
    DropoutList* dropoutList = nullptr;
    CursorReadout* cursorReadout = nullptr;
    WindowBufferPosition* windowBufferPosition = nullptr;
    WaveFormPlotter* waveFormPlotter = nullptr;
    SpectrumPlotter* spectrumPlotter = nullptr;
    MainWindowSelection* mainWindowSelection = nullptr;
};
