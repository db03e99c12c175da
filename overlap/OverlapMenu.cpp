// The overlap items and their check marks.
#include "OverlapMenu.h"

#include "MainWindow.h"
#include "SoundAnalyzer.h"

#include <iterator>

namespace {

// Item i chooses the overlap 2^(i + 1).
int OverlapOfItem(std::size_t item) { return 2 << item; }

}  // namespace

// The menu bar is made after the capabilities; until the overlap changes,
// the interface file's mark on Overlap 2, the analyzer's own, stands.
OverlapMenu::OverlapMenu(SoundAnalyzer& theAnalyzer, MainWindow& theMainWindow)
    : analyzer(theAnalyzer), mainWindow(theMainWindow) {
    analyzer.SetOverlapListener([this] { ShowChoice(); });
}

OverlapMenu::~OverlapMenu() { analyzer.SetOverlapListener(nullptr); }

void OverlapMenu::AddCommands(const std::function<void(UInt32, std::function<void()>)>& add) {
    for (std::size_t item = 0; item < std::size(kCommands); ++item) {
        add(kCommands[item], [this, item] { Choose(OverlapOfItem(item)); });
    }
}

// The time scale's width of 500 ms counts columns, which the overlap changes.
// The marks are set again even when the overlap stays: a checkable item
// chosen a second time has just taken its own mark off.
void OverlapMenu::Choose(int overlap) {
    analyzer.SetOverlap(overlap);
    mainWindow.RedrawScales();
    ShowChoice();
}

void OverlapMenu::ShowChoice() {
    MenuRef menu = GetMenuHandle(kAnalysisMenuID);
    if (!menu) return;
    for (std::size_t item = 0; item < std::size(kCommands); ++item) {
        CheckMenuItem(menu, UInt16(kFirstOverlapItem + item),
                      OverlapOfItem(item) == analyzer.GetTransformOverlapScaler());
    }
}
