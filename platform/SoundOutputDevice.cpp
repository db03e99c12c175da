// Chooses the sound output device: the system's, or the one tests put in its place.
#include "SoundOutputDevice.h"

#include "PulseSoundOutput.h"

namespace {

std::function<std::unique_ptr<SoundOutputDevice>()> gFactory;

}  // namespace

std::unique_ptr<SoundOutputDevice> CreateSoundOutputDevice() {
    if (gFactory) return gFactory();
    return CreateSystemSoundOutputDevice();
}

std::unique_ptr<SoundOutputDevice> CreateSystemSoundOutputDevice() { return CreatePulseSoundOutput(); }

void SetSoundOutputDeviceFactory(std::function<std::unique_ptr<SoundOutputDevice>()> factory) {
    gFactory = std::move(factory);
}
