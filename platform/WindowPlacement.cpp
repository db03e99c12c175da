// Where windows are and where they may go: the window's content rectangle and
// size limits, and the screens' usable areas.
#include "WindowInternals.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

Rect ToRect(const QRect& r) {
    return MakeRect(SInt16(r.top()), SInt16(r.left()), SInt16(r.top() + r.height()), SInt16(r.left() + r.width()));
}

}  // namespace

Rect GetWindowContentBounds(WindowRef window) {
    if (!window) return MakeRect(0, 0, 0, 0);
    return ToRect(QRect(window->view->mapToGlobal(QPoint(0, 0)), window->view->size()));
}

bool CanSizeWindow(WindowRef window, short width, short height) {
    if (!window || window->frame->minimumSize() == window->frame->maximumSize()) return false;
    const QSize minimum = window->view->minimumSize();
    const QSize maximum = window->view->maximumSize();
    return width >= minimum.width() && height >= minimum.height() && width <= maximum.width() &&
           height <= maximum.height();
}

std::vector<Rect> GetScreenBounds() {
    std::vector<Rect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(ToRect(screen->availableGeometry()));
    return screens;
}
