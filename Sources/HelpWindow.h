// The help pages and the title window. Each request creates a new window of
// its topic from the interface file; a click or a key in it hides it and
// brings the main window forward.
#pragma once

#include "Toolbox.h"

class MainWindow;

class HelpWindow {
public:
    enum HelpType { kHelpGettingStarted = 0, kHelpParameters, kHelpMoving, kHelpFrequency, kHelpTime, kHelpSection };

    explicit HelpWindow(MainWindow* mainWindow);

    void ShowHelp(HelpType type);
    void Redraw();
    HelpType GetHelpType() const { return helpType; }
    WindowRef GetTitleWindow() const { return titleWindow; }

    static OSStatus GenericWindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData);

private:
    IBNibRef nibRef = nullptr;
    MainWindow* mainWindow;
    WindowRef gettingStartedWindow = nullptr;
    WindowRef parametersWindow = nullptr;
    WindowRef movingWindow = nullptr;
    WindowRef titleWindow = nullptr;
    HelpType helpType = kHelpGettingStarted;
};
