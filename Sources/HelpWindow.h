// The help pages and the title window. Each topic has one window, created
// from the interface file at its first request and brought to the front again
// at every later one; a click, a key or a close request hides it and brings
// the main window forward.
#pragma once

#include "Toolbox.h"

class MainWindow;

class HelpWindow {
public:
    enum HelpType {
        kHelpGettingStarted = 0,
        kHelpParameters,
        kHelpMoving,
        kHelpFrequency,
        kHelpTime,
        kHelpSection,
        kHelpView,
        kHelpSelections
    };

    explicit HelpWindow(MainWindow* mainWindow);
    ~HelpWindow();
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;

    void ShowHelp(HelpType type);
    void Redraw();
    HelpType GetHelpType() const { return helpType; }
    WindowRef GetTitleWindow() const { return titleWindow; }

    static OSStatus GenericWindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData);

private:
    // Creates the topic's window into field and installs its handlers.
    void CreateHelpWindow(const char* name, WindowRef* field);

    IBNibRef nibRef = nullptr;
    MainWindow* mainWindow;
    // One page per topic, in the order of HelpType.
    WindowRef pages[kHelpSelections + 1] = {};
    WindowRef titleWindow = nullptr;
    HelpType helpType = kHelpGettingStarted;
};
