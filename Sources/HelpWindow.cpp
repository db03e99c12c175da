#include "HelpWindow.h"

#include "MainWindow.h"

namespace {

const EventTypeSpec kHelpEvents[] = {{kEventClassWindow, kEventWindowClickContentRgn},
                                     {kEventClassKeyboard, kEventRawKeyDown}};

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

void HelpWindow::ShowHelp(HelpType type) {
    helpType = type;
    Redraw();
}

void HelpWindow::Redraw() {
    const char* name = nullptr;
    WindowRef* field = nullptr;
    switch (helpType) {
        case kHelpGettingStarted: name = "HelpGettingStarted"; field = &gettingStartedWindow; break;
        case kHelpParameters: name = "HelpParameters"; field = &parametersWindow; break;
        case kHelpMoving: name = "HelpMoving"; field = &movingWindow; break;
        default: return;
    }
    if (!nibRef || CreateWindowFromNib(nibRef, name, field) != noErr) return;
    InstallStandardEventHandler(GetWindowEventTarget(*field));
    ShowWindow(*field);
    SelectWindow(*field);
    InstallEventHandler(GetWindowEventTarget(*field), GenericWindowEventHandler, 2, kHelpEvents, this, nullptr);
}

OSStatus HelpWindow::GenericWindowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<HelpWindow*>(userData);
    WindowRef front = FrontWindow();
    const EventKind kind = GetEventKind(event);
    if (kind == kEventRawKeyDown || kind == kEventWindowClickContentRgn) HideWindow(front);
    SelectWindow(self->mainWindow->GetMainWindow());
    return noErr;
}
