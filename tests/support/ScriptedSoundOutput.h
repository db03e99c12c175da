// A sound output for tests: keeps the samples it was given to play, reports
// the processed time the test sets, and can be told to refuse starting. The
// script outlives the device so a test can keep steering it after the
// application took the device.
#pragma once

#include "SoundOutputDevice.h"

#include <vector>

struct SoundOutputScript {
    // Moves the processed time to the given number of samples of the sound,
    // rounded up to whole microseconds so that it reads back as that many.
    void ProcessSamples(int64_t samples) { processedMicroseconds = (samples * 1000000 + 44099) / 44100; }

    bool refuseStart = false;
    bool brokeDown = false;  // the output broke down while playing
    bool playing = false;
    int starts = 0, stops = 0;
    std::vector<int16_t> played;  // the samples of the last start
    int64_t processedMicroseconds = 0;
    QByteArray selectedOutput;
};

class ScriptedSoundOutput : public SoundOutputDevice {
public:
    explicit ScriptedSoundOutput(std::shared_ptr<SoundOutputScript> script) : script(std::move(script)) {}

    OSStatus Start(const int16_t* samples, int64_t count) override;
    void Stop() override;
    int64_t ProcessedMicroseconds() const override { return script->processedMicroseconds; }
    bool HasFinished() const override;
    bool HasFailed() const override { return script->playing && script->brokeDown; }
    QString LastError() const override { return "scripted failure"; }
    void SelectOutput(const QByteArray& deviceId) override { script->selectedOutput = deviceId; }
    QByteArray SelectedOutput() const override { return script->selectedOutput; }

private:
    std::shared_ptr<SoundOutputScript> script;
};
