/*
 * Hands queued chunks to the caller that polls, and counts opens, starts and stops, refused ones
 * included. Start and Stop set the flag that NextChunk checks, so queued sound waits until a start
 * succeeds.
 */
#include "ScriptedSoundInput.h"

#include <algorithm>
#include <cstring>

void SoundInputScript::QueueBytes(std::vector<char> bytes, short writeType) {
    queue.push_back(Chunk{std::move(bytes), false, writeType});
}

// 2000 samples in chunks of 882 are queued as 882, 882 and 236. chunkSamples must be above zero,
// or the loop would not advance.
void SoundInputScript::QueueSamples(const std::vector<int16_t>& samples, int chunkSamples) {
    for (std::size_t first = 0; first < samples.size(); first += std::size_t(chunkSamples)) {
        const std::size_t count = std::min(samples.size() - first, std::size_t(chunkSamples));
        std::vector<char> bytes(count * 2);
        std::memcpy(bytes.data(), samples.data() + first, bytes.size());
        QueueBytes(std::move(bytes));
    }
}

void SoundInputScript::QueueNullChunk() { queue.push_back(Chunk{{}, true, kSoundWriteAppend}); }

OSStatus ScriptedSoundInput::Open(int, int, int) {
    ++script->opens;
    return script->refuseOpen ? kSoundInputOpenErr : noErr;
}

OSStatus ScriptedSoundInput::Start() {
    ++script->starts;
    if (script->refuseStart) return kSoundInputStartErr;
    script->started = true;
    return noErr;
}

OSStatus ScriptedSoundInput::Stop() {
    ++script->stops;
    // A refused stop leaves started set, so chunks keep coming.
    if (script->refuseStop) return kSoundInputStopErr;
    script->started = false;
    return noErr;
}

// Like the real input, sound arrives only while started.
bool ScriptedSoundInput::NextChunk(int, const char** data, int* length, short* writeType) {
    if (!script->started || script->queue.empty()) return false;
    // Kept in a member because the caller gets a bare pointer into its bytes, which the next chunk
    // delivered replaces.
    current = std::move(script->queue.front());
    script->queue.pop_front();
    *data = current.nullData ? nullptr : current.bytes.data();
    *length = int(current.bytes.size());
    *writeType = current.writeType;
    script->deliveredLengths.push_back(*length);
    return true;
}
