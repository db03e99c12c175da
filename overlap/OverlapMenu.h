// The Analysis menu's overlap items: Overlap 2, 4, 8 and 16. Each sets the
// analyzer's overlap, which redraws the window as a transform size step
// does, and the item of the overlap in force carries the only check mark,
// however the overlap came to change (an item, Restore Defaults, the
// settings brought back at start).
#pragma once

#include "Toolbox.h"

#include <functional>

class MainWindow;
class SoundAnalyzer;

class OverlapMenu {
public:
    static constexpr SInt16 kAnalysisMenuID = 129;
    // The items sit in this order from this index on.
    static constexpr UInt16 kFirstOverlapItem = 4;
    static constexpr UInt32 kCommands[] = {'ov02', 'ov04', 'ov08', 'ov16'};

    // Listens to the analyzer's overlap from now until it is destroyed,
    // which it must be before the analyzer.
    OverlapMenu(SoundAnalyzer& analyzer, MainWindow& mainWindow);
    ~OverlapMenu();
    OverlapMenu(const OverlapMenu&) = delete;
    OverlapMenu& operator=(const OverlapMenu&) = delete;

    // Hands each item's command and action to add.
    void AddCommands(const std::function<void(UInt32, std::function<void()>)>& add);
    // Puts the check mark on the item of the analyzer's overlap.
    void ShowChoice();

private:
    void Choose(int overlap);

    SoundAnalyzer& analyzer;
    MainWindow& mainWindow;
};
