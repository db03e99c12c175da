// The two scale windows beside the main window: the frequencies of one
// panel's height and the width of 500 ms. They are shown and hidden together,
// and follow the main window's place, the analysis settings and the view: on
// the linear scale over the whole band, kilohertz labels as always; on any
// other scale or band, round frequencies or note names; in the decibel
// mapping, a colour bar of the map with its levels beside them.
#pragma once

#include "PageGeometry.h"
#include "Toolbox.h"
#include "ViewSettings.h"

#include <functional>

class ScaleWindows {
public:
    // Neighbouring labels keep this many pixels apart from centre to centre.
    static constexpr int sLabelSpacing = 12;
    // The colour bar's width, and its gap from the frequency axis.
    static constexpr int sBarWidth = 10;
    static constexpr int sBarGap = 6;

    // Creates both windows from the nib, hidden; page gives the main
    // window's page geometry of the moment, and view the view of the moment
    // with the colour map drawn (MapShown) as its map; the scales show both.
    ScaleWindows(IBNibRef nib, WindowRef mainWindow, std::function<PageGeometry()> page,
                 std::function<ViewSettings()> view);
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
    void DrawFrequencyScale(Point origin, const PageGeometry& page, const ViewSettings& view);
    void DrawKilohertzLabels(int panelSize, int bandwidth);
    void DrawTimeScale(Point origin, int64_t hop);

    WindowRef mainWindow;
    WindowRef freqScaleWindow = nullptr;
    WindowRef timeScaleWindow = nullptr;
    std::function<PageGeometry()> page;
    std::function<ViewSettings()> view;
    bool shown = false;
    bool redrawing = false;
};
