#include "Application.h"

#include "WindowInternals.h"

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

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = write(gSignalPipe[1], &byte, 1);
}

// Watches SIGTERM and SIGINT through a pipe, so the quit runs in the event loop
// and not inside the signal handler.
void WatchQuitSignals() {
    if (gSignalPipe[0] >= 0) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    fcntl(gSignalPipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        [[maybe_unused]] const auto n = read(gSignalPipe[0], &byte, 1);
        SendQuitAppleEvent();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

char KeyCharacter(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return: return '\r';
        case Qt::Key_Enter: return 3;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        default: break;
    }
    const QByteArray text = event->text().toLatin1();
    if (!text.isEmpty() && UInt8(text[0]) >= 0x20) return text[0];
    const int key = event->key();
    if (key >= 0x20 && key < 0x7F) {
        const bool shifted = event->modifiers() & Qt::ShiftModifier;
        return char(key >= 'A' && key <= 'Z' && !shifted ? key - 'A' + 'a' : key);
    }
    return 0;
}

// Sends a Qt key event as a raw key event to its window, which passes it on
// to the application; true when a handler consumed it.
bool DispatchKey(QObject* receiver, const QKeyEvent* key) {
    const EventKind kind = key->type() == QEvent::KeyRelease ? kEventRawKeyUp
                           : key->isAutoRepeat()               ? kEventRawKeyRepeat
                                                               : kEventRawKeyDown;
    if (kind == kEventRawKeyUp && key->isAutoRepeat()) return false;
    const char character = KeyCharacter(key);
    const UInt32 modifiers = CarbonModifiers(key->modifiers());
    EventRef event;
    CreateEvent(nullptr, kEventClassKeyboard, kind, 0, 0, &event);
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &character);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    WindowRef window = WindowOfWidget(qobject_cast<QWidget*>(receiver));
    NoteWindowInFront(window);
    const OSStatus result =
        SendEventToEventTarget(event, window ? GetWindowEventTarget(window) : GetApplicationEventTarget());
    ReleaseEvent(event);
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
    Q_INIT_RESOURCE(resources);
    QObject::connect(this, &QGuiApplication::commitDataRequest, [] { SendQuitAppleEvent(); });
}

bool ToolboxApplication::notify(QObject* receiver, QEvent* event) {
    const auto type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && receiver->isWidgetType()) {
        if (DispatchKey(receiver, static_cast<QKeyEvent*>(event))) return true;
    }
    return QApplication::notify(receiver, event);
}

bool DisplayAvailable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler, long refcon,
                            bool) {
    if (eventClass != kCoreEventClass || eventID != kAEQuitApplication || !handler) return paramErr;
    gQuitHandler = handler;
    gQuitRefcon = refcon;
    WatchQuitSignals();
    return noErr;
}

void SendQuitAppleEvent() {
    if (!gQuitHandler) return;
    AppleEvent event{kCoreEventClass, kAEQuitApplication};
    AppleEvent reply{0, 0};
    gQuitHandler(&event, &reply, gQuitRefcon);
}

OSErr EnterMovies() { return noErr; }
void InitCursor() { QGuiApplication::restoreOverrideCursor(); }
void MoreMasterPointers(UInt32) {}
void ExitToShell() { std::_Exit(EXIT_FAILURE); }

void SysBeep(short) {
    ++gBeeps;
    QApplication::beep();
}

int BeepCount() { return gBeeps; }
