// The main window: a stack of horizontal panels showing the spectrogram (or
// the waveform) of the recording, drawn into an offscreen image and copied to
// the window. It places each new transform while recording, pages when the
// window is full, redraws itself whole from the buffer, and owns the scale
// windows, the live page, the selection and the navigation object.
#pragma once

#include "PageGeometry.h"
#include "Toolbox.h"

#include <functional>

class DataWindow;
class GWorldWrapper;
class LivePage;
class MainWindowSelection;
class PageOverlay;
class RamSoundBuffer;
class RamSoundBufferProgressBar;
class ScaleWindows;
class SoundAnalyzer;
class SoundSourceInterface;
class SpectrumPlotter;
class WaveFormPlotter;
class WindowBufferPosition;

class MainWindow {
public:
    static constexpr SInt32 kWaveForm = 0;
    static constexpr SInt32 kSpectrum = 1;

    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void SetRamSoundBuffer(RamSoundBuffer* buffer);
    void SetSoundAnalyzer(SoundAnalyzer* analyzer);
    void SetSoundSourceInterface(SoundSourceInterface* s) { soundSourceInterface = s; }
    void SetDataWindow(DataWindow* d) { dataWindow = d; }
    // Drawn over every place the window draws; null for none.
    void SetOverlay(PageOverlay* o) { overlay = o; }
    // Called after every whole-window redraw; empty for none.
    void SetRedrawnListener(std::function<void()> listener) { redrawnListener = std::move(listener); }
    WindowBufferPosition* GetWindowBufferPosition() const;
    RamSoundBufferProgressBar* GetRamSoundBufferProgressBar() const;
    MainWindowSelection* GetMainWindowSelection() const;
    WindowRef GetMainWindow() const { return theWindow; }

    // The page's geometry, from the window and the settings of now.
    PageGeometry GetPageGeometry() const;
    SInt32 GetNumberOfPanels() const { return GetPageGeometry().Panels(); }
    SInt32 CalculateNumSamplesPerTransform() const { return SInt32(GetPageGeometry().Span()); }
    // Samples the whole window spans: a 64-bit count, since a window of up to
    // 32767 pixels each way at the longest transforms spans more than 2^31.
    int64_t CalculateWindowRangeInBufferShorts() const { return GetPageGeometry().PageSamples(); }
    SInt32 CalculatePanelRangeInBufferShorts() const { return SInt32(GetPageGeometry().PanelSamples()); }
    // Consecutive transforms start span / this samples apart.
    SInt32 GetTransformOverlapScaler() const { return GetPageGeometry().GetOverlap(); }

    SInt32 GetTransformWindowIndex() const;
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
    // What the overlay shows changed at the sample position while recording:
    // the place holding it, once placed on the live page shown, is drawn over
    // again at once.
    void RedrawOverlayAt(int64_t position);

    void RedrawScales();
    void EraseScales();
    void ToggleScales();
    bool GetScalesShown() const;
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
    WindowRef GetFreqScaleWindow() const;
    WindowRef GetTimeScaleWindow() const;

    static OSStatus MainWindowCloseHandler(EventHandlerCallRef call, EventRef event, void* userData);
    static OSStatus MainWindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData);

private:
    Rect WindowBounds() const;
    void ResumeLivePlacement();
    void DrawPlace(SInt32 place, SInt32 bufferIndex);
    void BoundsChanged(EventRef event);
    void ContentClicked(EventRef event);

    WindowRef theWindow = nullptr;
    SInt32 plotType = kSpectrum;
    GWorldWrapper* gww = nullptr;
    GWorldWrapper* inverseGww = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    SoundAnalyzer* soundAnalyzer = nullptr;
    SoundSourceInterface* soundSourceInterface = nullptr;
    DataWindow* dataWindow = nullptr;
    PageOverlay* overlay = nullptr;
    std::function<void()> redrawnListener;
    ScaleWindows* scaleWindows = nullptr;
    LivePage* livePage = nullptr;
    WindowBufferPosition* windowBufferPosition = nullptr;
    WaveFormPlotter* waveFormPlotter = nullptr;
    SpectrumPlotter* spectrumPlotter = nullptr;
    MainWindowSelection* mainWindowSelection = nullptr;
};
