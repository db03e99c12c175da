// Shows a selection in the main window: moves to the page whose panel holds
// its beginning, and selects its box there (where it runs on past the
// panel's end, the part in that panel), so the Section menu measures it.
#pragma once

#include <functional>

class MainWindow;
struct Selection;

class SelectionNavigator {
public:
    explicit SelectionNavigator(MainWindow& window) : mainWindow(window) {}

    // Called once a selection is shown and selected.
    void SetShownListener(std::function<void()> listener) { shownListener = std::move(listener); }
    // False when the window has no place to show it, or its band is not shown.
    bool Show(const Selection& s);

private:
    MainWindow& mainWindow;
    std::function<void()> shownListener;
};
