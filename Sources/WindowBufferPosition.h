// The window position: the sample index shown at the upper left of the main
// window, and the navigation window through which the user moves it by pages,
// panels, a typed time or a click on the progress bar.
#pragma once

#include "Toolbox.h"

#include <string>

class MainWindow;
class MainWindowSelection;
class RamSoundBuffer;
class RamSoundBufferProgressBar;
class SoundAnalyzer;
class SoundSourceInterface;

class WindowBufferPosition {
public:
    enum ScrollAmount { kPageBack = 0, kPanelBack = 1, kPageForward = 2, kPanelForward = 3 };

    WindowBufferPosition();
    ~WindowBufferPosition();
    WindowBufferPosition(const WindowBufferPosition&) = delete;
    WindowBufferPosition& operator=(const WindowBufferPosition&) = delete;

    void SetSoundSourceInterface(SoundSourceInterface* s) { soundSourceInterface = s; }
    void SetSoundAnalyzer(SoundAnalyzer* a) { soundAnalyzer = a; }
    void SetMainWindowSelection(MainWindowSelection* s) { mainWindowSelection = s; }
    void SetRamSoundBuffer(RamSoundBuffer* buffer);
    void SetMainWindow(MainWindow* window);
    RamSoundBufferProgressBar* GetRamSoundBufferProgressBar() const;

    SInt32 GetWindowPositionInBuffer() const { return windowPositionInBuffer; }
    SInt32 CalcLastPossibleWindowPosition();

    // During a take a forward step that reaches the live page's start, or
    // would pass the end of what is recorded, shows the live page.
    void PageScroll(ScrollAmount amount, bool highlightButton);
    // A move the user asked for, to position (samples from the buffer's
    // start, held to the recorded length at most and 0 at least). During a
    // take it leaves the live page, unless it lands on the live page's start.
    void GoTo(int64_t position);
    void SetFromTimeIndexText();
    // Goes to position (samples from the buffer's start), held to the
    // recorded length at most and 0 at least.
    void SetWindowStartToBufferPos(int64_t position);
    void SetLastRecordedPositionToLowerRight();
    void ResetToBeginning();
    // Draws the total time, the window's start and, during a take, which
    // page is shown.
    void WriteTotalTime();
    void UpdateTimeIndexText();
    // "Live", or the time shown with "recording goes on"; empty with no take going on.
    std::string ShownPageText();
    WindowRef GetWindow() const { return theWindow; }
    EventLoopTimerRef GetUnhiliteButtonTimer() const { return unhiliteButtonTimer; }

    static OSStatus WindBuffPosWindEventHandler(EventHandlerCallRef call, EventRef event, void* userData);
    static void UnhiliteButtonEventHandler(EventLoopTimerRef theTimer, void* userData);

private:
    int64_t PanelStep();
    int64_t StepTarget(ScrollAmount amount);
    bool StepReachesLivePage(ScrollAmount amount);
    bool IsRecording() const;
    void ProcessControlHit(SInt32 id);
    long long ReadTimeField(OSType signature, SInt32 id);
    void DrawTime(SInt32 shorts);
    void ClearSelectionAndRedraw();

    WindowRef theWindow = nullptr;
    EventLoopTimerRef unhiliteButtonTimer = nullptr;
    SoundSourceInterface* soundSourceInterface = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    SoundAnalyzer* soundAnalyzer = nullptr;
    MainWindow* mainWindow = nullptr;
    MainWindowSelection* mainWindowSelection = nullptr;
    RamSoundBufferProgressBar* ramSoundBufferProgressBar = nullptr;
    SInt32 windowPositionInBuffer = 0;
    SInt32 numberOfPanels = 0;
};
