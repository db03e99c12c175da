// Asks before a take that is kept nowhere else is given up, by quitting, by
// opening a file or by starting a new recording over it: Save..., Discard or
// Cancel. The platform's own quit request (SIGTERM, the desktop's logout)
// does not come here; it cannot wait for an answer.
#pragma once

#include <functional>

class RamSoundBuffer;

class UnsavedTakeGuard {
public:
    enum Reason { kQuitting, kOpeningFile, kRecording };

    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }
    // Called before the take is saved: a take still going ends there, so the
    // file holds all of it up to that moment.
    void SetBeforeSaving(std::function<void()> end) { beforeSaving = std::move(end); }

    // True when the take may go: it was kept already, the user saved it now,
    // or chose to discard it.
    bool MayGiveUpTake(Reason reason);

private:
    RamSoundBuffer* ramSoundBuffer = nullptr;
    std::function<void()> beforeSaving;
};
