/*
 * Loads Qt Designer files as windows and makes Qt's widgets behave like Carbon windows. Each
 * window pairs a frame widget with a content view; the view paints the presented picture and, like
 * the frame, turns Qt input into Carbon events, which SendWindowEvent delivers to the window's
 * event target. The list gWindows keeps the windows from back to front, and window lookup by port
 * and the choice of the front window both rely on it. Coordinate conversion works through the
 * current port, so callers must set that port first. Mouse tracking draws on one shared queue
 * before it waits in a nested event loop.
 */
#include "WindowInternals.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QMimeData>
#include <QXmlStreamReader>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUiLoader>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <deque>

struct OpaqueIBNibRef {
    QString folder;
};

namespace {

QString gInterfaceRoot = ":";
// Ordered from back to front: the last entry is the frontmost. A new window goes to the end, and
// NoteWindowInFront moves an existing one there.
std::vector<WindowRef> gWindows;
// The last position noted from a mouse event, in global pixels. GetMouse reads this instead of
// asking Qt, and tracking falls back on it when no event supplies a position.
Point gMouseGlobal;
// Positions are global here; TrackMouseLocation converts them when it hands them out. Both
// QueueMouseTracking and the event filter of MouseTrackingWait append to it, and entries leave in
// order of arrival.
std::deque<std::pair<Point, MouseTrackingResult>> gQueuedTracking;
std::function<void(WindowRef)> gModalScript;

// Point holds the vertical coordinate first, so the two are swapped: QPoint(300, 20) becomes
// Point{20, 300}. Each is narrowed to 16 bits.
Point ToPoint(const QPoint& p) { return Point{SInt16(p.y()), SInt16(p.x())}; }

// The content of a window: paints its port's pixels and turns Qt's input into
// window events.
class PortView : public QWidget {
public:
    explicit PortView(QWidget* parent) : QWidget(parent) {
        // The presented picture covers the whole content, so Qt need not
        // clear it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking, Qt delivers moves only while a button is down, and no mouse-moved
        // events would be sent for plain pointer motion.
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }
    WindowRef window = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override {
        const QRect r = event->rect();
        QPainter painter(this);
        // Qt does not clear the widget first, so any part the presented picture does not reach
        // must be filled here, as must the whole area when there is no window yet.
        if (!window || !window->presented.rect().contains(r)) painter.fillRect(r, Qt::white);
        if (window) painter.drawImage(r.topLeft(), window->presented, r);
    }

    void resizeEvent(QResizeEvent*) override {
        // A port that already has the new size needs no work. This keeps the first layout of a new
        // window quiet, since its port is created at the size given in the .ui file.
        if (!window || (width() == window->port.width && height() == window->port.height)) return;
        // The port is resized before the event goes out, so a handler that draws in response finds
        // the new size.
        window->port.Resize(width(), height());
        NotePortChanged(window, window->port.Bounds());
        SendBoundsChanged(kWindowBoundsChangeSizeChanged);
    }

    // Watches the frame: a move that the application did not ask for (the
    // user dragged the window) changes the window's bounds.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // MoveWindow stores its target in placedAt before it moves the frame. When the resulting
        // Move event arrives, the content lies exactly there and nothing is sent; a drag by the
        // user ends elsewhere and is reported.
        if (event->type() == QEvent::Move && window && watched == window->frame &&
            mapToGlobal(QPoint(0, 0)) != window->placedAt) {
            SendBoundsChanged(kWindowBoundsChangeOriginChanged);
        }
        // The filter only observes; returning false lets the frame process the event as usual.
        return false;
    }

