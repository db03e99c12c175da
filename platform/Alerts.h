// Alerts: a modal message box with one OK button. Tests give a scripted
// answer instead, so no test ever waits on a real box.
#pragma once

#include "MacTypes.h"

#include <QString>
#include <functional>

enum AlertType : SInt16 { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };
constexpr SInt16 kAlertStdAlertOKButton = 1;

// Shows the message (one short sentence) and its explanation in an
// application-modal box and waits until the user dismisses it; outItemHit
// (may be null) receives the button chosen.
OSErr StandardAlert(AlertType alertType, const QString& error, const QString& explanation, SInt16* outItemHit);
// Replaces the box; the function receives what the box would show and returns
// the button chosen. An empty function brings the real box back.
void SetStandardAlertScript(std::function<SInt16(AlertType, const QString&, const QString&)> script);
