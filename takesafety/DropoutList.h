// The dropouts of the take: where the input lost sound while recording, and
// how much. The take itself holds only what arrived; the list says where it
// is not whole. Each change is told at once to the listeners, which show it
// (a tick in the main window, a mark on the progress bar, a count in the
// data window). A save names them on the error output and lists them beside
// the saved file.
#pragma once

#include "SoundInputDevice.h"

#include <QString>

#include <cstdint>
#include <vector>

class DropoutList {
public:
    // Told of every change, in the order the listeners were added.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The list is empty now.
        virtual void DropoutsCleared(const DropoutList& list) = 0;
        // The dropouts from index first on are new; the list holds them already.
        virtual void DropoutsAdded(const DropoutList& list, std::size_t first) = 0;
    };

    // The listener must outlive the list, or be removed first.
    void AddListener(Listener* listener) { listeners.push_back(listener); }
    void RemoveListener(Listener* listener);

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
    std::vector<Listener*> listeners;
};
