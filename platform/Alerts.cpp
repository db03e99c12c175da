/*
 * Shows an alert as a modal Qt box, or passes its texts to an installed script that answers in its
 * place. The script is kept for the whole program, so it answers each later alert until an empty
 * one is set.
 */
#include "Alerts.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

std::function<SInt16(AlertType, const QString&, const QString&)> gScript;

QMessageBox::Icon IconOf(AlertType alertType) {
    switch (alertType) {
        case kAlertStopAlert: return QMessageBox::Critical;
        case kAlertNoteAlert: return QMessageBox::Information;
        case kAlertCautionAlert: return QMessageBox::Warning;
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

OSErr StandardAlert(AlertType alertType, const QString& error, const QString& explanation, SInt16* outItemHit) {
    // The real box has OK as its only button, so this stands however the box is closed; only a
    // script can change it.
    SInt16 itemHit = kAlertStdAlertOKButton;
    if (gScript) {
        itemHit = gScript(alertType, error, explanation);
    } else {
        QMessageBox box(IconOf(alertType), QCoreApplication::applicationName(), error, QMessageBox::Ok);
        box.setInformativeText(explanation);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }
    if (outItemHit) *outItemHit = itemHit;
    return noErr;
}

void SetStandardAlertScript(std::function<SInt16(AlertType, const QString&, const QString&)> script) {
    gScript = std::move(script);
}
