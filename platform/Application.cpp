/*
 * Joins Qt's event loop to Carbon-style handlers for keys and quitting. Key events for widgets are
 * caught in notify, given a route, and sent to the window as raw key events; what no handler
 * consumes goes on to Qt. Signals and the desktop's request to save the session both end in
 * SendQuitAppleEvent, which calls the one installed quit handler. The application object must
 * exist before that handler is installed, because the signal watcher belongs to it.
 */
#include "Application.h"

#include "WindowInternals.h"

#include <QIcon>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

AEEventHandlerUPP gQuitHandler = nullptr;
long gQuitRefcon = 0;
int gSignalPipe[2] = {-1, -1};
int gBeeps = 0;

// Only write is called here, as it is among the few functions allowed inside a signal handler. Its
// result is dropped because nothing could be done about a failure.
void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = write(gSignalPipe[1], &byte, 1);
}

// Watches SIGTERM and SIGINT through a pipe, so the quit runs in the event loop
// and not inside the signal handler.
void WatchQuitSignals() {
    // The pipe is made once; installing another quit handler later keeps it and the signal
    // actions.
    if (gSignalPipe[0] >= 0) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    // The handler must never block. If the pipe is full, the bytes already waiting wake the event
    // loop anyway.
    fcntl(gSignalPipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        [[maybe_unused]] const auto n = read(gSignalPipe[0], &byte, 1);
        SendQuitAppleEvent();
    });
    // The signals are redirected only now, when the pipe and its reader are ready. SA_RESTART lets
    // most system calls that a signal interrupts carry on.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The named keys come first because their codes differ from the text Qt gives: Enter on the keypad
// is 3, while Return is 13.
char KeyCharacter(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return: return '\r';
        case Qt::Key_Enter: return 3;
        case Qt::Key_Escape: return 27;
        case Qt::Key_End: return 4;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        default: break;
    }
    const QByteArray text = event->text().toLatin1();
    // The cast matters where char is signed: an é, 0xE9, would otherwise be negative and fail the
    // test.
    if (!text.isEmpty() && UInt8(text[0]) >= 0x20) return text[0];
    const int key = event->key();
    // Reached when the text is empty or a control character. Ctrl+S gives the text 0x13, so the
    // key code supplies 's', or 'S' with Shift.
    if (key >= 0x20 && key < 0x7F) {
        const bool shifted = event->modifiers() & Qt::ShiftModifier;
        return char(key >= 'A' && key <= 'Z' && !shifted ? key - 'A' + 'a' : key);
    }
    return 0;
}

// Where a key goes. The application's own keys act only from one of its
// toolbox windows, with no text field focused and no dialog open; elsewhere
// the key belongs to the widget. Return still reaches a window's standard
// handler from a text field, for the default button.
enum class KeyRoute { kWidgetOnly, kWindowOnly, kWindowThenApplication };

bool IsReturn(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

KeyRoute RouteOf(const QWidget* receiver, const QKeyEvent* key) {
    WindowRef window = WindowOfWidget(receiver);
    if (!window) return KeyRoute::kWidgetOnly;  // one of Qt's own dialogs
    const QWidget* modal = QApplication::activeModalWidget();
    // A toolbox window that is modal itself keeps its keys from the application; under some other
    // modal widget, the key stays with the widget.
    if (modal == window->frame) return KeyRoute::kWindowOnly;
    if (modal) return KeyRoute::kWidgetOnly;
    // A widget that takes typed text has the input-method attribute.
    if (receiver->testAttribute(Qt::WA_InputMethodEnabled)) {
        return IsReturn(key) ? KeyRoute::kWindowOnly : KeyRoute::kWidgetOnly;
    }
    return KeyRoute::kWindowThenApplication;
}

// Sends a Qt key event as a raw key event along its route; true when a
// handler consumed it.
bool DispatchKey(const QWidget* receiver, const QKeyEvent* key) {
    const EventKind kind = key->type() == QEvent::KeyRelease ? kEventRawKeyUp
                           : key->isAutoRepeat()               ? kEventRawKeyRepeat
                                                               : kEventRawKeyDown;
    // A held key can come as pairs of release and press. Dropping the repeated releases leaves one
    // key down, its repeats and one key up.
    if (kind == kEventRawKeyUp && key->isAutoRepeat()) return false;
    const KeyRoute route = RouteOf(receiver, key);
    if (route == KeyRoute::kWidgetOnly) return false;
    const char character = KeyCharacter(key);
    const UInt32 modifiers = CarbonModifiers(key->modifiers());
    EventRef event;
    CreateEvent(nullptr, kEventClassKeyboard, kind, 0, 0, &event);
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &character);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    WindowRef window = WindowOfWidget(receiver);
    NoteWindowInFront(window);
    // For a window-only route the event stops at the window's handlers and does not travel on to
    // the application's.
    const OptionBits options = route == KeyRoute::kWindowOnly ? kEventTargetDontPropagate : 0;
    const OSStatus result = SendEventToEventTargetWithOptions(event, GetWindowEventTarget(window), options);
    ReleaseEvent(event);
    // Any other result makes notify deliver the key to the widget as usual.
    return result == noErr;
}

}  // namespace

UInt32 CarbonModifiers(Qt::KeyboardModifiers modifiers) {
    UInt32 bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= shiftKey;
    if (modifiers & Qt::ControlModifier) bits |= controlKey;
    if (modifiers & Qt::AltModifier) bits |= optionKey;
    if (modifiers & Qt::MetaModifier) bits |= cmdKey;
    return bits;
}

ToolboxApplication::ToolboxApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Resources linked in from a static library are registered only by this call, which must come
    // before the icon is loaded.
    Q_INIT_RESOURCE(resources);
    // The desktop matches the windows to the installed entry and its icon.
    setDesktopFileName("tarvolinlive");
    setWindowIcon(QIcon(":/desktop/icon.png"));
    QObject::connect(this, &QGuiApplication::commitDataRequest, [] { SendQuitAppleEvent(); });
}

bool ToolboxApplication::notify(QObject* receiver, QEvent* event) {
    const auto type = event->type();
    // Qt also sends key events to window objects that are not widgets. They pass straight through,
    // and the test makes the cast to QWidget valid.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && receiver->isWidgetType()) {
        if (DispatchKey(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(event))) return true;
    }
    return QApplication::notify(receiver, event);
}

bool DisplayAvailable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // A platform plugin such as offscreen needs no display. With none named, or with xcb or
    // wayland, a display variable must be set.
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, long refcon,
                            bool) {
    // Quit is the only event taken here; a refused call leaves the handler installed earlier in
    // place.
    if (eventClass != kCoreEventClass || eventID != kAEQuitApplication || !handler) return paramErr;
    gQuitHandler = handler;
    gQuitRefcon = refcon;
    WatchQuitSignals();
    return noErr;
}

void SendQuitAppleEvent() {
    // A quit request that comes before a handler is installed is dropped.
    if (!gQuitHandler) return;
    AppleEvent event{kCoreEventClass, kAEQuitApplication};
    AppleEvent reply{0, 0};
    gQuitHandler(&event, &reply, gQuitRefcon);
}

OSErr EnterMovies() { return noErr; }
void InitCursor() { QGuiApplication::restoreOverrideCursor(); }
void MoreMasterPointers(UInt32) {}
// Ends the process at once with a failure status: no destructors or exit handlers run.
void ExitToShell() { std::_Exit(EXIT_FAILURE); }

void SysBeep(short) {
    // Counted apart from the sound, so BeepCount is right even where no beep can be heard.
    ++gBeeps;
    QApplication::beep();
}

int BeepCount() { return gBeeps; }
