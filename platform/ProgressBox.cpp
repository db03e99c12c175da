#include "ProgressBox.h"

#include "CarbonEvents.h"

#include <algorithm>

#include <QCoreApplication>
#include <QProgressDialog>

namespace {
std::function<bool(double)> gScript;
constexpr int kSteps = 1000;
}  // namespace

ProgressBox::ProgressBox(const QString& label, int showAfterMs) {
    if (gScript) return;
    dialog = std::make_unique<QProgressDialog>(label, "Cancel", 0, kSteps);
    dialog->setWindowTitle(QCoreApplication::applicationName());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(showAfterMs);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // Escape rejects the dialog; the Cancel button emits canceled.
    QObject::connect(dialog.get(), &QProgressDialog::canceled, [this] { cancelled = true; });
    QObject::connect(dialog.get(), &QDialog::rejected, [this] { cancelled = true; });
    dialog->setValue(0);
}

ProgressBox::~ProgressBox() = default;

// The events go through only when the bar moves a step, so a fast read pays
// for at most a thousand passes. Before the box shows, user input waits: the
// windows behind it are not yet blocked.
bool ProgressBox::Update(double fraction) {
    if (gScript) return gScript(fraction);
    const int permille = int(std::clamp(fraction, 0.0, 1.0) * kSteps);
    if (permille != shownPermille) {
        shownPermille = permille;
        dialog->setValue(permille);
        QCoreApplication::processEvents(dialog->isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
    }
    return !cancelled && !ApplicationQuitRequested();
}

void SetProgressBoxScript(std::function<bool(double)> script) { gScript = std::move(script); }
