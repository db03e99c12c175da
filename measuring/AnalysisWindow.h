// A window that shows one measurement of the section: a row of its own
// controls, status lines (what is measured, with which settings, or why it
// is refused), the level plot, a table of measurements beside it, and a
// readout of the point under the pointer. It only shows what it is given and
// tells its listener which control was hit; it stays open until closed.
#pragma once

#include "MeasurePlot.h"
#include "Toolbox.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

struct AnalysisContent {
    QString title;
    std::vector<QString> status;  // lines above the plot
    PlotContent plot;             // empty: no plot, as for a refused section
    std::vector<QString> table;   // "name<TAB>value" lines
};

class AnalysisWindow {
public:
    static constexpr int sControlsHeight = 34;
    static constexpr int sLineHeight = 15;
    static constexpr int sTableWidth = 300;
    static constexpr int sReadoutHeight = 20;

    // uiName: the window's entry in the interface file "main".
    explicit AnalysisWindow(const char* uiName);
    ~AnalysisWindow();
    AnalysisWindow(const AnalysisWindow&) = delete;
    AnalysisWindow& operator=(const AnalysisWindow&) = delete;

    WindowRef GetWindow() const { return window; }
    bool IsShown() const { return IsWindowVisible(window); }
    // Shows the window in front.
    void Show();
    void SetContent(AnalysisContent content);
    const AnalysisContent& GetContent() const { return content; }
    // Called with the ID of a control hit in the window.
    void SetControlListener(std::function<void(SInt32)> listener) { controlListener = std::move(listener); }
    // Makes the readout text of a plot value: x (Hz or s) and its level (dB).
    void SetReadoutMaker(std::function<QString(double, double)> maker) { readoutMaker = std::move(maker); }
    // The pointer is at where (global pixels) over pointerWindow.
    void PointerMoved(WindowRef pointerWindow, Point where);
    QString GetReadout() const { return readout; }
    // Every line of text the window shows, in order: status, table, readout.
    std::vector<QString> Lines() const;
    // Where the plot is drawn, in window-local pixels.
    Rect PlotArea() const;

    static OSStatus WindowHandler(EventHandlerCallRef call, EventRef event, void* userData);

private:
    void Redraw();
    // overDrawn: the plot last drawn is still on screen, so an unchanged
    // frame around it need not be drawn again.
    void DrawPlotAndTable(bool overDrawn);
    void DrawStatus(Rect bounds);
    void DrawTable(Rect area);
    void RedrawChangedLines(Rect area);
    void DrawReadout();

    WindowRef window = nullptr;
    AnalysisContent content;
    PlotContent drawnPlot;              // what the plot area shows
    std::vector<QString> drawnTable;    // and the table beside it
    QString readout;
    std::function<void(SInt32)> controlListener;
    std::function<QString(double, double)> readoutMaker;
};
