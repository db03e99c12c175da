// The Selections menu and its keys: Add Selection (Return) puts the main
// window's selection with its measurements into the table; the table's
// window, Undo and Redo of its edits, the next and previous selection shown
// in the main window, and opening and saving table files. The table belongs
// to the take or file in memory: a new take or file starts an empty one
// (after asking about unsaved edits), an opened sound file offers the table
// beside it, and a recorded take's table is kept beside its take file, so
// the take's recovery brings it back.
#pragma once

#include "SelectionBoxes.h"
#include "SelectionModel.h"
#include "SelectionNavigator.h"
#include "SelectionWindow.h"
#include "TableStore.h"
#include "Toolbox.h"

#include <functional>
#include <memory>

class MainWindow;
class Measuring;
class RamSoundBuffer;
class SoundFileOpener;

class SelectionsMenu {
public:
    struct Core {
        MainWindow* mainWindow;
        RamSoundBuffer* ramSoundBuffer;
        Measuring* measuring;
        SoundFileOpener* soundFileOpener;
        QString takePath;  // the take file's; empty when the take lives in memory
    };

    explicit SelectionsMenu(const Core& core);
    ~SelectionsMenu();
    SelectionsMenu(const SelectionsMenu&) = delete;
    SelectionsMenu& operator=(const SelectionsMenu&) = delete;

    // Hands each command of the menu and its action to add.
    void AddCommands(const std::function<void(UInt32, std::function<void()>)>& add);
    PageOverlay* GetBoxes() { return &boxes; }
    SelectionModel& GetModel() { return model; }
    SelectionWindow& GetWindow() { return window; }

    // Asks about unsaved edits of the table before it is given up; false
    // keeps it (the user cancelled, or the save failed).
    bool MayGiveUpTable();
    // A new take started: its table is empty.
    void TakeStarted();
    // A sound file was opened from path: an empty table, and the offer of
    // the one beside it.
    void FileOpened(const QString& path);
    // The take's recovery was answered: a recovered take gets its kept table back.
    void RecoveryAnswered(bool recovered);

    // The commands, also for tests.
    void AddSelection();
    void Step(int direction);
    void ShowSelection(int number);
    bool OpenTableFile(const QString& path);
    // The selection shown last by a step, a double click or Return; 0 for none.
    int GetCurrent() const { return current; }

    static OSStatus KeyHandler(EventHandlerCallRef call, EventRef event, void* userData);

private:
    void OpenTable();
    bool SaveTable();
    void TableChanged();
    double SoundSeconds() const;
    void ShowWindowBehind();

    Core core;
    SelectionModel model;
    SelectionWindow window;
    SelectionBoxes boxes;
    SelectionNavigator navigator;
    TableStore store;
    EventHandlerRef keyHandler = nullptr;
    int current = 0;
    bool boxesWereShown = false;
};
