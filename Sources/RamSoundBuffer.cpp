#include "RamSoundBuffer.h"

#include "AIFFfileHandler.h"
#include "DropoutList.h"
#include "RamSoundBufferProgressBar.h"
#include "SoundAnalyzer.h"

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

RamSoundBuffer::~RamSoundBuffer() {
    if (start) munmap(start, std::size_t(sBufferNumBytes));
    delete aiffFileHandler;
}

void RamSoundBuffer::StoreBytes(const char* data, int numBytes) {
    if (!start) return;
    if ((bufferNewPos - start) + numBytes > sBufferNumBytes) {
        bufferFull = true;
        return;
    }
    bufferOldPos = bufferNewPos;
    if (numBytes > 0) std::memcpy(bufferNewPos, data, std::size_t(numBytes));
    bufferNewPos += numBytes;
    if (ramSoundBufferProgressBar) ramSoundBufferProgressBar->Redraw();
    newUnprocessedData = true;
}

void RamSoundBuffer::ReplaceTake(char*& block, int numBytes) {
    TL_ASSERT(block && numBytes >= 0 && numBytes <= sBufferNumBytes);
    std::swap(start, block);
    bufferOldPos = start;
    bufferNewPos = start + numBytes;
    newUnprocessedData = false;
    bufferFull = false;
    takeSaved = true;
}

void RamSoundBuffer::ResetToBeginning() {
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
