// The bar along the bottom of the navigation window: how full the buffer is
// (black fill) and which stretch the main window shows (red frame). A click
// moves the main window to the matching point of the recording.
#pragma once

#include "Toolbox.h"

#include <optional>

class DropoutList;
class MainWindow;
class RamSoundBuffer;
class WindowBufferPosition;

class RamSoundBufferProgressBar {
public:
    explicit RamSoundBufferProgressBar(WindowRef window);

    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }
    void SetMainWindow(MainWindow* w) { mainWindow = w; }
    void SetWindowBufferPosition(WindowBufferPosition* p) { windowBufferPosition = p; }
    void SetDropoutList(DropoutList* l) { dropoutList = l; }
    void Redraw();
    void FillBarWithBlack();
    void DrawDropoutMarks();
    void ProcessMouseDown(Point where);  // navigation-window-local pixels
    Rect GetBarRect() const { return barRect; }

private:
    WindowRef theWindow;
    Rect barRect{};
    Rect eraseRect{};
    RamSoundBuffer* ramSoundBuffer = nullptr;
    MainWindow* mainWindow = nullptr;
    WindowBufferPosition* windowBufferPosition = nullptr;
    DropoutList* dropoutList = nullptr;
    std::optional<Rect> drawnFill;  // what Redraw drew last, while nothing else drew over it
    Rect drawnMark{};
    std::size_t drawnDropouts = 0;
};
