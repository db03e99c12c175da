// The one recording buffer: 32 minutes of mono 16-bit sound at 44100 Hz in a
// single block, filled by appending chunks. It never wraps: a chunk that does
// not fit is refused whole and the buffer reports itself full.
#pragma once

#include "AIFFfileHandler.h"

#include <cstdint>

class DropoutList;
class RamSoundBufferProgressBar;
class SoundAnalyzer;
class TakeFile;

class RamSoundBuffer {
public:
    static constexpr int sBufferNumMinutes = 32;
    static constexpr int sSampleRate = 44100;
    static constexpr int sNumChannels = 1;
    static constexpr int sSampleSizeBits = 16;
    // The block's size in bytes; 0 after a failed allocation.
    static int sBufferNumBytes;

    RamSoundBuffer();
    ~RamSoundBuffer();
    RamSoundBuffer(const RamSoundBuffer&) = delete;
    RamSoundBuffer& operator=(const RamSoundBuffer&) = delete;

    void SetSoundAnalyzer(SoundAnalyzer* analyzer) { soundAnalyzer = analyzer; }
    void SetRamSoundBufferProgressBar(RamSoundBufferProgressBar* bar) { ramSoundBufferProgressBar = bar; }
    // Takes are recorded into the file's block from now on, when it has one,
    // and the file learns when the take is kept or given up.
    void SetTakeFile(TakeFile* file);
    // Lists the take's dropouts beside each file saved.
    void SetDropoutList(DropoutList* list) { dropoutList = list; }

    // Appends numBytes bytes, or refuses them all and marks the buffer full.
    void StoreBytes(const char* data, int numBytes);
    int16_t* GetStart() const { return reinterpret_cast<int16_t*>(start); }
    char* GetBufferOldPos() const { return bufferOldPos; }
    char* GetBufferNewPos() const { return bufferNewPos; }
    bool HasNewUnprocessedData() const { return newUnprocessedData; }
    bool GetBufferFull() const { return bufferFull; }
    void SetNewDataFalse() { newUnprocessedData = false; }
    void ResetToBeginning();
    int GetBufferNumRecordedShorts() const;  // samples recorded
    int GetBufferSizeShorts() const;         // capacity in samples

    // A block of the buffer's size for a take read elsewhere, or null when
    // memory is short; FreeBlock gives it back.
    static char* NewBlock();
    static void FreeBlock(char* block);
    // Makes the first numBytes bytes of block the take, as a finished one;
    // block receives the previous take's block.
    void ReplaceTake(char*& block, int numBytes);
    // Whether the take is kept elsewhere: saved whole since it was recorded, or
    // read from a file. An empty buffer holds nothing to lose.
    bool GetTakeSaved() const { return takeSaved || bufferNewPos == start; }
    // Makes the first numBytes bytes of the take file's block the take, as a
    // finished recording that was never saved.
    void RecoverTake(int numBytes);

    // Saves the whole take in the format chosen in the dialog; the take then
    // counts as saved.
    void SaveAIFF();
    // Saves numSamples samples of the take from firstSample on. A part does
    // not keep the take, so the take's saved state stays as it was.
    void SaveSelection(int64_t firstSample, int64_t numSamples);
    void ChangeSaveRate();
    bool GetSaveRate() const;
    // The format the next save dialog starts with: the one last chosen.
    AIFFfileHandler::SaveFormat GetSaveFormat() const;
    void SetSaveFormat(AIFFfileHandler::SaveFormat format);
    void SetSaveFormatListener(std::function<void()> listener);

private:
    bool InTakeFile() const;
    bool MoveTakeToMemory();

    RamSoundBufferProgressBar* ramSoundBufferProgressBar = nullptr;
    SoundAnalyzer* soundAnalyzer = nullptr;
    DropoutList* dropoutList = nullptr;
    AIFFfileHandler* aiffFileHandler = nullptr;
    TakeFile* takeFile = nullptr;
    char* start = nullptr;
    char* bufferOldPos = nullptr;
    char* bufferNewPos = nullptr;
    bool newUnprocessedData = false;
    bool bufferFull = false;
    bool takeSaved = true;
};