    void showEvent(QShowEvent*) override {
        if (window) SendWindowEvent(window, kEventWindowDrawContent);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (!window || event->button() != Qt::LeftButton) return;
        // This comes before the event is sent, so a handler that calls FrontWindow already gets
        // the clicked window.
        NoteWindowInFront(window);  // a click brings its window to the front
        const Point where = ToPoint(event->globalPosition().toPoint());
        NoteMouse(where);
        const UInt32 modifiers = CarbonModifiers(event->modifiers());
        // Event parameters travel as raw bytes with a type tag, so both values are copied into
        // buffers of exactly their own size.
        std::vector<UInt8> whereBytes(sizeof where), modifierBytes(sizeof modifiers);
        std::memcpy(whereBytes.data(), &where, sizeof where);
        std::memcpy(modifierBytes.data(), &modifiers, sizeof modifiers);
        SendWindowEvent(window, kEventWindowClickContentRgn, {kEventParamMouseLocation, kEventParamKeyModifiers},
                        {{typeQDPoint, whereBytes}, {typeUInt32, modifierBytes}});
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const Point where = ToPoint(event->globalPosition().toPoint());
        NoteMouse(where);
        SendMouseMoved(where, window);
    }
    // The pointer left the window: a move to where it is now, over none of
    // this window.
    void leaveEvent(QEvent*) override { SendMouseMoved(ToPoint(QCursor::pos()), nullptr); }
    void mouseReleaseEvent(QMouseEvent* event) override { NoteMouse(ToPoint(event->globalPosition().toPoint())); }

private:
    // The moved event carries the window under the mouse, or none.
    static void SendMouseMoved(Point where, WindowRef under) {
        EventRef moved;
        CreateEvent(nullptr, kEventClassMouse, kEventMouseMoved, 0, 0, &moved);
        SetEventParameter(moved, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
        // Leaving the parameter out is how a handler learns that the pointer is over no window.
        if (under) SetEventParameter(moved, kEventParamWindowRef, typeWindowRef, sizeof under, &under);
        SendEventToEventTarget(moved, GetApplicationEventTarget());
        ReleaseEvent(moved);
    }
    void SendBoundsChanged(UInt32 attributes) {
        std::vector<UInt8> bytes(sizeof attributes);
        std::memcpy(bytes.data(), &attributes, sizeof attributes);
        SendWindowEvent(window, kEventWindowBoundsChanged, {kEventParamAttributes}, {{typeUInt32, bytes}});
    }
};

// One wait of TrackMouseLocation: it ends at the next mouse event anywhere in
// the application, and queues every mouse event that arrives before the loop
// returns, each once (at its window), so none is lost. Whatever else ends the
// wait counts as the release (the quit request, which ends every event loop),
// and so does any event that shows the left button up: a release that never
// arrives must not keep a drag alive.
class MouseTrackingWait : public QObject {
public:
    // Returns the oldest queued event. If moves A and B both arrive before the loop returns, A is
    // returned now and B stays queued, so the next TrackMouseLocation call hands it out without
    // waiting.
    std::pair<Point, MouseTrackingResult> Wait() {
        qApp->installEventFilter(this);
        loop.exec();
        qApp->removeEventFilter(this);
        // The loop ended without a mouse event, so the release is reported at the last known
        // position.
        if (gQueuedTracking.empty()) return {gMouseGlobal, kMouseTrackingMouseUp};
        const auto next = gQueuedTracking.front();
        gQueuedTracking.pop_front();
        return next;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const auto type = event->type();
        // An application-wide filter sees one mouse event several times: first at the native
        // QWindow, then at the widgets that receive it. Accepting only window-type receivers
        // counts it once.
        if ((type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) && receiver->isWindowType()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // buttons() gives the state after the event. Releasing the left button therefore reads
            // as up, while releasing the right button with the left still down counts as a drag.
            const bool held = mouse->buttons() & Qt::LeftButton;
            Queue(ToPoint(mouse->globalPosition().toPoint()), held ? kMouseTrackingMouseDragged : kMouseTrackingMouseUp);
        }
        return false;
    }

private:
    // Nothing after the release belongs to this drag.
    void Queue(Point where, MouseTrackingResult what) {
        if (released) return;
        released = what == kMouseTrackingMouseUp;
        gQueuedTracking.emplace_back(where, what);
        loop.quit();
    }

    QEventLoop loop;
    bool released = false;
};

// The top-level widget of a window. A close request from the window manager
// becomes the window's close event, and the handlers installed for it decide
// what happens, so Qt itself closes nothing.
class WindowFrame : public QWidget {
public:
    WindowFrame() : QWidget(nullptr, Qt::Window) {}
    WindowRef window = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (window) SendWindowEvent(window, kEventWindowClose);
    }

    void dragEnterEvent(QDragEnterEvent* event) override {
        // Qt sends no drop for a drag that was not accepted on entry, so items without a local
        // file are refused here.
        if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
    }

