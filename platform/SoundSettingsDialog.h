// The sound settings dialog: which input to record from and its level, and
// which output to play through.
#pragma once

#include "SoundInputDevice.h"
#include "SoundOutputDevice.h"

// Shows the dialog modally; an accepted choice is used from the next start of
// recording or playing.
void RunSoundSettingsDialog(SoundInputDevice& input, SoundOutputDevice& output);
// Replaces the dialog (tests); the function receives the devices.
void SetSoundSettingsDialogScript(std::function<void(SoundInputDevice&, SoundOutputDevice&)> script);
