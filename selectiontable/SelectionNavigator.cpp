#include "SelectionNavigator.h"

#include "BoxPlacement.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "WindowBufferPosition.h"

// The page starts at the panel boundary before the selection, so that its
// box stands in the page's first panel.
bool SelectionNavigator::Show(const Selection& s) {
    const int64_t panelSamples = mainWindow.GetPageGeometry().PanelSamples();
    if (panelSamples <= 0) return false;
    WindowBufferPosition& position = *mainWindow.GetWindowBufferPosition();
    position.GoTo(SampleAt(s.begin) / panelSamples * panelSamples);
    const std::vector<BoxPiece> pieces =
        BoxPieces(mainWindow.GetPageGeometry(), position.GetWindowPositionInBuffer(), s);
    if (pieces.empty()) return false;
    mainWindow.GetMainWindowSelection()->Select(pieces.front().rect);
    if (shownListener) shownListener();
    return true;
}
