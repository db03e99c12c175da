/*
 * Picks the maker of the sound input device: the installed factory if there is one, otherwise the
 * Pulse input. Setting an empty factory restores the latter.
 */
#include "SoundInputDevice.h"

#include "PulseSoundInput.h"


namespace {

std::function<std::unique_ptr<SoundInputDevice>()> gFactory;

}  // namespace

std::unique_ptr<SoundInputDevice> CreateSoundInputDevice() {
    if (gFactory) return gFactory();
    return CreateSystemSoundInputDevice();
}

std::unique_ptr<SoundInputDevice> CreateSystemSoundInputDevice() { return CreatePulseSoundInput(); }

void SetSoundInputDeviceFactory(std::function<std::unique_ptr<SoundInputDevice>()> factory) {
    gFactory = std::move(factory);
}
