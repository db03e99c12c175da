#include "TakeFile.h"

#include "FileBackedMemory.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'T', 'L', 'T', 'A', 'K', 'E', '\0', '\0'};
constexpr int32_t kVersion = 1;
constexpr int32_t kSampleRate = 44100;
constexpr int64_t kPageBytes = 4096;
constexpr char kNote[] = "Take in memory only: a crash would lose it.";

}  // namespace

// Samples follow at sHeaderBytes: mono, 16 bits in the host's byte order,
// 44100 per second.
struct TakeFile::Header {
    char magic[8];
    int32_t version;
    int32_t sampleRate;
    int64_t recordedBytes;
    int32_t clean;  // 1 when nothing is left to recover
};

// What an earlier run left unfinished in file: the recorded bytes the file
// really holds, whole samples only; 0 for a finished take or a foreign file.
// Samples at another rate would be shown at the wrong pitch and length, so a
// header that names one is foreign too.
int64_t TakeFile::UnfinishedBytesIn(const FileBackedMemory& file, int64_t capacityBytes) {
    if (file.Size() < sHeaderBytes) return 0;
    const Header& found = *reinterpret_cast<const Header*>(file.Data());
    if (std::memcmp(found.magic, kMagic, sizeof kMagic) != 0 || found.version != kVersion ||
        found.sampleRate != kSampleRate || found.clean != 0) {
        return 0;
    }
    const int64_t held = std::min({found.recordedBytes, file.Size() - sHeaderBytes, capacityBytes});
    return std::max<int64_t>(0, held - held % 2);
}

TakeFile::TakeFile(int64_t capacityBytes) : capacityBytes(capacityBytes) {}

TakeFile::~TakeFile() = default;

// A running instance holds its file's lock, so its take is never offered to
// another; the lock of a run that died went with it.
void TakeFile::Open() {
    const QString folder = UserStateFolder() + "/TarvolinLive";
    if (!QDir().mkpath(folder)) {
        MoveToMemory(qPrintable(QString("cannot create the folder %1").arg(folder)));
        return;
    }
    QString failure = "every take file is held by another running instance";
    for (int n = 1; n <= sMostFiles; ++n) {
        const QString candidate = QString("%1/take-%2").arg(folder).arg(n);
        if (memory && !QFileInfo::exists(candidate)) continue;
        FileBackedMemoryOpening opening = OpenFileBackedMemory(candidate, sHeaderBytes + capacityBytes);
        if (opening.busy) continue;
        if (!opening.memory) {
            if (!memory) failure = QString("%1: %2").arg(candidate, opening.failure);
            break;
        }
        const bool unfinished = UnfinishedBytesIn(*opening.memory, capacityBytes) > 0;
        if (!unfinished && memory) continue;
        if (Adopt(std::move(opening.memory))) {
            path = candidate;
        } else if (!memory) {
            failure = QString("%1: no disk space for it").arg(candidate);
        }
        if (unfinished) break;
    }
    if (!memory) MoveToMemory(qPrintable(failure));
}

// A file without an unfinished take starts empty, and gives back the disk
// space of whatever it held.
bool TakeFile::Adopt(std::unique_ptr<FileBackedMemory> file) {
    if (!file->Grow(sHeaderBytes)) return false;
    memory = std::move(file);
    header = reinterpret_cast<Header*>(memory->Data());
    block = memory->Data() + sHeaderBytes;
    roomBytes = 0;
    unfinishedBytes = UnfinishedBytesIn(*memory, capacityBytes);
    if (unfinishedBytes == 0) {
        std::memcpy(header->magic, kMagic, sizeof kMagic);
        header->version = kVersion;
        header->sampleRate = kSampleRate;
        StartTake();
    }
    return true;
}

// The length is stored only after the samples it counts, so a take cut off
// at any instant never claims samples it does not hold.
void TakeFile::NoteRecorded(int64_t numBytes) {
    std::atomic_signal_fence(std::memory_order_release);
    header->recordedBytes = numBytes;
    header->clean = 0;
}

void TakeFile::MarkClean() {
    if (header) header->clean = 1;
}

void TakeFile::StartTake() {
    if (memory) {
        header->recordedBytes = 0;
        header->clean = 1;
        memory->Shrink(sHeaderBytes);
        roomBytes = 0;
        unfinishedBytes = 0;
    }
    if (!block) WriteNote();
}

// Whole pages, a few seconds ahead, so that reserving is rare.
bool TakeFile::Reserve(int64_t endByte) {
    int64_t wanted = endByte + sReserveAheadBytes;
    wanted = std::min(capacityBytes, (wanted + kPageBytes - 1) / kPageBytes * kPageBytes);
    if (!memory->Grow(sHeaderBytes + wanted)) return false;
    roomBytes = wanted;
    return true;
}

void TakeFile::MoveToMemory(const char* reason) {
    block = nullptr;
    roomBytes = 0;
    note = kNote;
    std::fprintf(stderr, "TarvolinLive: %s; the take is kept in memory only, and a crash would lose it\n", reason);
    WriteNote();
}

void TakeFile::WriteNote() const {
    if (noteListener && !note.empty()) noteListener(note);
}
