// The player: plays the selection's stretch of the recording, or the main
// window's when there is no selection, through the sound output, and moves the
// play cursor with the sound the output has processed. Playing is refused
// while recording.
#pragma once

#include "Toolbox.h"

#include <cstdint>
#include <memory>

class MainWindow;
class PlayCursor;
class RamSoundBuffer;
class SoundSourceInterface;

class SoundPlayer {
public:
    // The cursor moves at least this often while playing.
    static constexpr double sCursorUpdatesPerSec = 30.0;

    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void SetSoundSourceInterface(SoundSourceInterface* s) { soundSourceInterface = s; }
    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }
    void SetMainWindow(MainWindow* w) { mainWindow = w; }
    void SetPlayCursor(PlayCursor* c) { playCursor = c; }

    // Stops what plays, or else starts playing.
    void StartOrStopPlaying();
    // Refused with a beep while recording or when there is nothing to play;
    // a beep and a line on the error output when the output fails.
    void StartPlaying();
    void StopPlaying();
    bool GetIsPlaying() const { return isPlaying; }
    // The samples a start plays now: the selection's time, else the window's,
    // within the recording. False when that is empty.
    bool CalculatePlayRange(int64_t* first, int64_t* count);
    int64_t GetFirstSample() const { return firstSample; }
    SoundOutputDevice* GetOutputDevice() const { return outputDevice.get(); }
    EventLoopTimerRef GetPlayTimer() const { return playTimer; }

    // Moves the cursor to the sound the output has processed, and ends the
    // playing when all is played or the output broke down.
    static void PlayTimer(EventLoopTimerRef timer, void* userData);

private:
    void FollowOutput();
    void ReportFailure(const char* what) const;

    std::unique_ptr<SoundOutputDevice> outputDevice;
    SoundSourceInterface* soundSourceInterface = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    MainWindow* mainWindow = nullptr;
    PlayCursor* playCursor = nullptr;
    EventLoopTimerRef playTimer = nullptr;
    int64_t firstSample = 0;
    int64_t numSamples = 0;
    bool isPlaying = false;
};
