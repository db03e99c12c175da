// Internal parts of windows and controls shared by the platform's own files.
#pragma once

#include "Controls.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QEventLoop;
class QVBoxLayout;

struct OpaqueControlRef {
    QPointer<QWidget> widget;
    ControlID id;
    WindowRef window;
    EventTarget target;
    ControlPartCode hilite = kControlNoPart;
};

struct OpaqueWindowPtr {
    explicit OpaqueWindowPtr(int width, int height);
    ~OpaqueWindowPtr();
    QString name;
    QWidget* frame = nullptr;  // the top-level widget
    QWidget* view = nullptr;   // the content, which shows the port
    QVBoxLayout* layout = nullptr;
    GrafPort port;
    EventTarget target;
    std::vector<std::unique_ptr<OpaqueControlRef>> controls;
    QEventLoop* modalLoop = nullptr;
    WindowAttributes attributes = kWindowCloseBoxAttribute;
    bool hostsMenuBar = false;
    QPoint placedAt{-1, -1};       // where MoveWindow last put the content (global pixels)
    QImage presented;              // the pixels the window shows
    std::vector<UInt8> shadow;     // the port's bytes as last presented
    QRect pending;                 // where the port changed since the last presentation
    bool presentQueued = false;
    double lastPresented = 0.0;    // seconds on a steady clock
};

// Queues the presentation of the port's changes in r (port pixels).
void NotePortChanged(WindowRef window, const Rect& r);
// Presents the windows whose next picture is due.
void PresentDueWindows();
// Drops a window that goes away from the presentations to come.
void ForgetPresentation(WindowRef window);

// Sends a window event with the window as its direct object.
OSStatus SendWindowEvent(WindowRef window, EventKind kind, const std::vector<EventParamName>& names = {},
                         const std::vector<std::pair<EventParamType, std::vector<UInt8>>>& values = {});
WindowRef WindowOfWidget(const QWidget* widget);
UInt32 CarbonModifiers(Qt::KeyboardModifiers modifiers);
void NoteMouse(Point globalPoint);
// Records that the window is now in front (it took a click or has the keys).
void NoteWindowInFront(WindowRef window);
// Gives every window outside a modal loop the menu's key equivalents.
void AttachActionsToWindows();
void DetachActionsFromWindow(WindowRef window);
QString NibFolder(IBNibRef nib);
