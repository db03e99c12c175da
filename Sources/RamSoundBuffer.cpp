#include "RamSoundBuffer.h"

#include "AIFFfileHandler.h"
#include "RamSoundBufferProgressBar.h"
#include "SoundAnalyzer.h"

#include <cstring>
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

void RamSoundBuffer::ResetToBeginning() {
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
    aiffFileHandler->WriteAIFFfile(start, numShorts, 1, 16, 44100);
}

void RamSoundBuffer::ChangeSaveRate() { aiffFileHandler->ChangeSaveRate(); }

bool RamSoundBuffer::GetSaveRate() const { return aiffFileHandler->GetSaveRate(); }
