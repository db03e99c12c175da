// Keeps the user's settings between runs: the analysis settings, the save
// settings, the view (levels, colour map, frequency scale, notes, band),
// whether the scales are shown, where the windows are (the selection
// table's too), the chosen
// sound devices and input level, and the dialogs' last folder. At start-up it
// brings them back through the same steps the menu commands take, so every
// window shows them alike; at quit it stores them again.
#pragma once

#include "Toolbox.h"

#include <memory>

class DataWindow;
class MainWindow;
class QWidget;
class RamSoundBuffer;
class SettingsStore;
class SoundAnalyzer;
class SoundPlayer;
class SoundSourceInterface;
class WindowBufferPosition;

class SettingsKeeper {
public:
    // Gain steps of ×4 from the starting gain, as far as the gain steps go.
    static constexpr int sMinGainSteps = -8;
    static constexpr int sMaxGainSteps = 16;
    // A remembered place counts as on a screen when the window's top edge,
    // where its title bar is grabbed, shows there over this many pixels (or
    // its whole width, when narrower).
    static constexpr int sMinVisiblePixels = 40;

    SettingsKeeper();
    ~SettingsKeeper();
    SettingsKeeper(const SettingsKeeper&) = delete;
    SettingsKeeper& operator=(const SettingsKeeper&) = delete;

    void SetSoundAnalyzer(SoundAnalyzer* a) { soundAnalyzer = a; }
    void SetMainWindow(MainWindow* w) { mainWindow = w; }
    void SetDataWindow(DataWindow* d) { dataWindow = d; }
    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }
    void SetSoundSourceInterface(SoundSourceInterface* s) { soundSourceInterface = s; }
    void SetSoundPlayer(SoundPlayer* p) { soundPlayer = p; }
    void SetWindowBufferPosition(WindowBufferPosition* p) { windowBufferPosition = p; }
    // A window of the application's own widgets, such as the selection
    // table's, whose place and size are kept under name.
    void AddKeptWidget(const QString& name, QWidget* widget) { keptWidgets.push_back({name, widget}); }

    // Brings back what the last run stored. A value that is missing, damaged
    // or not one the application allows leaves that setting at its default;
    // a window place that lies off every screen leaves the window where it is.
    void RestoreSettings();
    // Stores the present settings for the next run.
    void StoreSettings();

    // The gain as steps of ×4 from the starting gain.
    static int GainSteps(double gain);
    // Whether a window with these content bounds (global pixels) can be seen
    // and grabbed on one of the screens.
    static bool IsOnSomeScreen(const Rect& bounds, const std::vector<Rect>& screens);

private:
    void RestoreAnalysisSettings();
    void RestoreSaveSettings();
    void RestoreViewSettings();
    void RestoreView();
    void RestoreSoundDevices();
    void RestoreDialogFolder();
    void RestoreWindowPlace(WindowRef window);
    void StoreAnalysisSettings();
    void StoreSaveSettings();
    void StoreViewSettings();
    void StoreSoundDevices();
    void StoreWindowPlace(WindowRef window);
    std::vector<WindowRef> KeptWindows() const;
    void RestoreWidgetPlaces();
    void StoreWidgetPlaces();

    std::unique_ptr<SettingsStore> store;
    SoundAnalyzer* soundAnalyzer = nullptr;
    MainWindow* mainWindow = nullptr;
    DataWindow* dataWindow = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    SoundSourceInterface* soundSourceInterface = nullptr;
    SoundPlayer* soundPlayer = nullptr;
    WindowBufferPosition* windowBufferPosition = nullptr;
    std::vector<std::pair<QString, QWidget*>> keptWidgets;
};