    void dropEvent(QDropEvent* event) override {
        const QByteArray path = DroppedFile(event->mimeData()).toUtf8();
        if (!window || path.isEmpty()) return;
        event->acceptProposedAction();
        // The bytes carry no terminating zero; a handler has to take the length from the
        // parameter's size.
        SendWindowEvent(window, kEventWindowFileDropped, {kEventParamFilePath},
                        {{typeUTF8Text, std::vector<UInt8>(path.begin(), path.end())}});
    }

private:
    // The first local file among the dropped items, or empty.
    static QString DroppedFile(const QMimeData* data) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) return url.toLocalFile();
        }
        return QString();
    }
};

// Builds the content widget of a window as a PortView, so the .ui's top-level
// widget is the window's content.
class WindowLoader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        // Only the parentless QWidget is replaced; nested widgets keep their normal classes.
        // CreateWindowFromNib depends on this, because it rejects a loaded widget that is not a
        // PortView.
        if (!parent && className == "QWidget") {
            auto* view = new PortView(nullptr);
            view->setObjectName(name);
            return view;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

// The default behaviour of a window, installed by its constructor. A close request hides the
// window without disposing of it, so it can be shown again. A raw key press may click the default
// button; everything else is reported as not handled.
OSStatus StandardWindowHandler(EventTargetRef target, EventRef event) {
    auto* window = static_cast<WindowRef>(target->owner);
    if (event->eventClass == kEventClassWindow && event->kind == kEventWindowClose) {
        // Without a close box the request came from the window manager alone.
        if (window->attributes & kWindowCloseBoxAttribute) HideWindow(window);
        return noErr;
    }
    if (event->eventClass == kEventClassKeyboard && event->kind == kEventRawKeyDown) {
        // Starts at 0 so that an event without a character matches neither accepted key and is
        // left unhandled.
        char key = 0;
        GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &key);
        if (key != '\r' && key != 3) return eventNotHandledErr;
        for (auto& control : window->controls) {
            auto* button = qobject_cast<QPushButton*>(control->widget.data());
            if (button && button->isDefault() && button->isEnabled()) {
                // click() emits clicked, which RegisterControls has connected to SendControlHit,
                // so the key takes the same path as a mouse click. Only the first enabled default
                // button is pressed; with none, the key stays unhandled.
                button->click();
                return noErr;
            }
        }
    }
    return eventNotHandledErr;
}

// QUiLoader keeps only the size of a top-level widget's geometry, so the
// window's place on the screen is read from the file itself.
QPoint TopLevelPosition(const QByteArray& ui) {
    QXmlStreamReader xml(ui);
    bool inGeometry = false;
    QPoint position;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        // The flag changes only at the next property element, so it stays set through the nested
        // rect element down to x and y.
        if (xml.name() == u"property") inGeometry = xml.attributes().value("name") == u"geometry";
        if (!inGeometry) continue;
        if (xml.name() == u"x") position.setX(xml.readElementText().toInt());
        if (xml.name() == u"y") {
            position.setY(xml.readElementText().toInt());
            return position;
        }
    }
    return position;
}

// Asks the window manager for a close button or none. Qt hides a window whose
// flags change, so a shown one is shown again.
void ShowCloseButton(QWidget* frame, bool shown) {
    // The customize hint makes Qt follow the individual title bar hints instead of its default
    // set; the other flags are kept as they are.
    Qt::WindowFlags flags = frame->windowFlags() | Qt::CustomizeWindowHint;
    flags.setFlag(Qt::WindowCloseButtonHint, shown);
    // Setting the flags hides the window even when nothing differs, so an unchanged set returns
    // early and avoids a flicker.
    if (flags == frame->windowFlags()) return;
    const bool visible = frame->isVisible();
    frame->setWindowFlags(flags);
    if (visible) frame->show();
}

// Qt applies a modality only when a window is shown, so a shown one is shown again.
void SetModality(QWidget* frame, Qt::WindowModality modality) {
    if (frame->windowModality() == modality) return;
    const bool visible = frame->isVisible();
    if (visible) frame->hide();
    frame->setWindowModality(modality);
    if (visible) frame->show();
}

// Turns each descendant widget that has both the controlSignature and controlID properties into a
// control; widgets lacking either stay plain Qt widgets.
void RegisterControls(WindowRef window) {
    for (QWidget* child : window->view->findChildren<QWidget*>()) {
        const QVariant signature = child->property("controlSignature");
        const QVariant id = child->property("controlID");
        if (!signature.isValid() || !id.isValid()) continue;
        auto control = std::make_unique<OpaqueControlRef>(OpaqueControlRef{
            child, ControlID{StringToFourCC(signature.toString().toStdString()), id.toInt()}, window,
            EventTarget(&window->target)});
        // The control lives on the heap, so this address and the pointer captured below stay valid
        // when the vector grows and moves its unique_ptrs.
        control->target.owner = control.get();
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            ControlRef ref = control.get();
            QObject::connect(button, &QPushButton::clicked, [ref] { SendControlHit(ref); });
        }
        window->controls.push_back(std::move(control));
    }
}

}  // namespace

