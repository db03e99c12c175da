// The sound input: opened once at start-up for 44100 Hz mono 16-bit, started
// and stopped on request, and polled from the idle cycle. Each chunk of 1/50 s
// that has arrived goes to the level meter, the recording buffer and the
// elapsed-time readout, in that order.
#pragma once

#include "Toolbox.h"

#include <memory>

class DataWindow;
class DropoutList;
class LevelMeter;
class MainWindow;
class RamSoundBuffer;
class RamSoundBufferProgressBar;
class WindowBufferPosition;

class SoundSourceInterface {
public:
    static constexpr int sChunkBytes = 1764;  // 882 samples, 1/50 s

    SoundSourceInterface();
    ~SoundSourceInterface();
    SoundSourceInterface(const SoundSourceInterface&) = delete;
    SoundSourceInterface& operator=(const SoundSourceInterface&) = delete;

    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }
    void SetRamSoundBufferProgressBar(RamSoundBufferProgressBar* b) { ramSoundBufferProgressBar = b; }
    void SetMainWindow(MainWindow* w) { mainWindow = w; }
    void SetWindowBufferPosition(WindowBufferPosition* p) { windowBufferPosition = p; }
    void SetDataWindow(DataWindow* d) { dataWindow = d; }
    void SetDropoutList(DropoutList* l) { dropoutList = l; }

    void StartRecording();
    void StopRecording();
    void DoIdle();  // hands over the chunks that have arrived
    // The dialog also offers the choice of output.
    void DoSoundSettingsDialog(SoundOutputDevice& output);
    bool GetIsRecording() const { return isRecording; }
    // Seconds until the input can have a whole chunk to hand over.
    double SecondsUntilNextChunk() const { return grabComp->SecondsUntilChunk(sChunkBytes); }
    UInt32 GetTimeStartedRecording() const { return timeStartedRecording; }
    SoundInputDevice* GetGrabComp() const { return grabComp.get(); }
    LevelMeter* GetLevelMeter() const { return levelMeter; }

    // The data callback: one chunk of length bytes, or an announcement without
    // data (null data or a reservation), which is ignored.
    static OSErr RawFrameProc(const char* data, int length, short writeType, SoundSourceInterface* self);

private:
    void Init();
    void ReportFailure(const char* what) const;
    void EndRecording();  // what follows a stop of the input
    void HandOverArrivedChunks();

    LevelMeter* levelMeter = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    RamSoundBufferProgressBar* ramSoundBufferProgressBar = nullptr;
    MainWindow* mainWindow = nullptr;
    WindowBufferPosition* windowBufferPosition = nullptr;
    DataWindow* dataWindow = nullptr;
    DropoutList* dropoutList = nullptr;
    std::unique_ptr<SoundInputDevice> grabComp;
    UInt32 timeStartedRecording = 0;
    bool isRecording = false;
};
