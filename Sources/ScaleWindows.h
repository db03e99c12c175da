// The two scale windows beside the main window: kilohertz labels for one
// panel's height and the width of 500 ms. They are shown and hidden together,
// and follow the main window's place and the analysis settings.
#pragma once

#include "PageGeometry.h"
#include "Toolbox.h"

#include <functional>

class ScaleWindows {
public:
    // Creates both windows from the nib, hidden; page gives the main
    // window's page geometry of the moment, which the scales show.
    ScaleWindows(IBNibRef nib, WindowRef mainWindow, std::function<PageGeometry()> page);
    ~ScaleWindows();
    ScaleWindows(const ScaleWindows&) = delete;
    ScaleWindows& operator=(const ScaleWindows&) = delete;

    void Redraw();
    void Erase();
    void Toggle();
    bool GetShown() const { return shown; }
    WindowRef GetFreqScaleWindow() const { return freqScaleWindow; }
    WindowRef GetTimeScaleWindow() const { return timeScaleWindow; }

    static OSStatus ScalesWindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData);

private:
    void DrawFrequencyScale(Point origin, int panelSize, int bandwidth);
    void DrawTimeScale(Point origin, int64_t hop);

    WindowRef mainWindow;
    WindowRef freqScaleWindow = nullptr;
    WindowRef timeScaleWindow = nullptr;
    std::function<PageGeometry()> page;
    bool shown = false;
    bool redrawing = false;
};