OpaqueWindowPtr::OpaqueWindowPtr(int width, int height) : port(width, height), target(GetApplicationEventTarget()) {
    target.owner = this;
    target.standardHandler = StandardWindowHandler;
}

// Deleting the frame also deletes the content view and its child widgets through Qt's parent
// ownership. It happens in the destructor body, before the port and target members are destroyed,
// so no widget outlives the members it may refer to.
OpaqueWindowPtr::~OpaqueWindowPtr() { delete frame; }

void SetInterfaceFileRoot(const QString& folder) { gInterfaceRoot = folder; }

OSStatus CreateNibReference(const char* name, IBNibRef* outNib) {
    *outNib = nullptr;
    // A nib is a folder under the root: with the root ":" the name "main" gives ":/main". The
    // reference stores only that path, and the caller frees it with DisposeNibReference.
    const QString folder = gInterfaceRoot + "/" + name;
    if (!QDir(folder).exists()) return fnfErr;
    *outNib = new OpaqueIBNibRef{folder};
    return noErr;
}

void DisposeNibReference(IBNibRef nib) { delete nib; }
QString NibFolder(IBNibRef nib) { return nib->folder; }

// Needs no nib reference, as it builds the path from the current root: "main" and "About" look for
// main/About.ui there.
bool NibHasEntry(const char* file, const char* entry) {
    return QFile::exists(gInterfaceRoot + "/" + file + "/" + entry + ".ui");
}

OSStatus CreateWindowFromNib(IBNibRef nib, const char* name, WindowRef* outWindow) {
    *outWindow = nullptr;
    if (!nib) return paramErr;
    QFile file(nib->folder + "/" + name + ".ui");
    if (!file.open(QIODevice::ReadOnly)) return fnfErr;
    // The bytes are kept because they are parsed twice, once by the loader and once by
    // TopLevelPosition.
    const QByteArray ui = file.readAll();
    QBuffer buffer;
    buffer.setData(ui);
    buffer.open(QIODevice::ReadOnly);
    WindowLoader loader;
    auto* view = dynamic_cast<PortView*>(loader.load(&buffer));
    if (!view) return fnfErr;
    // Combines the position from the file with the size the loader applied to the view. Port,
    // frame and view all start from this rectangle.
    const QRect placed(TopLevelPosition(ui), view->size());
    auto* window = new OpaqueWindowPtr(placed.width(), placed.height());
    window->name = name;
    window->view = view;
    window->hostsMenuBar = view->property("hostsMenuBar").toBool();
    auto* frame = new WindowFrame();
    frame->window = window;
    window->frame = frame;
    window->frame->setWindowTitle(view->windowTitle());
    // Lets WindowOfWidget get from any widget inside the frame back to this window.
    window->frame->setProperty("toolboxWindow", QVariant::fromValue<void*>(window));
    // The view watches the frame because moving a top-level window gives its child widgets no move
    // event of their own.
    window->frame->installEventFilter(view);
    window->layout = new QVBoxLayout(window->frame);
    window->layout->setContentsMargins(0, 0, 0, 0);
    window->layout->setSpacing(0);
    view->setParent(window->frame);
    window->layout->addWidget(view);
    // Set only once the frame, layout and port exist. Until then the view's handlers see a null
    // window and ignore events caused by loading and reparenting.
    view->window = window;
    window->port.changed = [window](const Rect& r) { NotePortChanged(window, r); };
    NotePortChanged(window, window->port.Bounds());
    window->frame->setGeometry(placed);
    // Equal minimum and maximum sizes in the .ui mark a window of fixed size. The frame takes this
    // over, and SizeWindow later recognises such windows by the same test.
    if (view->minimumSize() == view->maximumSize()) window->frame->setFixedSize(placed.size());
    view->resize(placed.size());
    RegisterControls(window);
    gWindows.push_back(window);
    AttachActionsToWindows();
    *outWindow = window;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese) {
    if (!window) return paramErr;
    // Clearing comes last, so a bit given in both arguments ends up clear: (0 | 1) & ~1 is 0.
    window->attributes = (window->attributes | setThese) & ~clearThese;
    ShowCloseButton(window->frame, window->attributes & kWindowCloseBoxAttribute);
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
    if (!window) return paramErr;
    *outAttributes = window->attributes;
    return noErr;
}

