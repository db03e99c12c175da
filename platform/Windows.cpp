#include "WindowInternals.h"

#include <QApplication>
#include <QBuffer>
#include <QTimer>
#include <QXmlStreamReader>
#include <chrono>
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
std::vector<WindowRef> gWindows;
std::vector<WindowRef> gAwaitingPresentation;  // windows with changes not yet shown
Point gMouseGlobal;
std::deque<std::pair<Point, MouseTrackingResult>> gQueuedTracking;
QEventLoop* gTrackingLoop = nullptr;
std::function<void(WindowRef)> gModalScript;
std::pair<Point, MouseTrackingResult> gTrackedEvent;

Point ToPoint(const QPoint& p) { return Point{SInt16(p.y()), SInt16(p.x())}; }

// The content of a window: paints its port's pixels and turns Qt's input into
// window events.
class PortView : public QWidget {
public:
    explicit PortView(QWidget* parent) : QWidget(parent) {
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }
    WindowRef window = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override {
        const QRect r = event->rect();
        QPainter painter(this);
        painter.fillRect(r, Qt::white);
        if (window) painter.drawImage(r.topLeft(), window->presented, r);
    }

    void resizeEvent(QResizeEvent*) override {
        if (!window || (width() == window->port.width && height() == window->port.height)) return;
        window->port.Resize(width(), height());
        NotePortChanged(window, window->port.Bounds());
        SendWindowEvent(window, kEventWindowBoundsChanged);
    }

    void showEvent(QShowEvent*) override {
        if (window) SendWindowEvent(window, kEventWindowDrawContent);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (!window || event->button() != Qt::LeftButton) return;
        NoteWindowInFront(window);  // a click brings its window to the front
        const Point where = ToPoint(event->globalPosition().toPoint());
        NoteMouse(where);
        const UInt32 modifiers = CarbonModifiers(event->modifiers());
        std::vector<UInt8> whereBytes(sizeof where), modifierBytes(sizeof modifiers);
        std::memcpy(whereBytes.data(), &where, sizeof where);
        std::memcpy(modifierBytes.data(), &modifiers, sizeof modifiers);
        SendWindowEvent(window, kEventWindowClickContentRgn, {kEventParamMouseLocation, kEventParamKeyModifiers},
                        {{typeQDPoint, whereBytes}, {typeUInt32, modifierBytes}});
    }

    void mouseMoveEvent(QMouseEvent* event) override { Track(event, kMouseTrackingMouseDragged); }
    void mouseReleaseEvent(QMouseEvent* event) override { Track(event, kMouseTrackingMouseUp); }

private:
    void Track(QMouseEvent* event, MouseTrackingResult pressedResult) {
        const Point where = ToPoint(event->globalPosition().toPoint());
        NoteMouse(where);
        const bool pressed = event->buttons() & Qt::LeftButton || pressedResult == kMouseTrackingMouseUp;
        if (gTrackingLoop && pressed) {
            gTrackedEvent = {where, pressedResult};
            gTrackingLoop->quit();
        }
        if (pressedResult != kMouseTrackingMouseUp) {
            EventRef moved;
            CreateEvent(nullptr, kEventClassMouse, kEventMouseMoved, 0, 0, &moved);
            SetEventParameter(moved, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
            SendEventToEventTarget(moved, GetApplicationEventTarget());
            ReleaseEvent(moved);
        }
    }
};

// Builds the content widget of a window as a PortView, so the .ui's top-level
// widget is the window's content.
class WindowLoader : public QUiLoader {
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        if (!parent && className == "QWidget") {
            auto* view = new PortView(nullptr);
            view->setObjectName(name);
            return view;
        }
        return QUiLoader::createWidget(className, parent, name);
    }
};

