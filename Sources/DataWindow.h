// The data window: elapsed recording time, save rate, transform size,
// bandwidth, overlap with the hop it gives, the frequency and time
// resolutions, why the last take ended when the input ended it, the readout
// under the pointer, and how the view shows levels, colours and frequencies.
#pragma once

#include "Toolbox.h"

#include <optional>
#include <string>

class MainWindow;
class RamSoundBuffer;
class SoundAnalyzer;
class SoundSourceInterface;

class DataWindow {
public:
    explicit DataWindow(MainWindow* mainWindow);
    ~DataWindow();
    DataWindow(const DataWindow&) = delete;
    DataWindow& operator=(const DataWindow&) = delete;

    void SetSoundSourceInterface(SoundSourceInterface* s) { soundSourceInterface = s; }
    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }
    void SetSoundAnalyzer(SoundAnalyzer* a) { soundAnalyzer = a; }

    void WriteElapsedTime();
    // A take's length (samples), where a recording's elapsed time goes.
    void WriteTakeLength(int numShorts);
    void WriteSaveRate();
    void WriteTransformSize();
    void WriteBandwidth();
    // The overlap, and the hop that it, the transform size and the bandwidth give.
    void WriteOverlap();
    void WriteResolution();
    // The view's lines: the levels (with the decibels' floor and range), the
    // colour map drawn, the frequency scale, and the band shown.
    void WriteView();
    // The line below the resolutions; an empty status clears it.
    void WriteInputStatus(const std::string& status);
    // How many dropouts the take has, beside the elapsed time; none shows
    // nothing.
    void WriteDropoutCount(int count);
    // The readout of what lies under the pointer in the main window, on a
    // line of its own across the whole width; an empty text clears it.
    void WriteCursorReadout(const std::string& text);
    WindowRef GetWindow() const { return theWindow; }

    static OSStatus DataWindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData);

private:
    // Saves the current port, sets the text size and face, erases the band of
    // one line (or block of lines) and clips drawing to it; the destructor
    // lifts the clip and restores the plain face and the port.
    class Band;

    void DrawElapsedSeconds(SInt32 seconds);

    WindowRef theWindow = nullptr;
    SoundSourceInterface* soundSourceInterface = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    SoundAnalyzer* soundAnalyzer = nullptr;
    MainWindow* mainWindow;
    std::optional<SInt32> drawnElapsedSeconds;  // the figure shown
};
