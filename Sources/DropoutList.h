// The dropouts of the take: where the input lost sound while recording, and
// how much. The take itself holds only what arrived; the list says where it
// is not whole. Each dropout found is shown at once: a tick in the main
// window, a mark on the progress bar and a count in the data window. A save
// names them on the error output and lists them beside the saved file.
#pragma once

#include "SoundInputDevice.h"

#include <QString>

#include <cstdint>
#include <vector>

class DataWindow;
class MainWindow;
class RamSoundBufferProgressBar;

class DropoutList {
public:
    void SetMainWindow(MainWindow* w) { mainWindow = w; }
    void SetDataWindow(DataWindow* d) { dataWindow = d; }
    void SetRamSoundBufferProgressBar(RamSoundBufferProgressBar* b) { progressBar = b; }

    // A new take, recorded or opened, starts without dropouts.
    void Clear();
    // Takes in what the input found since the start of the take; the list
    // already holds the first of them.
    void Update(const std::vector<SoundInputDropout>& found);
    const std::vector<SoundInputDropout>& GetDropouts() const { return dropouts; }
    // Whether a dropout lies before one of the samples first..end-1.
    bool AnyIn(int64_t first, int64_t end) const;

    // The take's samples first..first+count-1 were saved at path: the
    // dropouts inside them go, timed from the file's start, into one line on
    // the error output and into a list beside the file. A file without
    // dropouts has no list; an old one of the name is removed.
    void ListForSave(const QString& path, int64_t first, int64_t count) const;
    // The list's name for a sound file: "take.aiff" gives "take.dropouts.txt".
    static QString ListPath(const QString& soundPath);

private:
    std::vector<SoundInputDropout> dropouts;
    MainWindow* mainWindow = nullptr;
    DataWindow* dataWindow = nullptr;
    RamSoundBufferProgressBar* progressBar = nullptr;
};