// Showing alone does not change the order in gWindows; SelectWindow does that as well.
void ShowWindow(WindowRef window) {
    if (window) window->frame->show();
}

void HideWindow(WindowRef window) {
    if (window) window->frame->hide();
}

bool IsWindowVisible(WindowRef window) { return window && window->frame->isVisible(); }

void NoteWindowInFront(WindowRef window) {
    if (!window) return;
    // The old entry is removed first, so the window appears in the list once.
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), window), gWindows.end());
    gWindows.push_back(window);
}

void SelectWindow(WindowRef window) {
    if (!window) return;
    window->frame->show();
    window->frame->raise();
    window->frame->activateWindow();
    NoteWindowInFront(window);
}

WindowRef GetEventWindow(EventRef event) {
    // Stays null when the event has no direct object.
    WindowRef window = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
    return window;
}

WindowRef FrontWindow() {
    // Walks from the front and skips hidden windows: with A, B, C in the list and C hidden, the
    // result is B.
    for (auto it = gWindows.rbegin(); it != gWindows.rend(); ++it) {
        if ((*it)->frame->isVisible()) return *it;
    }
    return nullptr;
}

// The window leaves the list before it is destroyed, so lookups no longer return it. The pointer
// is invalid afterwards.
void DisposeWindow(WindowRef window) {
    if (!window) return;
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), window), gWindows.end());
    ForgetPresentation(window);
    GrafPtr current;
    GetPort(&current);
    // The port is a member of the window, so the current port would dangle after the delete below.
    if (current == &window->port) SetPort(nullptr);
    delete window;
}

void MoveWindow(WindowRef window, short h, short v, bool front) {
    if (!window) return;
    // Must be stored before the move, because the view's event filter compares against it while
    // the frame is moving.
    window->placedAt = QPoint(h, v);
    // Shifts the frame by the distance the content has to travel. With the frame at (100, 100),
    // the content at (104, 130) and a target of (200, 200), the frame goes to (196, 170).
    window->frame->move(window->frame->pos() + QPoint(h, v) - window->view->mapToGlobal(QPoint(0, 0)));
    if (front) SelectWindow(window);
}

void SizeWindow(WindowRef window, short width, short height, bool) {
    if (!window) return;
    // Negative sizes are treated as 0.
    const QSize content(std::max<int>(width, 0), std::max<int>(height, 0));
    window->layout->activate();  // the menu bar's room is known only once laid out
    // Adds whatever the frame holds besides the content. If the frame is 500 by 422 and the view
    // 500 by 400, a content of 400 by 300 needs a frame of 400 by 322.
    const QSize frame = content + (window->frame->size() - window->view->size());
    if (window->frame->minimumSize() == window->frame->maximumSize()) {
        // A plain resize would be held to the old fixed size, so the limits themselves have to
        // change.
        window->frame->setFixedSize(frame);
    } else {
        window->frame->resize(frame);
    }
    // Gives the view its size now; otherwise it would wait for the layout's next pass.
    window->view->resize(content);
}

CGrafPtr GetWindowPort(WindowRef window) { return window ? &window->port : nullptr; }
void SetPortWindowPort(WindowRef window) { SetPort(GetWindowPort(window)); }
EventTargetRef GetWindowEventTarget(WindowRef window) { return window ? &window->target : nullptr; }

WindowRef GetWindowFromPort(CGrafPtr port) {
    for (WindowRef w : gWindows) {
        if (&w->port == port) return w;
    }
    return nullptr;
}

// If the current port belongs to no listed window, such as an offscreen image, the point is left
// unchanged. GlobalToLocal follows the same rule.
void LocalToGlobal(Point* point) {
    GrafPtr port;
    GetPort(&port);
    if (WindowRef w = GetWindowFromPort(port)) *point = ToPoint(w->view->mapToGlobal(QPoint(point->h, point->v)));
}

void GlobalToLocal(Point* point) {
    GrafPtr port;
    GetPort(&port);
    if (WindowRef w = GetWindowFromPort(port)) *point = ToPoint(w->view->mapFromGlobal(QPoint(point->h, point->v)));
}

