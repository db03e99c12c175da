// Events, event targets and handlers, and the application's event loops.
// Targets are the application, each window and each control; an event sent to
// a control goes on to its window and then to the application. Within a target
// the handler installed last runs first. A handler returns eventNotHandledErr to
// pass the event on; CallNextEventHandler runs the next one at once.
#pragma once

#include "MacTypes.h"

#include <map>
#include <vector>

using EventClass = UInt32;
using EventKind = UInt32;
using EventParamName = OSType;
using EventParamType = OSType;

struct EventTypeSpec {
    UInt32 eventClass;
    UInt32 eventKind;
};

constexpr EventClass kEventClassMouse = 'mous';
constexpr EventClass kEventClassKeyboard = 'keyb';
constexpr EventClass kEventClassWindow = 'wind';
constexpr EventClass kEventClassCommand = 'cmds';
constexpr EventClass kEventClassControl = 'cntl';

constexpr EventKind kEventRawKeyDown = 1;
constexpr EventKind kEventRawKeyRepeat = 2;
constexpr EventKind kEventRawKeyUp = 3;
constexpr EventKind kEventMouseMoved = 5;
constexpr EventKind kEventProcessCommand = 1;
constexpr EventKind kEventControlHit = 1;
constexpr EventKind kEventWindowDrawContent = 2;
constexpr EventKind kEventWindowBoundsChanged = 27;
constexpr EventKind kEventWindowClickContentRgn = 37;
constexpr EventKind kEventWindowClose = 72;
constexpr EventKind kEventWindowZoom = 75;
constexpr EventKind kEventWindowHandleContentClick = 85;
constexpr EventKind kEventWindowFileDropped = 200;  // this platform's own: a file let go over the window

constexpr EventParamName kEventParamDirectObject = '----';
constexpr EventParamName kEventParamKeyMacCharCodes = 'kchr';
constexpr EventParamName kEventParamKeyModifiers = 'kmod';
constexpr EventParamName kEventParamMouseLocation = 'mloc';
constexpr EventParamName kEventParamAttributes = 'attr';
constexpr EventParamName kEventParamWindowRef = 'wind';  // the window under the mouse
constexpr EventParamName kEventParamFilePath = 'fpth';
constexpr EventParamType typeHICommand = 'hcmd';
constexpr EventParamType typeWindowRef = 'wind';
constexpr EventParamType typeControlRef = 'ctrl';
constexpr EventParamType typeChar = 'TEXT';
constexpr EventParamType typeUInt32 = 'magn';
constexpr EventParamType typeQDPoint = 'QDpt';
constexpr EventParamType typeUTF8Text = 'utf8';

// What changed, in the 'attr' parameter of a bounds-changed event.
constexpr UInt32 kWindowBoundsChangeSizeChanged = 1 << 2;
constexpr UInt32 kWindowBoundsChangeOriginChanged = 1 << 3;

// Modifier bits of 'kmod'.
constexpr UInt32 cmdKey = 0x0100;
constexpr UInt32 shiftKey = 0x0200;
constexpr UInt32 alphaLock = 0x0400;
constexpr UInt32 optionKey = 0x0800;
constexpr UInt32 controlKey = 0x1000;

struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;

// The command record of a process-command event.
struct HICommand {
    UInt32 attributes = 0;
    UInt32 commandID = 0;
    struct {
        MenuRef menuRef = nullptr;
        UInt16 menuItemIndex = 0;
    } menu;
};

struct OpaqueEventRef {
    EventClass eventClass = 0;
    EventKind kind = 0;
    std::map<EventParamName, std::pair<EventParamType, std::vector<UInt8>>> params;
};
using EventRef = OpaqueEventRef*;

struct EventTarget;
using EventTargetRef = EventTarget*;
struct HandlerCall;
using EventHandlerCallRef = HandlerCall*;
using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef, EventRef, void*);
using EventHandlerUPP = EventHandlerProcPtr;
struct HandlerEntry;
using EventHandlerRef = HandlerEntry*;
using StandardHandlerProc = OSStatus (*)(EventTargetRef, EventRef);

struct HandlerEntry {
    EventHandlerUPP proc;
    std::vector<EventTypeSpec> types;
    void* userData;
    EventTargetRef target;
};

struct EventTarget {
    explicit EventTarget(EventTargetRef parentTarget) : parent(parentTarget) {}
    ~EventTarget();
    std::vector<HandlerEntry*> handlers;  // in order of installation
    EventTargetRef parent;
    StandardHandlerProc standardHandler = nullptr;  // set by the owner of the target
    bool standardInstalled = false;
    void* owner = nullptr;  // the window or control this target belongs to
};

inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }

EventTargetRef GetApplicationEventTarget();
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* types, void* userData, EventHandlerRef* outRef);
OSStatus InstallApplicationEventHandler(EventHandlerUPP handler, UInt32 numTypes, const EventTypeSpec* types,
                                        void* userData, EventHandlerRef* outRef);
// Gives the target the standard handling of its kind (for windows: hiding on
// close when the window has a close box, and the default button on Return).
OSStatus InstallStandardEventHandler(EventTargetRef target);
OSStatus RemoveEventHandler(EventHandlerRef handler);
OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event);
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
// With kEventTargetDontPropagate the event stays at the target: the targets
// behind it (a control's window, a window's application) do not see it.
constexpr OptionBits kEventTargetDontPropagate = 1 << 0;
OSStatus SendEventToEventTargetWithOptions(EventRef event, EventTargetRef target, OptionBits options);

OSStatus CreateEvent(void* allocator, EventClass eventClass, EventKind kind, EventTime when, UInt32 attributes,
                     EventRef* outEvent);
void ReleaseEvent(EventRef event);
EventClass GetEventClass(EventRef event);
EventKind GetEventKind(EventRef event);
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size,
                           const void* data);
// Copies at most bufferSize bytes of the parameter into data.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, UInt32 bufferSize, UInt32* actualSize, void* data);

// Application event loop: runs until QuitApplicationEventLoop. A quit that
// arrives before the loop runs makes it return at once.
void RunApplicationEventLoop();
void QuitApplicationEventLoop();
bool ApplicationQuitRequested();
void ResetApplicationQuitRequest();  // for tests that build the application more than once
void RemoveApplicationEventHandlers();  // likewise
