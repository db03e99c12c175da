// File-backed memory: a file mapped into this process and shared with the
// disk, so that what is written to it outlives the process. The file is
// locked for one process at a time. It grows only through Grow, which gives
// every byte disk space first: a write to a mapped page without disk space
// behind it (past the end, or on a full disk) would end the process. Tests
// put a scripted twin in place to make the disk refuse.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class FileBackedMemory {
public:
    virtual ~FileBackedMemory() = default;
    // The mapping: the whole capacity asked for, from the file's first byte.
    // Only the first Size() bytes may be touched.
    virtual char* Data() const = 0;
    virtual int64_t Size() const = 0;
    // Grows the file to at least bytes, with disk space behind every byte up
    // to there; false when the disk refuses (full, or a limit).
    virtual bool Grow(int64_t bytes) = 0;
    // Cuts the file to bytes, which gives the disk space back.
    virtual void Shrink(int64_t bytes) = 0;
};

struct FileBackedMemoryOpening {
    std::unique_ptr<FileBackedMemory> memory;  // null when the file could not be had
    bool busy = false;                         // another process holds the file's lock
    QString failure;                           // why not, when it is not busy
};

// Opens (or creates) the file at path, locks it for this process alone and
// maps capacity bytes of it. The file does not reach child processes.
FileBackedMemoryOpening OpenFileBackedMemory(const QString& path, int64_t capacity);
// The operating system's file-backed memory, whatever factory is in place.
FileBackedMemoryOpening OpenSystemFileBackedMemory(const QString& path, int64_t capacity);
void SetFileBackedMemoryFactory(std::function<FileBackedMemoryOpening(const QString&, int64_t)> factory);

// The per-user folder for state that outlives a run: $XDG_STATE_HOME, or
// ~/.local/state when that is not set or not an absolute path.
QString UserStateFolder();
