// The application object: creates and connects every long-lived object, runs
// the event loop, and drives the idle cycle while recording. It also holds the
// menu, key and mouse handlers and the about box.
#pragma once

#include "Toolbox.h"

#include <QStringList>

class CursorReadout;
class DataWindow;
class DropoutList;
class HelpWindow;
class MainWindow;
class PageExporter;
class PlayCursor;
class RamSoundBuffer;
class SectionAnalyzer;
class SettingsKeeper;
class SoundAnalyzer;
class SoundPlayer;
class SoundFileOpener;
class SoundSourceInterface;
class TakeFile;
class TakeRecovery;
class UnsavedTakeGuard;
class WindowBufferPosition;

class MainObject {
public:
    static constexpr SInt16 kSectionMenuID = 133;
    static constexpr UInt16 kIncludeSectionItem = 11;
    static constexpr UInt16 kExcludeSectionItem = 12;

    // With resetSettings the run starts with the default settings instead of
    // the stored ones; either way the settings are stored again at quit.
    explicit MainObject(bool resetSettings = false);
    ~MainObject();
    MainObject(const MainObject&) = delete;
    MainObject& operator=(const MainObject&) = delete;

    void Run();
    // Opens the sound file at path as the take (a file named on the command line).
    void OpenSoundFile(const QString& path);
    void DoIdle();
    void DoAboutBox();
    void ToolBoxInit();
    void MenuBarInit();
    void EventHandlersInit();

    static void IdlingTimer(EventLoopTimerRef timer, void* userData);
    static OSErr QuitAppleEventHandler(const AppleEvent* event, AppleEvent* reply, long refcon);
    static OSStatus KeyboardHandler(EventHandlerCallRef call, EventRef event, void* userData);
    static OSStatus MouseMovedHandler(EventHandlerCallRef call, EventRef event, void* userData);
    static OSStatus MenuHandler(EventHandlerCallRef call, EventRef event, void* userData);
    static OSStatus AboutBoxHandler(EventHandlerCallRef call, EventRef event, void* userData);
    static EventLoopTimerRef GetIdleEventTimer() { return sIdleEventTimer; }

    // The entries of the interface file "main" that are missing; the
    // application cannot work without any of them.
    static QStringList MissingInterfaceEntries();

    HelpWindow* GetHelpWindow() const { return helpWindow; }
    SoundSourceInterface* GetSoundSourceInterface() const { return soundSourceInterface; }
    RamSoundBuffer* GetRamSoundBuffer() const { return ramSoundBuffer; }
    DataWindow* GetDataWindow() const { return dataWindow; }
    MainWindow* GetMainWindow() const { return mainWindow; }
    WindowBufferPosition* GetWindowBufferPosition() const { return windowBufferPosition; }
    SoundAnalyzer* GetSoundAnalyzer() const { return soundAnalyzer; }
    SectionAnalyzer* GetSectionAnalyzer() const { return sectionAnalyzer; }
    CursorReadout* GetCursorReadout() const { return cursorReadout; }
    SoundPlayer* GetSoundPlayer() const { return soundPlayer; }
    PlayCursor* GetPlayCursor() const { return playCursor; }
    SoundFileOpener* GetSoundFileOpener() const { return soundFileOpener; }
    SettingsKeeper* GetSettingsKeeper() const { return settingsKeeper; }
    PageExporter* GetPageExporter() const { return pageExporter; }
    TakeFile* GetTakeFile() const { return takeFile; }
    DropoutList* GetDropoutList() const { return dropoutList; }

private:
    void DoCommand(UInt32 commandID);
    void StartRecordingCommand();
    void StopRecordingCommand();
    void QuitCommand();
    void SaveSelectionCommand();
    void RemoveIdleTimer();
    void RestoreDefaults();
    void SetSectionCheckMarks(bool include);
    void DoKey(char character, UInt32 modifiers, bool repeat);

    static EventLoopTimerRef sIdleEventTimer;

    HelpWindow* helpWindow = nullptr;
    SoundSourceInterface* soundSourceInterface = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    DataWindow* dataWindow = nullptr;
    MainWindow* mainWindow = nullptr;
    WindowBufferPosition* windowBufferPosition = nullptr;
    SoundAnalyzer* soundAnalyzer = nullptr;
    SectionAnalyzer* sectionAnalyzer = nullptr;
    CursorReadout* cursorReadout = nullptr;
    SoundPlayer* soundPlayer = nullptr;
    PlayCursor* playCursor = nullptr;
    UnsavedTakeGuard* unsavedTakeGuard = nullptr;
    SoundFileOpener* soundFileOpener = nullptr;
    SettingsKeeper* settingsKeeper = nullptr;
    PageExporter* pageExporter = nullptr;
    TakeFile* takeFile = nullptr;
    TakeRecovery* takeRecovery = nullptr;
    // The quit command ran, and the user kept or gave up the take.
    bool takeGivenUp = false;
    DropoutList* dropoutList = nullptr;
};
