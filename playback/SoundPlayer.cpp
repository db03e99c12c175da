/*
 * Turns a play command into a stretch of samples, hands it to the output device, and lets an event
 * loop timer keep the cursor in step until the sound ends. StartOrStopPlaying chooses by
 * isPlaying, which is set once the device has started and cleared by StopPlaying. The timer calls
 * FollowOutput, which may itself end the playing. The setters must have supplied the other objects
 * before a start.
 */
#include "SoundPlayer.h"

#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "PlayCursor.h"
#include "RamSoundBuffer.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <algorithm>
#include <cstdio>

SoundPlayer::SoundPlayer() : outputDevice(CreateSoundOutputDevice()) {}

SoundPlayer::~SoundPlayer() {
    // The timer carries a bare pointer to this object, so it must not outlive it.
    if (playTimer) RemoveEventLoopTimer(playTimer);
    outputDevice->Stop();
}

void SoundPlayer::StartOrStopPlaying() {
    if (isPlaying) {
        StopPlaying();
    } else {
        StartPlaying();
    }
}

void SoundPlayer::StartPlaying() {
    int64_t first = 0, count = 0;
    if (isPlaying || soundSourceInterface->GetIsRecording() || !CalculatePlayRange(&first, &count)) {
        SysBeep(1);
        return;
    }
    if (outputDevice->Start(ramSoundBuffer->GetStart() + first, count) != noErr) {
        ReportFailure("cannot play");
        return;
    }
    firstSample = first;
    numSamples = count;
    isPlaying = true;
    InstallEventLoopTimer(GetMainEventLoop(), 0.0, 1.0 / sCursorUpdatesPerSec, PlayTimer, this, &playTimer);
}

void SoundPlayer::StopPlaying() {
    if (!isPlaying) return;
    outputDevice->Stop();
    RemoveEventLoopTimer(playTimer);
    playTimer = nullptr;
    playCursor->Hide();
    isPlaying = false;
}

bool SoundPlayer::CalculatePlayRange(int64_t* first, int64_t* count) {
    const int64_t recorded = ramSoundBuffer->GetBufferNumRecordedShorts();
    MainWindowSelection& selection = *mainWindow->GetMainWindowSelection();
    if (selection.HasSelection()) return selection.CalculateSampleRange(recorded, first, count);
    const int64_t windowStart = mainWindow->GetWindowBufferPosition()->GetWindowPositionInBuffer();
    // Both ends are held inside the recording: with 1000 samples recorded, a window at 800
    // spanning 500 gives start 800, end 1000 and count 200. A window wholly past the recording
    // gives count 0.
    const int64_t start = std::clamp<int64_t>(windowStart, 0, recorded);
    const int64_t end = std::clamp<int64_t>(windowStart + mainWindow->CalculateWindowRangeInBufferShorts(), start,
                                            recorded);
    *first = start;
    *count = end - start;
    return *count > 0;
}

void SoundPlayer::PlayTimer(EventLoopTimerRef, void* userData) { static_cast<SoundPlayer*>(userData)->FollowOutput(); }

void SoundPlayer::FollowOutput() {
    if (outputDevice->HasFailed()) {
        ReportFailure("the sound output stopped");
        StopPlaying();
        return;
    }
    if (outputDevice->HasFinished()) {
        StopPlaying();
        return;
    }
    // Multiplying before dividing keeps fractions of a second: 500000 microseconds at 44100
    // samples a second give 22050.
    const int64_t played = outputDevice->ProcessedMicroseconds() * RamSoundBuffer::sSampleRate / 1000000;
    playCursor->ShowAtSample(firstSample + std::clamp<int64_t>(played, 0, numSamples - 1));
}

void SoundPlayer::ReportFailure(const char* what) const {
    SysBeep(1);
    std::fprintf(stderr, "TarvolinLive: %s: %s\n", what, qPrintable(outputDevice->LastError()));
}
