// The system's sound input: a record stream of the sound server's own client
// library, libpulse, which PulseAudio and PipeWire's pulse server both speak.
// A thread of the library reads the stream as it arrives and keeps what the
// application has not yet taken, so a busy main thread loses nothing; the
// stream itself asks for one chunk at a time, so the sound is there within a
// chunk of reaching the server. A server that goes away during a take is
// looked for again, and the take goes on with the gap marked.
#pragma once

#include "SoundInputDevice.h"

#include <memory>

std::unique_ptr<SoundInputDevice> CreatePulseSoundInput();
