// Offers, at start-up, the take the last run did not finish (it crashed, was
// killed, or the power went during a take): Recover shows it as a recording
// just ended, not yet saved; Discard empties the take file.
#pragma once

#include <functional>

class DataWindow;
class RamSoundBuffer;
class RamSoundBufferProgressBar;
class TakeFile;
class WindowBufferPosition;

class TakeRecovery {
public:
    void SetTakeFile(TakeFile* f) { takeFile = f; }
    void SetRamSoundBuffer(RamSoundBuffer* b) { ramSoundBuffer = b; }
    void SetWindowBufferPosition(WindowBufferPosition* p) { windowBufferPosition = p; }
    void SetDataWindow(DataWindow* d) { dataWindow = d; }
    void SetRamSoundBufferProgressBar(RamSoundBufferProgressBar* bar) { ramSoundBufferProgressBar = bar; }

    // Told, after the answer, whether the take was recovered; empty for none.
    void SetAnsweredListener(std::function<void(bool recovered)> listener) { answeredListener = std::move(listener); }

    // Asks only when the take file holds an unfinished take.
    void OfferRecovery();

private:
    void ShowTake(int numShorts);

    std::function<void(bool)> answeredListener;
    TakeFile* takeFile = nullptr;
    RamSoundBuffer* ramSoundBuffer = nullptr;
    WindowBufferPosition* windowBufferPosition = nullptr;
    DataWindow* dataWindow = nullptr;
    RamSoundBufferProgressBar* ramSoundBufferProgressBar = nullptr;
};
