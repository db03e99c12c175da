// The application object: creates and connects the core's long-lived
// objects, runs the event loop, and drives the idle cycle while recording. It
// also holds the menu, key and mouse handlers and the about box. Everything
// beyond the core is made in one place of its own, the capabilities, which
// it creates once and hands what it does not handle itself.
#pragma once

#include "Capabilities.h"
#include "Toolbox.h"

#include <QStringList>

class DataWindow;
class HelpWindow;
class MainWindow;
class RamSoundBuffer;
class SectionAnalyzer;
class SoundAnalyzer;
class SoundSourceInterface;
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
    Capabilities* GetCapabilities() const { return capabilities; }
    // A few of the capabilities, for the tests that drive them through the
    // whole application.
    CursorReadout* GetCursorReadout() const { return capabilities->GetCursorReadout(); }
    SoundPlayer* GetSoundPlayer() const { return capabilities->GetSoundPlayer(); }
    PlayCursor* GetPlayCursor() const { return capabilities->GetPlayCursor(); }
    TakeFile* GetTakeFile() const { return capabilities->GetTakeFile(); }
    DropoutList* GetDropoutList() const { return capabilities->GetDropoutList(); }

private:
    void ConnectCore();
    void DoCommand(UInt32 commandID);
    void StartRecordingCommand();
    void StopRecordingCommand();
    void QuitCommand();
    // Both false for a command they do not know.
    bool DoSectionCommand(UInt32 commandID);
    bool DoHelpCommand(UInt32 commandID);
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
    Capabilities* capabilities = nullptr;
    // The quit command ran, and the user kept or gave up the take.
    bool takeGivenUp = false;
};