OSStatus StandardWindowHandler(EventTargetRef target, EventRef event) {
    auto* window = static_cast<WindowRef>(target->owner);
    if (event->eventClass == kEventClassWindow && event->kind == kEventWindowClose) {
        HideWindow(window);
        return noErr;
    }
    if (event->eventClass == kEventClassKeyboard && event->kind == kEventRawKeyDown) {
        char key = 0;
        GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &key);
        if (key != '\r' && key != 3) return eventNotHandledErr;
        for (auto& control : window->controls) {
            auto* button = qobject_cast<QPushButton*>(control->widget.data());
            if (button && button->isDefault() && button->isEnabled()) {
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

void RegisterControls(WindowRef window) {
    for (QWidget* child : window->view->findChildren<QWidget*>()) {
        const QVariant signature = child->property("controlSignature");
        const QVariant id = child->property("controlID");
        if (!signature.isValid() || !id.isValid()) continue;
        auto control = std::make_unique<OpaqueControlRef>(OpaqueControlRef{
            child, ControlID{StringToFourCC(signature.toString().toStdString()), id.toInt()}, window,
            EventTarget(&window->target)});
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

OpaqueWindowPtr::~OpaqueWindowPtr() { delete frame; }

void SetInterfaceFileRoot(const QString& folder) { gInterfaceRoot = folder; }

OSStatus CreateNibReference(const char* name, IBNibRef* outNib) {
    *outNib = nullptr;
    const QString folder = gInterfaceRoot + "/" + name;
    if (!QDir(folder).exists()) return fnfErr;
    *outNib = new OpaqueIBNibRef{folder};
    return noErr;
}

void DisposeNibReference(IBNibRef nib) { delete nib; }
QString NibFolder(IBNibRef nib) { return nib->folder; }

bool NibHasEntry(const char* file, const char* entry) {
    return QFile::exists(gInterfaceRoot + "/" + file + "/" + entry + ".ui");
}

OSStatus CreateWindowFromNib(IBNibRef nib, const char* name, WindowRef* outWindow) {
    *outWindow = nullptr;
    if (!nib) return paramErr;
    QFile file(nib->folder + "/" + name + ".ui");
    if (!file.open(QIODevice::ReadOnly)) return fnfErr;
    const QByteArray ui = file.readAll();
    QBuffer buffer;
    buffer.setData(ui);
    buffer.open(QIODevice::ReadOnly);
    WindowLoader loader;
    auto* view = dynamic_cast<PortView*>(loader.load(&buffer));
    if (!view) return fnfErr;
    const QRect placed(TopLevelPosition(ui), view->size());
    auto* window = new OpaqueWindowPtr(placed.width(), placed.height());
    window->name = name;
    window->view = view;
    window->hostsMenuBar = view->property("hostsMenuBar").toBool();
    window->frame = new QWidget(nullptr, Qt::Window);
    window->frame->setWindowTitle(view->windowTitle());
    window->frame->setProperty("toolboxWindow", QVariant::fromValue<void*>(window));
    window->layout = new QVBoxLayout(window->frame);
    window->layout->setContentsMargins(0, 0, 0, 0);
    window->layout->setSpacing(0);
    view->setParent(window->frame);
    window->layout->addWidget(view);
    view->window = window;
    window->port.changed = [window](const Rect& r) { NotePortChanged(window, r); };
    NotePortChanged(window, window->port.Bounds());
    window->frame->setGeometry(placed);
    if (view->minimumSize() == view->maximumSize()) window->frame->setFixedSize(placed.size());
    view->resize(placed.size());
    RegisterControls(window);
    gWindows.push_back(window);
    AttachActionsToWindows();
    *outWindow = window;
    return noErr;
}

void ShowWindow(WindowRef window) {
    if (window) window->frame->show();
}

void HideWindow(WindowRef window) {
    if (window) window->frame->hide();
}

bool IsWindowVisible(WindowRef window) { return window && window->frame->isVisible(); }

void NoteWindowInFront(WindowRef window) {
    if (!window) return;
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

WindowRef FrontWindow() {
    for (auto it = gWindows.rbegin(); it != gWindows.rend(); ++it) {
        if ((*it)->frame->isVisible()) return *it;
    }
    return nullptr;
}

void DisposeWindow(WindowRef window) {
    if (!window) return;
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), window), gWindows.end());
    gAwaitingPresentation.erase(std::remove(gAwaitingPresentation.begin(), gAwaitingPresentation.end(), window),
                                gAwaitingPresentation.end());
    GrafPtr current;
    GetPort(&current);
    if (current == &window->port) SetPort(nullptr);
    delete window;
}

void MoveWindow(WindowRef window, short h, short v, bool front) {
    if (!window) return;
    window->frame->move(window->frame->pos() + QPoint(h, v) - window->view->mapToGlobal(QPoint(0, 0)));
    if (front) SelectWindow(window);
}

void SizeWindow(WindowRef window, short width, short height, bool) {
    if (!window) return;
    const QSize content(std::max<int>(width, 0), std::max<int>(height, 0));
    window->layout->activate();  // the menu bar's room is known only once laid out
    const QSize frame = content + (window->frame->size() - window->view->size());
    if (window->frame->minimumSize() == window->frame->maximumSize()) {
        window->frame->setFixedSize(frame);
    } else {
        window->frame->resize(frame);
    }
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
QWidget* GetWindowContentWidget(WindowRef window) { return window ? window->view : nullptr; }
QWidget* GetWindowFrameWidget(WindowRef window) { return window ? window->frame : nullptr; }
std::vector<WindowRef> AllWindows() { return gWindows; }

WindowRef WindowOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    const QWidget* top = widget->window();
    return static_cast<WindowRef>(top->property("toolboxWindow").value<void*>());
}

void SetAppModalLoopScript(std::function<void(WindowRef)> script) { gModalScript = std::move(script); }

OSStatus RunAppModalLoopForWindow(WindowRef window) {
    if (!window || ApplicationQuitRequested()) return noErr;
    if (gModalScript) {
        window->frame->show();
        gModalScript(window);
        return noErr;
    }
    QEventLoop loop;
    window->modalLoop = &loop;
    window->frame->setWindowModality(Qt::ApplicationModal);
    window->frame->show();
    loop.exec();
    window->frame->setWindowModality(Qt::NonModal);
    window->modalLoop = nullptr;
    return noErr;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
    if (!window || !window->modalLoop) return paramErr;
    window->modalLoop->quit();
    return noErr;
}

namespace {

// Copies the port's changes into the presented picture and asks Qt to repaint
// only the pixels that really differ: the readouts redraw much the same
// picture many times a second, and repainting it all would cost more than
// drawing it. Rows are compared in the port's own bytes, so only changed
// pixels are converted.
void PresentChanges(WindowRef window) {
    window->presentQueued = false;
    const GrafPort& port = window->port;
    QRect dirty = window->pending & QRect(0, 0, port.width, port.height);
    window->pending = QRect();
    const std::size_t portBytes = std::size_t(port.rowBytes) * std::size_t(port.height);
    if (window->presented.size() != QSize(port.width, port.height) || window->shadow.size() != portBytes) {
        window->presented = QImage(port.width, port.height, QImage::Format_RGB32);
        window->presented.fill(Qt::white);
        window->shadow.assign(portBytes, 0xFF);
        window->view->update();
    }
    QRect changed;
    for (int y = dirty.top(); y <= dirty.bottom() && !dirty.isEmpty(); ++y) {
        const std::size_t offset = std::size_t(y) * std::size_t(port.rowBytes);
        const auto* now = reinterpret_cast<const UInt32*>(port.pixels.get() + offset);
        auto* before = reinterpret_cast<UInt32*>(window->shadow.data() + offset);
        int first = dirty.left(), last = dirty.right();
        while (first <= last && now[first] == before[first]) ++first;
        if (first > last) continue;
        while (now[last] == before[last]) --last;
        std::memcpy(before + first, now + first, std::size_t(last - first + 1) * 4);
        auto* line = reinterpret_cast<QRgb*>(window->presented.scanLine(y));
        for (int x = first; x <= last; ++x) {
            const auto* p = reinterpret_cast<const UInt8*>(now + x);
            line[x] = 0xFF000000u | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
        }
        changed |= QRect(first, y, last - first + 1, 1);
    }
    if (!changed.isEmpty()) window->view->update(changed);
}

}  // namespace

namespace {

// A window shows at most this many new pictures a second. Drawing goes on
// into its port in between; every picture shows all of it.
constexpr double kPresentationsPerSecond = 25.0;
// When no event-loop timer comes along to present, a timer of its own does,
// this much after the presentation was due.
constexpr int kLatePresentationMilliseconds = 25;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QTimer& LatePresentationTimer() {
    static QTimer* timer = [] {
        auto* t = new QTimer(qApp);
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, [] { PresentDueWindows(); });
        return t;
    }();
    return *timer;
}

}  // namespace

void NotePortChanged(WindowRef window, const Rect& r) {
    window->pending |= QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (window->presentQueued) return;
    window->presentQueued = true;
    gAwaitingPresentation.push_back(window);
    if (!LatePresentationTimer().isActive()) {
        const double due = window->lastPresented + 1.0 / kPresentationsPerSecond - SteadySeconds();
        LatePresentationTimer().start(std::max(0, int(due * 1000.0)) + kLatePresentationMilliseconds);
    }
}

// Presents the windows whose next picture is due. Runs after the event-loop
// timers (the idle cycle while recording), so presenting adds no wake-up of
// its own then.
void PresentDueWindows() {
    const double now = SteadySeconds();
    std::vector<WindowRef> waiting;
    for (WindowRef window : gAwaitingPresentation) {
        if (now - window->lastPresented >= 1.0 / kPresentationsPerSecond) {
            window->lastPresented = now;
            PresentChanges(window);
        } else {
            waiting.push_back(window);
        }
    }
    gAwaitingPresentation.swap(waiting);
    if (gAwaitingPresentation.empty()) {
        LatePresentationTimer().stop();
    } else if (!LatePresentationTimer().isActive()) {
        LatePresentationTimer().start(int(1000.0 / kPresentationsPerSecond) + kLatePresentationMilliseconds);
    }
}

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

OSStatus TrackMouseLocation(GrafPtr port, Point* point, MouseTrackingResult* result) {
    std::pair<Point, MouseTrackingResult> next;
    if (!gQueuedTracking.empty()) {
        next = gQueuedTracking.front();
        gQueuedTracking.pop_front();
    } else if (!(QApplication::mouseButtons() & Qt::LeftButton)) {
        next = {gMouseGlobal, kMouseTrackingMouseUp};  // the button went up before tracking began
    } else {
        QEventLoop loop;
        gTrackingLoop = &loop;
        loop.exec();
        gTrackingLoop = nullptr;
        next = gTrackedEvent;
    }
    NoteMouse(next.first);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    *point = next.first;
    GlobalToLocal(point);
    SetPort(saved);
    *result = next.second;
    return noErr;
}
