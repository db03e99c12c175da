// Start-up of the toolbox: the Qt application with the resources, the quit
// request of this platform (SIGTERM, SIGINT and the desktop session's quit,
// delivered as the 'aevt'/'quit' event), and the routing of keys to event
// targets before the focused widget sees them.
#pragma once

#include "MacTypes.h"

#include <QApplication>

class ToolboxApplication : public QApplication {
public:
    ToolboxApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Whether a display can be opened: false when no platform plugin fits.
bool DisplayAvailable();

using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;
struct AppleEvent {
    AEEventClass eventClass;
    AEEventID eventID;
};
using AEEventHandlerProcPtr = OSErr (*)(const AppleEvent* event, AppleEvent* reply, long refcon);
using AEEventHandlerUPP = AEEventHandlerProcPtr;
constexpr AEEventClass kCoreEventClass = 'aevt';
constexpr AEEventID kAEQuitApplication = 'quit';
inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }

// Installs the handler of the quit event; the signals and the session's quit
// request reach it from the event loop.
OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, long refcon,
                            bool isSystemHandler);
// Delivers the quit event as the platform does (tests).
void SendQuitAppleEvent();

// Start-up of the sound and movie services; noErr when sound input can be used.
OSErr EnterMovies();
void InitCursor();
void MoreMasterPointers(UInt32 count);
[[noreturn]] void ExitToShell();

// One alert sound; every beep is counted so tests can see it.
void SysBeep(short duration);
int BeepCount();
