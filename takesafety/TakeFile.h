// Keeps the take in a file of the per-user state folder, so that a take cut
// off by a crash, a kill or a power loss can be recovered at the next start.
// The file is this run's alone (it is locked), holds a small header with the
// recorded length and whether the take ended cleanly, and takes disk space
// only for what is recorded and a few seconds ahead. When no file can be had,
// or the disk fills up, the take lives in memory: one warning line on the
// error output says so, and the note listener is given a note to show.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class FileBackedMemory;

class TakeFile {
public:
    // The header before the samples; a page, so that the samples are
    // page-aligned in the mapping.
    static constexpr int64_t sHeaderBytes = 4096;
    // Disk space is reserved this far ahead of the last sample (5 s).
    static constexpr int64_t sReserveAheadBytes = 5 * 44100 * 2;
    // Instances running at once that each get a file of their own.
    static constexpr int sMostFiles = 8;

    explicit TakeFile(int64_t capacityBytes);
    ~TakeFile();
    TakeFile(const TakeFile&) = delete;
    TakeFile& operator=(const TakeFile&) = delete;

    // Told the note for the user when the take comes to live in memory.
    using NoteListener = std::function<void(const std::string& note)>;
    void SetNoteListener(NoteListener listener) { noteListener = std::move(listener); }

    // Takes the first take file of the state folder that no running instance
    // holds, preferring one with an unfinished take; without one the take
    // lives in memory.
    void Open();
    // The block a take is recorded into, capacityBytes long; null when the
    // take lives in memory.
    char* GetBlock() const { return block; }
    QString GetPath() const { return path; }
    // The bytes of the take the last run did not finish, found at Open; 0
    // when there is none.
    int64_t GetUnfinishedBytes() const { return unfinishedBytes; }

    // Makes sure the first endByte bytes of the block have disk space; false
    // when the disk refuses, after which nothing more may be written there.
    bool MakeRoom(int64_t endByte) { return endByte <= roomBytes || Reserve(endByte); }
    // The take in the block holds numBytes now and is not finished.
    void NoteRecorded(int64_t numBytes);
    // The take is kept elsewhere or was given up: nothing to recover.
    void MarkClean();
    // A new take begins: nothing recorded, and the old take's disk space given back.
    void StartTake();
    // The take goes on in memory from now on; the file keeps what it holds.
    void MoveToMemory(const char* reason);

private:
    struct Header;
    static int64_t UnfinishedBytesIn(const FileBackedMemory& file, int64_t capacityBytes);
    bool Reserve(int64_t endByte);
    bool Adopt(std::unique_ptr<FileBackedMemory> file);
    void WriteNote() const;

    const int64_t capacityBytes;
    NoteListener noteListener;
    std::unique_ptr<FileBackedMemory> memory;
    Header* header = nullptr;
    char* block = nullptr;
    QString path;
    int64_t roomBytes = 0;
    int64_t unfinishedBytes = 0;
    std::string note;
};
