// A sound input for tests: hands over queued chunks when polled, and can be
// told to refuse opening, starting or stopping. The script outlives the device
// so a test can keep steering it after the application took the device.
#pragma once

#include "SoundInputDevice.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// The samples of one chunk of input: 1/50 s, as the sound input hands it over.
inline constexpr int kChunkSamples = 882;

struct SoundInputScript {
    struct Chunk {
        std::vector<char> bytes;
        bool nullData = false;
        short writeType = kSoundWriteAppend;
    };

    // Queues raw bytes as one chunk.
    void QueueBytes(std::vector<char> bytes, short writeType = kSoundWriteAppend);
    // Queues samples as chunks of at most chunkSamples samples.
    void QueueSamples(const std::vector<int16_t>& samples, int chunkSamples = kChunkSamples);
    void QueueNullChunk();

    std::deque<Chunk> queue;
    bool refuseOpen = false;
    bool refuseStart = false;
    bool refuseStop = false;
    bool failed = false;  // the device broke down while started
    qint64 lostBytes = 0;  // sound the device says it had no room for
    std::vector<SoundInputDropout> dropouts;  // input the device says was lost
    int opens = 0, starts = 0, stops = 0, pauses = 0, resumes = 0;
    bool started = false;
    std::vector<int> deliveredLengths;
    QByteArray selectedInput;
    double level = 1.0;
};

class ScriptedSoundInput : public SoundInputDevice {
public:
    explicit ScriptedSoundInput(std::shared_ptr<SoundInputScript> script) : script(std::move(script)) {}

    OSStatus Open(int sampleRate, int channels, int bitsPerSample) override;
    OSStatus Start() override;
    OSStatus Stop() override;
    void Pause() override { ++script->pauses; }
    void Resume() override { ++script->resumes; }
    bool NextChunk(int maxBytes, const char** data, int* length, short* writeType) override;
    double SecondsUntilChunk(int) const override { return 0.0; }  // tests drive every pass
    bool HasFailed() const override { return script->failed; }
    QString LastError() const override { return "scripted failure"; }
    qint64 LostBytes() const override { return script->lostBytes; }
    const std::vector<SoundInputDropout>& Dropouts() const override { return script->dropouts; }
    void SelectInput(const QByteArray& deviceId) override { script->selectedInput = deviceId; }
    QByteArray SelectedInput() const override { return script->selectedInput; }
    void SetInputLevel(double value) override { script->level = value; }
    double InputLevel() const override { return script->level; }

private:
    std::shared_ptr<SoundInputScript> script;
    SoundInputScript::Chunk current;
};
