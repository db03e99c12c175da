// Opens a sound file as the take: from the Open command, from the command
// line, or dropped on the main window. The file is read into a block of its
// own, so a cancelled or failed open leaves the take as it was. A file read
// whole is shown as a finished recording is, from its first window, with its
// name in the main window's title.
#pragma once

#include "Toolbox.h"

#include <functional>

class DataWindow;
class DropoutList;
class MainWindow;
class RamSoundBuffer;
class SoundPlayer;
class SoundSourceInterface;
class UnsavedTakeGuard;
class WindowBufferPosition;

class SoundFileOpener {
public:
    SoundFileOpener() = default;
    SoundFileOpener(const SoundFileOpener&) = delete;
    SoundFileOpener& operator=(const SoundFileOpener&) = delete;

    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }
    void SetSoundSourceInterface(SoundSourceInterface* s) { soundSourceInterface = s; }
    void SetWindowBufferPosition(WindowBufferPosition* p) { windowBufferPosition = p; }
    void SetDataWindow(DataWindow* d) { dataWindow = d; }
    void SetUnsavedTakeGuard(UnsavedTakeGuard* g) { unsavedTakeGuard = g; }
    void SetSoundPlayer(SoundPlayer* p) { soundPlayer = p; }
    void SetDropoutList(DropoutList* l) { dropoutList = l; }
    // Asked after the unsaved-take guard, before a file replaces the take:
    // false keeps the take. Empty for none.
    void SetMayOpen(std::function<bool()> check) { mayOpen = std::move(check); }
    // Told the path of each file opened as the take; empty for none.
    void SetOpenedListener(std::function<void(const QString&)> listener) { openedListener = std::move(listener); }
    // Also takes the plain title and lets files be dropped on the window.
    void SetMainWindow(MainWindow* window);

    // Asks for a file and opens it.
    void DoOpenCommand();
    // Opens the file at path; refused with a beep while recording.
    void OpenFile(const QString& path);
    // A new recording replaced the opened take: the title loses the file's name.
    void ForgetFile();
    // The name of the file the take was opened from; empty for a recorded take.
    QString GetFileName() const { return fileName; }

    static OSStatus FileDroppedHandler(EventHandlerCallRef call, EventRef event, void* userData);

private:
    void ShowTake(const QString& path, int numShorts);
    static void ReportFailure(const QString& path, const QString& reason);
    static void ReportCutShort(const QString& path, double fileSeconds);

    RamSoundBuffer* ramSoundBuffer = nullptr;
    SoundSourceInterface* soundSourceInterface = nullptr;
    MainWindow* mainWindow = nullptr;
    WindowBufferPosition* windowBufferPosition = nullptr;
    DataWindow* dataWindow = nullptr;
    UnsavedTakeGuard* unsavedTakeGuard = nullptr;
    SoundPlayer* soundPlayer = nullptr;
    DropoutList* dropoutList = nullptr;
    std::function<bool()> mayOpen;
    std::function<void(const QString&)> openedListener;
    QString plainTitle;
    QString fileName;
};
