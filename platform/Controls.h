// Controls: push buttons and edit text fields that the interface file places in
// a window, found by signature and ID.
#pragma once

#include "Windows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
using ControlPartCode = SInt16;

struct ControlID {
    OSType signature;
    SInt32 id;
};

constexpr ControlPartCode kControlNoPart = 0;
constexpr ControlPartCode kControlEditTextPart = 5;
constexpr ControlPartCode kControlButtonPart = 10;
constexpr OSType kControlEditTextTextTag = 'text';

// errUnknownControl when the window has no control with that signature and ID.
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
OSStatus GetControlID(ControlRef control, ControlID* outID);
// Part 10 shows a button pressed; part 0 releases it.
OSStatus HiliteControl(ControlRef control, ControlPartCode part);
ControlPartCode GetControlHilite(ControlRef control);
OSStatus SetControlData(ControlRef control, ControlPartCode part, OSType tag, long size, const void* data);
OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, OSType tag, long* outSize);
OSStatus GetControlData(ControlRef control, ControlPartCode part, OSType tag, long bufferSize, void* buffer,
                        long* actualSize);
void Draw1Control(ControlRef control);
EventTargetRef GetControlEventTarget(ControlRef control);
// Sends the control-hit event a click on the control sends.
void SendControlHit(ControlRef control);
