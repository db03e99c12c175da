/*
 * Works on the controls a window holds, each pairing an ID and highlight state with a Qt widget.
 * The widget's actual class decides what a call can do: text goes through a QLineEdit, the pressed
 * look through a QPushButton. Clicks leave here as control-hit events sent to the control's own
 * target.
 */
#include "WindowInternals.h"

#include <QLineEdit>
#include <QPushButton>
#include <cstring>

namespace {

QByteArray ControlText(ControlRef control) {
    auto* edit = qobject_cast<QLineEdit*>(control->widget.data());
    return edit ? edit->text().toUtf8() : QByteArray();
}

}  // namespace

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
    *outControl = nullptr;
    if (!window) return errUnknownControl;
    for (auto& control : window->controls) {
        // Signature and number must both match; the first such control wins.
        if (control->id.signature == id->signature && control->id.id == id->id) {
            *outControl = control.get();
            return noErr;
        }
    }
    return errUnknownControl;
}

OSStatus GetControlID(ControlRef control, ControlID* outID) {
    if (!control) return errUnknownControl;
    *outID = control->id;
    return noErr;
}

OSStatus HiliteControl(ControlRef control, ControlPartCode part) {
    if (!control) return errUnknownControl;
    control->hilite = part;
    // The part is recorded for every control, but only a push button shows it.
    if (auto* button = qobject_cast<QPushButton*>(control->widget.data())) button->setDown(part != kControlNoPart);
    return noErr;
}

ControlPartCode GetControlHilite(ControlRef control) { return control ? control->hilite : kControlNoPart; }

OSStatus SetControlData(ControlRef control, ControlPartCode, OSType tag, long size, const void* data) {
    auto* edit = control ? qobject_cast<QLineEdit*>(control->widget.data()) : nullptr;
    if (!edit || tag != kControlEditTextTextTag) return errUnknownControl;
    // The size counts UTF-8 bytes, so the data needs no terminating zero.
    edit->setText(QString::fromUtf8(static_cast<const char*>(data), int(size)));
    return noErr;
}

OSStatus GetControlDataSize(ControlRef control, ControlPartCode, OSType tag, long* outSize) {
    if (!control || tag != kControlEditTextTextTag) return errUnknownControl;
    *outSize = ControlText(control).size();
    return noErr;
}

OSStatus GetControlData(ControlRef control, ControlPartCode, OSType tag, long bufferSize, void* buffer,
                        long* actualSize) {
    if (!control || tag != kControlEditTextTextTag) return errUnknownControl;
    const QByteArray text = ControlText(control);
    // Copies no terminating zero; actualSize gives the full length even when the buffer held less.
    std::memcpy(buffer, text.constData(), std::min<long>(bufferSize, text.size()));
    if (actualSize) *actualSize = text.size();
    return noErr;
}

void Draw1Control(ControlRef control) {
    if (control && control->widget) control->widget->update();
}

EventTargetRef GetControlEventTarget(ControlRef control) { return control ? &control->target : nullptr; }

void SendControlHit(ControlRef control) {
    EventRef event;
    CreateEvent(nullptr, kEventClassControl, kEventControlHit, 0, 0, &event);
    // The parameter's bytes are the control pointer itself, not the control.
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    SendEventToEventTarget(event, &control->target);
    // Handlers have already run when the send returns, so the event can go.
    ReleaseEvent(event);
}
