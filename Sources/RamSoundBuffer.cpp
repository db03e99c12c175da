#include "RamSoundBuffer.h"

#include "AIFFfileHandler.h"
#include "DropoutList.h"
#include "RamSoundBufferProgressBar.h"
#include "SoundAnalyzer.h"
#include "TakeFile.h"

#include "Toolbox.h"

#include <cstring>
#include <utility>
#include <sys/mman.h>

int RamSoundBuffer::sBufferNumBytes = sBufferNumMinutes * 60 * sSampleRate * sNumChannels * sSampleSizeBits / 8;

namespace {

// Anonymous pages are committed only when first written, so the 32-minute
// block costs memory only as the recording grows.
char* AllocateBlock(std::size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : static_cast<char*>(block);
}

}  // namespace

char* RamSoundBuffer::NewBlock() { return AllocateBlock(std::size_t(sBufferNumBytes)); }

void RamSoundBuffer::FreeBlock(char* block) {
    if (block) munmap(block, std::size_t(sBufferNumBytes));
}

RamSoundBuffer::RamSoundBuffer() {
    start = AllocateBlock(std::size_t(sBufferNumBytes));
    if (start) {
        bufferOldPos = bufferNewPos = start;
    } else {
        sBufferNumBytes = 0;
    }
    aiffFileHandler = new AIFFfileHandler();
}

// The block of the take file belongs to the file.
RamSoundBuffer::~RamSoundBuffer() {
    if (!InTakeFile()) FreeBlock(start);
    delete aiffFileHandler;
}

void RamSoundBuffer::SetTakeFile(TakeFile* file) {
    takeFile = file;
    if (!start || !takeFile->GetBlock()) return;
    TL_ASSERT(bufferNewPos == start);
    FreeBlock(start);
    start = bufferOldPos = bufferNewPos = takeFile->GetBlock();
}

bool RamSoundBuffer::InTakeFile() const { return takeFile && start == takeFile->GetBlock(); }

// A chunk that the disk has no room for goes into memory with the rest of the
// take; without memory either, the take ends as a full one does.
void RamSoundBuffer::StoreBytes(const char* data, int numBytes) {
    if (!start) return;
    if ((bufferNewPos - start) + numBytes > sBufferNumBytes ||
        (InTakeFile() && !takeFile->MakeRoom((bufferNewPos - start) + numBytes) && !MoveTakeToMemory())) {
        bufferFull = true;
        return;
    }
    bufferOldPos = bufferNewPos;
    if (numBytes > 0) std::memcpy(bufferNewPos, data, std::size_t(numBytes));
    bufferNewPos += numBytes;
    if (InTakeFile()) takeFile->NoteRecorded(bufferNewPos - start);
    if (ramSoundBufferProgressBar) ramSoundBufferProgressBar->Redraw();
    newUnprocessedData = true;
}

bool RamSoundBuffer::MoveTakeToMemory() {
    char* memory = NewBlock();
    if (!memory) return false;
    const std::ptrdiff_t oldOffset = bufferOldPos - start;
    const std::ptrdiff_t newOffset = bufferNewPos - start;
    std::memcpy(memory, start, std::size_t(newOffset));
    start = memory;
    bufferOldPos = start + oldOffset;
    bufferNewPos = start + newOffset;
    takeFile->MoveToMemory("the disk has no room for the take file");
    return true;
}

// The take given up is the file's, which then holds nothing to recover; its
// block stays with the file, for the next recording.
void RamSoundBuffer::ReplaceTake(char*& block, int numBytes) {
    TL_ASSERT(block && numBytes >= 0 && numBytes <= sBufferNumBytes);
    std::swap(start, block);
    if (takeFile) {
        takeFile->MarkClean();
        if (block == takeFile->GetBlock()) block = nullptr;
    }
    bufferOldPos = start;
    bufferNewPos = start + numBytes;
    newUnprocessedData = false;
    bufferFull = false;
    takeSaved = true;
}

void RamSoundBuffer::RecoverTake(int numBytes) {
    TL_ASSERT(InTakeFile() && numBytes >= 0 && numBytes <= sBufferNumBytes);
    bufferOldPos = start;
    bufferNewPos = start + numBytes;
    newUnprocessedData = false;
    bufferFull = false;
    takeSaved = false;
}

// A new take is recorded into the take file again after an opened one.
void RamSoundBuffer::ResetToBeginning() {
    if (takeFile) {
        if (takeFile->GetBlock() && start != takeFile->GetBlock()) {
            FreeBlock(start);
            start = takeFile->GetBlock();
        }
        takeFile->StartTake();
    }
    takeSaved = false;
    bufferNewPos = bufferOldPos = start;
    newUnprocessedData = false;
    bufferFull = false;
    // The live transforms of a new recording start again at its first sample.
    if (soundAnalyzer) soundAnalyzer->ResetNextTransformIndex();
}

int RamSoundBuffer::GetBufferNumRecordedShorts() const { return int((bufferNewPos - start) / 2); }

int RamSoundBuffer::GetBufferSizeShorts() const { return sBufferNumBytes / 2; }

void RamSoundBuffer::SaveAIFF() {
    if (!start || bufferNewPos == start) return;
    const int numShorts = int((bufferNewPos - start) / 2);
    if (!aiffFileHandler->WriteAIFFfile(start, numShorts, 1, 16, 44100)) return;
    takeSaved = true;
    if (takeFile) takeFile->MarkClean();
    if (dropoutList) dropoutList->ListForSave(aiffFileHandler->GetSavedPath(), 0, numShorts);
}

void RamSoundBuffer::SaveSelection(int64_t firstSample, int64_t numSamples) {
    TL_ASSERT(firstSample >= 0 && numSamples > 0 && firstSample + numSamples <= GetBufferNumRecordedShorts());
    if (aiffFileHandler->WriteAIFFfile(start + 2 * firstSample, int32_t(numSamples), 1, 16, 44100, "Save Selection") &&
        dropoutList) {
        dropoutList->ListForSave(aiffFileHandler->GetSavedPath(), firstSample, numSamples);
    }
}

void RamSoundBuffer::ChangeSaveRate() { aiffFileHandler->ChangeSaveRate(); }

bool RamSoundBuffer::GetSaveRate() const { return aiffFileHandler->GetSaveRate(); }

AIFFfileHandler::SaveFormat RamSoundBuffer::GetSaveFormat() const { return aiffFileHandler->GetSaveFormat(); }

void RamSoundBuffer::SetSaveFormat(AIFFfileHandler::SaveFormat format) { aiffFileHandler->SetSaveFormat(format); }

void RamSoundBuffer::SetSaveFormatListener(std::function<void()> listener) {
    aiffFileHandler->SetSaveFormatListener(std::move(listener));
}
