#include "HelpWindow.h"

#include "MainWindow.h"

namespace {

const EventTypeSpec kHelpEvents[] = {{kEventClassWindow, kEventWindowClickContentRgn},
                                     {kEventClassWindow, kEventWindowClose},
                                     {kEventClassKeyboard, kEventRawKeyDown}};

// The interface file's page of each topic, in the order of HelpType.
const char* const kPageNames[] = {"HelpGettingStarted", "HelpParameters", "HelpMoving", "HelpFrequency",
                                  "HelpTime",           "HelpSection",    "HelpView",
                                  "HelpSelections"};

// The window a window event is about; a key goes to the window in front.
WindowRef EventWindowOrFront(EventRef event) {
    WindowRef window = GetEventWindow(event);
    return window ? window : FrontWindow();
}

}  // namespace

HelpWindow::HelpWindow(MainWindow* theMainWindow) : mainWindow(theMainWindow) {
    if (CreateNibReference("main", &nibRef) != noErr) return;
    if (CreateWindowFromNib(nibRef, "TarvolinLive", &titleWindow) != noErr) return;
    ShowWindow(titleWindow);
    InstallStandardEventHandler(GetWindowEventTarget(titleWindow));
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(titleWindow);
    const Rect frame = MakeRect(55, 100, 105, 200);
    DrawPicture(GetPicture(129), &frame);
    SetPort(saved);
}

HelpWindow::~HelpWindow() {
    for (WindowRef page : pages) DisposeWindow(page);
    DisposeWindow(titleWindow);
    if (nibRef) DisposeNibReference(nibRef);
}

void HelpWindow::ShowHelp(HelpType type) {
    helpType = type;
    Redraw();
}

void HelpWindow::Redraw() {
    WindowRef* field = &pages[helpType];
    // A page is kept once made: a held help key asks for it many times a second.
    if (!*field) CreateHelpWindow(kPageNames[helpType], field);
    if (!*field) return;
    ShowWindow(*field);
    SelectWindow(*field);
}

void HelpWindow::CreateHelpWindow(const char* name, WindowRef* field) {
    if (!nibRef || CreateWindowFromNib(nibRef, name, field) != noErr) return;
    InstallStandardEventHandler(GetWindowEventTarget(*field));
    InstallEventHandler(GetWindowEventTarget(*field), GenericWindowEventHandler, 3, kHelpEvents, this, nullptr);
}

OSStatus HelpWindow::GenericWindowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<HelpWindow*>(userData);
    HideWindow(EventWindowOrFront(event));
    SelectWindow(self->mainWindow->GetMainWindow());
    return noErr;
}
