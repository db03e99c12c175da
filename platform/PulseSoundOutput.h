// The system's sound output: a playback stream of the sound server's own
// client library, libpulse, which PulseAudio and PipeWire's pulse server both
// speak. A thread of the library feeds the stream from the caller's samples
// as the server asks for them, so a busy main thread never starves it, and
// the stream is drained at the end, so the last of the sound is heard.
#pragma once

#include "SoundOutputDevice.h"

#include <memory>

std::unique_ptr<SoundOutputDevice> CreatePulseSoundOutput();
