// The sound input device: opened once for 44100 Hz mono 16-bit, started and
// stopped with a status, told when a settings dialog is open, and polled for
// the sound that has arrived. Tests put a scripted device in its place.
#pragma once

#include "MacTypes.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

constexpr OSStatus kSoundInputOpenErr = -200;   // no input device could be opened
constexpr OSStatus kSoundInputStartErr = -201;  // the device refused to start
constexpr OSStatus kSoundInputStopErr = -202;   // the device refused to stop

// Write types of a delivered chunk.
constexpr short kSoundWriteAppend = 0;
constexpr short kSoundWriteReserve = 1;

// A stretch of input that was lost: it belongs before sample position of the
// sound handed over since the start, and lacks length samples.
struct SoundInputDropout {
    int64_t position = 0;
    int64_t length = 0;
    bool operator==(const SoundInputDropout&) const = default;
};

class SoundInputDevice {
public:
    virtual ~SoundInputDevice() = default;
    virtual OSStatus Open(int sampleRate, int channels, int bitsPerSample) = 0;
    virtual OSStatus Start() = 0;
    virtual OSStatus Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The next chunk of maxBytes that has arrived; once the device has
    // stopped, the last one may be shorter. Returns false when none is
    // waiting. data may be null (an empty announcement); it stays valid until
    // the next call.
    virtual bool NextChunk(int maxBytes, const char** data, int* length, short* writeType) = 0;
    // Seconds until a whole chunk of chunkBytes can have arrived, judged from
    // what has arrived so far; 0 when one may be waiting already. A device
    // that is not started answers one chunk's duration.
    virtual double SecondsUntilChunk(int chunkBytes) const = 0;
    // Whether the device broke down while started (for example, it vanished).
    virtual bool HasFailed() const = 0;
    // Human-readable reason of the last failure, for the error output.
    virtual QString LastError() const = 0;
    // Bytes of sound that arrived since the start but found no room; known
    // once the device has stopped.
    virtual qint64 LostBytes() const = 0;
    // The stretches of input lost since the start, in the order found. The
    // sound handed over is what arrived, with nothing put in their place.
    virtual const std::vector<SoundInputDropout>& Dropouts() const = 0;
    // Input choice and level (0..1), used from the next start.
    virtual void SelectInput(const QByteArray& deviceId) = 0;
    virtual QByteArray SelectedInput() const = 0;
    virtual void SetInputLevel(double level) = 0;
    virtual double InputLevel() const = 0;
};

// Makes the device the application uses: the system's sound input, unless
// tests put a factory in place.
std::unique_ptr<SoundInputDevice> CreateSoundInputDevice();
// The system's sound input, whatever factory is in place.
std::unique_ptr<SoundInputDevice> CreateSystemSoundInputDevice();
void SetSoundInputDeviceFactory(std::function<std::unique_ptr<SoundInputDevice>()> factory);
