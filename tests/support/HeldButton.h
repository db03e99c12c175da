// A real mouse button for tests, through the window system.
#pragma once

#include "Toolbox.h"

#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <functional>

// Presses the left button in a window through the window system, as a real
// mouse does, and runs each step from the loop in which the drag waits for the
// mouse. The steps follow the events of the window, which sees the mouse
// even outside its widgets. Whatever the steps did, the button is up again
// afterwards.
class HeldButton : public QObject {
public:
    explicit HeldButton(WindowRef window)
        : view(GetWindowContentWidget(window)), handle(view->window()->windowHandle()) {}

    void Press(Point at, std::deque<std::function<void()>> thenSteps) {
        steps = std::move(thenSteps);
        handle->installEventFilter(this);
        QTest::mousePress(handle, Qt::LeftButton, {}, Local(at));
        handle->removeEventFilter(this);
        steps.clear();
        if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
            Send(at, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        }
    }
    void Send(Point at, Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type) {
        const QPoint local = Local(at);
        qt_handleMouseEvent(handle, local, handle->mapToGlobal(local), state, button, type, {}, ++timestamp);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The move that Qt's test input sends ahead of the press is not yet part of the drag.
        const auto type = event->type();
        pressed = pressed || type == QEvent::MouseButtonPress;
        if (pressed && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove) && !steps.empty()) {
            QTimer::singleShot(0, this, steps.front());
            steps.pop_front();
        }
        return false;
    }

private:
    QPoint Local(Point at) const { return view->mapTo(view->window(), QPoint(at.h, at.v)); }
    QWidget* view;
    QWindow* handle;
    std::deque<std::function<void()>> steps;
    bool pressed = false;
    static inline int timestamp = 2000000;
};
