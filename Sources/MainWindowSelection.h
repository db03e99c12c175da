// The rectangle the user drags out inside one panel of the main window, shown
// by inverting the window's pixels. It is cleared whenever the window moves in
// time or changes scale, and follows the panel height.
#pragma once

#include "Toolbox.h"

#include <cstdint>
#include <functional>

class MainWindow;
class SoundAnalyzer;

class MainWindowSelection {
public:
    explicit MainWindowSelection(WindowRef window) : theWindow(window) {}

    void SetMainWindow(MainWindow* w) { mainWindow = w; }
    void SetSoundAnalyzer(SoundAnalyzer* a) { soundAnalyzer = a; }
    void SetNoSelection() { selectionRect = MakeRect(-1, -1, -1, -1); }
    bool HasSelection() const { return selectionRect.left != -1; }
    Rect GetSelectionRect() const { return selectionRect; }
    // Shows r (window-local pixels, inside one panel) as the selection, in
    // place of the one shown, as a drag would leave it.
    void Select(Rect r);
    // The samples under the selection, within the first numRecorded ones of
    // the buffer; false without a selection or when none of them is recorded.
    bool CalculateSampleRange(int64_t numRecorded, int64_t* first, int64_t* count);
    // The samples under the selection, recorded or not: from the first
    // sample of its left column's transform to that of the column right of
    // it. False without a selection.
    bool SelectedSamples(int64_t* begin, int64_t* end) const;
    // Called when a drag of the user's ends; empty for none. The other ways a
    // selection goes redraw the whole main window, which says so itself.
    void SetDraggedListener(std::function<void()> listener) { draggedListener = std::move(listener); }
    void Redraw();
    void DoubleSelectionVertically();
    void HalveSelectionVertically();
    // Tracks the mouse until its button is released.
    void ProcessMouseDown();

private:
    WindowRef theWindow;
    Rect selectionRect = MakeRect(-1, -1, -1, -1);  // window-local pixels
    MainWindow* mainWindow = nullptr;
    SoundAnalyzer* soundAnalyzer = nullptr;
    std::function<void()> draggedListener;
};