QString GetWindowName(WindowRef window) { return window ? window->name : QString(); }

void SetWindowTitle(WindowRef window, const QString& title) {
    if (window) window->frame->setWindowTitle(title);
}

QString GetWindowTitle(WindowRef window) { return window ? window->frame->windowTitle() : QString(); }

void AcceptFileDrops(WindowRef window) {
    if (window) window->frame->setAcceptDrops(true);
}
QWidget* GetWindowContentWidget(WindowRef window) { return window ? window->view : nullptr; }
QWidget* GetWindowFrameWidget(WindowRef window) { return window ? window->frame : nullptr; }
std::vector<WindowRef> AllWindows() { return gWindows; }

WindowRef WindowOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    const QWidget* top = widget->window();
    // A top-level widget without the property, such as a Qt dialog, yields null.
    return static_cast<WindowRef>(top->property("toolboxWindow").value<void*>());
}

// Passing an empty function brings the real modal loop back.
void SetAppModalLoopScript(std::function<void(WindowRef)> script) { gModalScript = std::move(script); }

OSStatus RunAppModalLoopForWindow(WindowRef window) {
    // Once quitting has been requested, the loop does not start and the window is not shown.
    if (!window || ApplicationQuitRequested()) return noErr;
    if (gModalScript) {
        window->frame->show();
        gModalScript(window);
        return noErr;
    }
    QEventLoop loop;
    // Publishes the local loop so that QuitAppModalLoopForWindow can end it from a handler. It is
    // cleared after exec returns, since the loop lives on this stack frame.
    window->modalLoop = &loop;
    DetachActionsFromWindow(window);
    SetModality(window->frame, Qt::ApplicationModal);
    window->frame->show();
    loop.exec();
    // Shows the window again only if it is still visible, so one that a handler has hidden stays
    // hidden.
    SetModality(window->frame, Qt::NonModal);
    window->modalLoop = nullptr;
    AttachActionsToWindows();
    return noErr;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
    // Without a running loop there is nothing to end; this also holds while a modal script runs,
    // because the script path sets no modalLoop.
    if (!window || !window->modalLoop) return paramErr;
    // quit() only asks the loop to stop; RunAppModalLoopForWindow continues after the calling
    // handler has returned.
    window->modalLoop->quit();
    return noErr;
}

// The entries of names and values are matched by index, so values must be at least as long as
// names. The window itself is added as the direct object, which GetEventWindow reads back. The
// target's result is returned to the caller.
OSStatus SendWindowEvent(WindowRef window, EventKind kind, const std::vector<EventParamName>& names,
                         const std::vector<std::pair<EventParamType, std::vector<UInt8>>>& values) {
    EventRef event;
    CreateEvent(nullptr, kEventClassWindow, kind, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SetEventParameter(event, names[i], values[i].first, UInt32(values[i].second.size()), values[i].second.data());
    }
    const OSStatus result = SendEventToEventTarget(event, &window->target);
    ReleaseEvent(event);
    return result;
}

void NoteMouse(Point globalPoint) { gMouseGlobal = globalPoint; }

void GetMouse(Point* point) {
    *point = gMouseGlobal;
    GlobalToLocal(point);
}

void QueueMouseTracking(Point globalPoint, MouseTrackingResult result) {
    gQueuedTracking.emplace_back(globalPoint, result);
}

// Callers repeat this until it reports the mouse up. Queued events come first, even after a quit
// request; then a button that is already up, or a quit request, gives an immediate release; only
// otherwise does it wait.
OSStatus TrackMouseLocation(GrafPtr port, Point* point, MouseTrackingResult* result) {
    std::pair<Point, MouseTrackingResult> next;
    if (!gQueuedTracking.empty()) {
        next = gQueuedTracking.front();
        gQueuedTracking.pop_front();
    } else if (ApplicationQuitRequested() || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        next = {gMouseGlobal, kMouseTrackingMouseUp};  // the button went up before tracking began
    } else {
        next = MouseTrackingWait().Wait();
    }
    // Keeps GetMouse in step with the event being handed out.
    NoteMouse(next.first);
    GrafPtr saved;
    GetPort(&saved);
    // GlobalToLocal converts for the current port, so the requested port is made current for the
    // conversion and the caller's port is put back afterwards.
    SetPort(port);
    *point = next.first;
    GlobalToLocal(point);
    SetPort(saved);
    *result = next.second;
    return noErr;
}
