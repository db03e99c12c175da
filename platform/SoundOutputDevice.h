// The sound output device: plays one stretch of 44100 Hz mono 16-bit samples
// at a time and tells how much of it the output has processed, so a cursor
// can follow the sound itself. Tests put a scripted device in its place.
#pragma once

#include "MacTypes.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

constexpr OSStatus kSoundOutputOpenErr = -210;   // no output device could be opened
constexpr OSStatus kSoundOutputStartErr = -211;  // the device refused to start

class SoundOutputDevice {
public:
    virtual ~SoundOutputDevice() = default;
    // Starts playing count samples from samples, which must stay valid and
    // unchanged until Stop. A device that is playing stops first.
    virtual OSStatus Start(const int16_t* samples, int64_t count) = 0;
    virtual void Stop() = 0;
    // Microseconds of the sound that the output has processed since the start.
    virtual int64_t ProcessedMicroseconds() const = 0;
    // Whether the output has played all the sound, or broke down while playing.
    virtual bool HasFinished() const = 0;
    // Whether it broke down while playing (for example, its device vanished).
    virtual bool HasFailed() const = 0;
    // Human-readable reason of the last failure, for the error output.
    virtual QString LastError() const = 0;
    // Output choice, used from the next start; empty means the system's default.
    virtual void SelectOutput(const QByteArray& deviceId) = 0;
    virtual QByteArray SelectedOutput() const = 0;
};

// Makes the device the application uses: the system's sound output, unless
// tests put a factory in place.
std::unique_ptr<SoundOutputDevice> CreateSoundOutputDevice();
// The system's sound output, whatever factory is in place.
std::unique_ptr<SoundOutputDevice> CreateSystemSoundOutputDevice();
void SetSoundOutputDeviceFactory(std::function<std::unique_ptr<SoundOutputDevice>()> factory);
