// The sound input settings dialog: which input to record from, and its level.
#pragma once

#include "SoundInputDevice.h"

// Shows the dialog modally; an accepted choice is used from the next start.
void RunSoundSettingsDialog(SoundInputDevice& device);
// Replaces the dialog (tests); the function receives the device.
void SetSoundSettingsDialogScript(std::function<void(SoundInputDevice&)> script);
