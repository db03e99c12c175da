// The play cursor: a thin line down the column of the main window whose sound
// is being heard, one panel high, in the spectrogram and in the waveform view
// alike. It keeps the pixels it covers and puts them back when it moves or is
// hidden, so the picture is left as it was.
#pragma once

#include "Toolbox.h"

#include <cstdint>

class GWorldWrapper;
class MainWindow;

class PlayCursor {
public:
    PlayCursor();
    ~PlayCursor();
    PlayCursor(const PlayCursor&) = delete;
    PlayCursor& operator=(const PlayCursor&) = delete;

    void SetMainWindow(MainWindow* w) { mainWindow = w; }

    // Moves the line to the column that shows sample (samples from the
    // buffer's start); hides it when no column of the window shows it.
    void ShowAtSample(int64_t sample);
    void Hide();
    bool IsShown() const { return line.bottom > line.top; }
    Rect GetLineRect() const { return line; }  // window-local pixels; empty when hidden

private:
    Rect ColumnOfSample(int64_t sample);
    void Show(Rect column);
    void RestoreRows(int first, int last);

    MainWindow* mainWindow = nullptr;
    GWorldWrapper* under = nullptr;  // the pixels the line covers, one column
    Rect line = MakeRect(0, 0, 0, 0);
    UInt8 drawn[4] = {};  // a pixel of the line as the window holds it
};
