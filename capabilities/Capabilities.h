// The one place where the capabilities beyond the application's core are
// made and connected: opening files and the unsaved-take guard, playback and
// its cursor, the cursor readout, picture export, the stored settings, the
// take file with its recovery, the dropouts, measuring the section, the
// choice of overlap, the View menu, and the selection table. The application object
// creates this place once and hands it the commands, keys and pointer moves
// it does not handle itself; a new capability is added here, not there.
#pragma once

#include "CommandTable.h"
#include "Toolbox.h"

#include <QString>

class CursorReadout;
class DataWindow;
class DropoutList;
class DropoutTicks;
class MainWindow;
class Measuring;
class OverlapMenu;
class OverlayStack;
class PageExporter;
class PlayCursor;
class RamSoundBuffer;
class SectionAnalyzer;
class SelectionsMenu;
class SettingsKeeper;
class SoundAnalyzer;
class SoundFileOpener;
class SoundPlayer;
class SoundSourceInterface;
class TakeFile;
class TakeRecovery;
class UnsavedTakeGuard;
class ViewMenu;

// The core objects the capabilities work with; they outlive this place's
// users of them (see Retire).
struct CoreObjects {
    SoundSourceInterface* soundSourceInterface;
    RamSoundBuffer* ramSoundBuffer;
    SoundAnalyzer* soundAnalyzer;
    MainWindow* mainWindow;
    DataWindow* dataWindow;
    SectionAnalyzer* sectionAnalyzer;
};

class Capabilities {
public:
    explicit Capabilities(const CoreObjects& core);
    // Deletes what Retire left: the take file and the dropouts, which the
    // core's buffer and input use until they go.
    ~Capabilities();
    Capabilities(const Capabilities&) = delete;
    Capabilities& operator=(const Capabilities&) = delete;

    // Deletes every capability that uses the core, before the core goes; the
    // first call does, later ones find nothing left.
    void Retire();

    // At start, once the windows show the settings of the core.
    void RestoreSettings();
    void OfferRecovery();
    // At the end of the event loop: the take is kept when it was saved or
    // given up, and the settings are stored for the next run.
    void Closing(bool takeGivenUp);

    // A menu command the application object does not know, or only as doing
    // nothing; false when no capability answers it either.
    bool DoCommand(UInt32 commandID) { return commands.Do(commandID); }
    // A key the application object leaves alone, while no take goes on.
    void DoKey(char character, bool repeat);
    void PointerMoved(WindowRef window, Point where);
    void OpenSoundFile(const QString& path);

    // Asked before a take replaces the one in the buffer: false keeps it.
    bool MayStartTake();
    // A take started: the buffer no longer holds an opened file.
    void TakeStarted();
    // Asked before the application quits on the user's command.
    bool MayQuit();

    CursorReadout* GetCursorReadout() const { return cursorReadout; }
    SoundPlayer* GetSoundPlayer() const { return soundPlayer; }
    PlayCursor* GetPlayCursor() const { return playCursor; }
    TakeFile* GetTakeFile() const { return takeFile; }
    DropoutList* GetDropoutList() const { return dropoutList; }
    Measuring* GetMeasuring() const { return measuring; }
    SelectionsMenu* GetSelectionsMenu() const { return selectionsMenu; }

private:
    class DropoutShower;

    void ConnectTakeSafety();
    void ConnectPlayback();
    void ConnectFiles();
    void ConnectSettings();
    void ConnectMeasuring();
    void ConnectView();
    void ConnectSelections();
    void AddCommands();
    void SaveSelectionCommand();

    CoreObjects core;
    CommandTable commands;
    bool retired = false;
    DropoutList* dropoutList = nullptr;
    DropoutShower* dropoutShower = nullptr;
    DropoutTicks* dropoutTicks = nullptr;
    TakeFile* takeFile = nullptr;
    TakeRecovery* takeRecovery = nullptr;
    CursorReadout* cursorReadout = nullptr;
    SoundPlayer* soundPlayer = nullptr;
    PlayCursor* playCursor = nullptr;
    UnsavedTakeGuard* unsavedTakeGuard = nullptr;
    SoundFileOpener* soundFileOpener = nullptr;
    SettingsKeeper* settingsKeeper = nullptr;
    PageExporter* pageExporter = nullptr;
    Measuring* measuring = nullptr;
    OverlayStack* overlays = nullptr;
    OverlapMenu* overlapMenu = nullptr;
    ViewMenu* viewMenu = nullptr;
    SelectionsMenu* selectionsMenu = nullptr;
};
