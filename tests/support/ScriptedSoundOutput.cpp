#include "ScriptedSoundOutput.h"

OSStatus ScriptedSoundOutput::Start(const int16_t* samples, int64_t count) {
    ++script->starts;
    if (script->refuseStart) return kSoundOutputStartErr;
    script->played.assign(samples, samples + count);
    script->processedMicroseconds = 0;
    script->playing = true;
    return noErr;
}

void ScriptedSoundOutput::Stop() {
    ++script->stops;
    script->playing = false;
}

// Like the real output, it has finished once the whole sound is processed.
bool ScriptedSoundOutput::HasFinished() const {
    const int64_t duration = int64_t(script->played.size()) * 1000000 / 44100;
    return !script->playing || script->brokeDown || script->processedMicroseconds >= duration;
}
