// A progress box for long work done on the main thread: a bar, a Cancel
// button, and Escape, which cancels as the button does. While it shows, the
// other windows take no input. Tests give a scripted answer instead.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;

class ProgressBox {
public:
    // The box appears once the work has lasted showAfterMs milliseconds, so
    // short work does not flash one on the screen.
    explicit ProgressBox(const QString& label, int showAfterMs = 400);
    ~ProgressBox();
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    // Shows the fraction done (0 to 1) and lets the events through; false once
    // the user cancelled or the application was asked to quit.
    bool Update(double fraction);

private:
    std::unique_ptr<QProgressDialog> dialog;
    bool cancelled = false;
    int shownPermille = -1;
};

// Replaces every progress box: the function receives the fraction done and
// returns false to cancel. An empty function brings the real box back.
void SetProgressBoxScript(std::function<bool(double)> script);
