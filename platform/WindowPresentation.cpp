// Presentation of what is drawn into window ports: the changed pixels go to
// the screen at most 25 times a second.
#include "SteadyClock.h"
#include "WindowInternals.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace {

std::vector<WindowRef> gAwaitingPresentation;  // windows with changes not yet shown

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
        // Most rows of a redrawn area come out as they were; the library's
        // comparison tells so a few times faster than a pixel loop.
        if (std::memcmp(now + first, before + first, std::size_t(last - first + 1) * 4) == 0) continue;
        while (now[first] == before[first]) ++first;
        while (now[last] == before[last]) --last;
        std::memcpy(before + first, now + first, std::size_t(last - first + 1) * 4);
        auto* line = reinterpret_cast<QRgb*>(window->presented.scanLine(y));
        for (int x = first; x <= last; ++x) line[x] = PortPixelToRgb(reinterpret_cast<const UInt8*>(now + x));
        changed |= QRect(first, y, last - first + 1, 1);
    }
    if (!changed.isEmpty()) window->view->update(changed);
}

// A window shows at most this many new pictures a second. Drawing goes on
// into its port in between; every picture shows all of it.
constexpr double kPresentationsPerSecond = 25.0;
// When no event-loop timer comes along to present, a timer of its own does,
// this much after the presentation was due.
constexpr int kLatePresentationMilliseconds = 25;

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


void ForgetPresentation(WindowRef window) {
    gAwaitingPresentation.erase(std::remove(gAwaitingPresentation.begin(), gAwaitingPresentation.end(), window),
                                gAwaitingPresentation.end());
}
