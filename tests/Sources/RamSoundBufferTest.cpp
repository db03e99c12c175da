/*
 * Feeds byte chunks of known content to a sound buffer and checks the positions, counts, flags and
 * stored bytes it then reports. The fixture gives each test a buffer of its own, and the tests go
 * from empty, through one or two chunks, to exactly full, refused and reset. Saving is watched
 * through a scripted dialog that counts how often it is asked. The case without memory limits the
 * address space of a child process, so the other tests keep their normal buffer.
 */
#include "RamSoundBuffer.h"

#include "SaveDialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>
#include <sys/resource.h>

namespace {

// 32 minutes at 44100 samples a second: 44100 x 60 x 32.
constexpr int kCapacityShorts = 84'672'000;
constexpr int kChunkBytes = 1764;  // one 1/50 s chunk: 882 samples

// Each seed shifts the pattern (seed 1 gives 1, 8, 15, ...), so a chunk stored in the wrong place
// or over another one fails the memcmp. It repeats only after 256 bytes, as 7 and 256 share no
// factor.
std::vector<char> Bytes(int count, int seed) {
    std::vector<char> bytes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) bytes[std::size_t(i)] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

// Store passes the vector's true size; tests that need a count different from the source's size
// call StoreBytes themselves.
class SoundBuffer : public ::testing::Test {
protected:
    void Store(const std::vector<char>& bytes) { buffer.StoreBytes(bytes.data(), int(bytes.size())); }
    // The positions are compared in bytes, so the start is cast to char* before chunk sizes are
    // added to it.
    char* Start() { return reinterpret_cast<char*>(buffer.GetStart()); }

    RamSoundBuffer buffer;
};

TEST_F(SoundBuffer, StartsEmptyWithRoomFor32Minutes) {
    EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), 0);
    EXPECT_EQ(buffer.GetBufferSizeShorts(), kCapacityShorts);
    EXPECT_FALSE(buffer.HasNewUnprocessedData());
    EXPECT_FALSE(buffer.GetBufferFull());
    ASSERT_NE(buffer.GetStart(), nullptr);
    EXPECT_EQ(buffer.GetBufferOldPos(), Start());
    EXPECT_EQ(buffer.GetBufferNewPos(), Start());
}

TEST_F(SoundBuffer, StoresOneChunkFromTheStart) {
    const std::vector<char> chunk = Bytes(kChunkBytes, 1);
    Store(chunk);
    EXPECT_EQ(buffer.GetBufferOldPos(), Start());
    EXPECT_EQ(buffer.GetBufferNewPos(), Start() + kChunkBytes);
    EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), 882);
    EXPECT_TRUE(buffer.HasNewUnprocessedData());
    EXPECT_FALSE(buffer.GetBufferFull());
    EXPECT_EQ(std::memcmp(Start(), chunk.data(), chunk.size()), 0);
}

// The new-data flag is left set between the two chunks, yet the old position still moves to 1764
// and the new one to 1864, which makes 932 samples.
TEST_F(SoundBuffer, OldPositionIsTheStartOfTheLastChunkEvenWhenNoneWasProcessed) {
    const std::vector<char> first = Bytes(kChunkBytes, 1), second = Bytes(100, 2);
    Store(first);
    Store(second);
    EXPECT_EQ(buffer.GetBufferOldPos(), Start() + kChunkBytes);
    EXPECT_EQ(buffer.GetBufferNewPos(), Start() + kChunkBytes + 100);
    EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), (kChunkBytes + 100) / 2);
    EXPECT_EQ(std::memcmp(Start() + kChunkBytes, second.data(), second.size()), 0);
    EXPECT_EQ(std::memcmp(Start(), first.data(), first.size()), 0);
}

// The count is the stored bytes halved and rounded down: 3 bytes give 1. The odd byte is kept, so
// one more byte makes 4 and the count 2.
TEST_F(SoundBuffer, OddByteCountsReportWholeSamplesOnly) {
    Store(Bytes(3, 0));
    EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), 1);
    Store(Bytes(1, 0));
    EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), 2);
}

// Fills the whole 169 MB block, in chunks so the source stays small.
TEST_F(SoundBuffer, ChunkEndingExactlyAtTheEndFitsThenNothingMoreExceptAnEmptyChunk) {
    const std::vector<char> chunk = Bytes(1 << 20, 3);
    const std::int64_t total = RamSoundBuffer::sBufferNumBytes;
    const auto chunkSize = std::int64_t(chunk.size());
    std::int64_t stored = 0;
    // Strictly greater, so a last chunk of at least one byte is left over: 161 chunks of 1048576
    // bytes, then 523264.
    while (total - stored > chunkSize) {
        Store(chunk);
        stored += chunkSize;
    }
    ASSERT_EQ(buffer.GetBufferNumRecordedShorts(), stored / 2);
    const int last = int(total - stored);
    buffer.StoreBytes(chunk.data(), last);
    EXPECT_FALSE(buffer.GetBufferFull());
    EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), kCapacityShorts);
    EXPECT_EQ(buffer.GetBufferOldPos(), Start() + stored);
    EXPECT_EQ(std::memcmp(Start() + stored, chunk.data(), std::size_t(last)), 0);

    // Cleared first, so the flag checked below can only have been set by the refused byte. A
    // refusal raises the full flag and leaves both positions where they were.
    buffer.SetNewDataFalse();
    buffer.StoreBytes(chunk.data(), 1);
    EXPECT_TRUE(buffer.GetBufferFull());
    EXPECT_FALSE(buffer.HasNewUnprocessedData());
    EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), kCapacityShorts);
    EXPECT_EQ(buffer.GetBufferOldPos(), Start() + stored);
    EXPECT_EQ(buffer.GetBufferNewPos(), Start() + total);

    // Zero bytes fit even at the end. The chunk counts as new data and moves the old position up
    // to the new one, while the sample count stays.
    buffer.StoreBytes(chunk.data(), 0);
    EXPECT_TRUE(buffer.HasNewUnprocessedData());
    EXPECT_EQ(buffer.GetBufferOldPos(), Start() + total);
    EXPECT_EQ(buffer.GetBufferNewPos(), Start() + total);
    EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), kCapacityShorts);
}

TEST_F(SoundBuffer, ChunkLargerThanTheRoomLeftIsRefusedWhole) {
    const std::vector<char> chunk = Bytes(kChunkBytes, 4);
    Store(chunk);
    buffer.SetNewDataFalse();
    // The source holds just 1764 bytes, so the refusal must come before anything is copied; no
    // part of the chunk is taken to fill the room left.
    buffer.StoreBytes(chunk.data(), RamSoundBuffer::sBufferNumBytes - kChunkBytes + 1);  // one byte too many
    EXPECT_TRUE(buffer.GetBufferFull());
    EXPECT_FALSE(buffer.HasNewUnprocessedData());
    EXPECT_EQ(buffer.GetBufferOldPos(), Start());
    EXPECT_EQ(buffer.GetBufferNewPos(), Start() + kChunkBytes);
}

// The new-data flag is not cleared before the refused chunk, so the reset has both flags to deal
// with. Ten fresh bytes must then land at the start and count as 5 samples, not be added to the
// old 882.
TEST_F(SoundBuffer, ResetAfterFullClearsBothFlagsAndStoresAtTheStartAgain) {
    const std::vector<char> chunk = Bytes(kChunkBytes, 5);
    Store(chunk);
    buffer.StoreBytes(chunk.data(), RamSoundBuffer::sBufferNumBytes);  // refused: it cannot fit after the first
    ASSERT_TRUE(buffer.GetBufferFull());

    buffer.ResetToBeginning();
    EXPECT_FALSE(buffer.GetBufferFull());
    EXPECT_FALSE(buffer.HasNewUnprocessedData());
    EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), 0);
    EXPECT_EQ(buffer.GetBufferOldPos(), Start());
    EXPECT_EQ(buffer.GetBufferNewPos(), Start());

    const std::vector<char> fresh = Bytes(10, 6);
    Store(fresh);
    EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), 5);
    EXPECT_EQ(std::memcmp(Start(), fresh.data(), fresh.size()), 0);
}

// The script answers with no file name, so a save that gets as far as asking ends without a
// choice.
class SaveDialogCounter : public SoundBuffer {
protected:
    void SetUp() override {
        SetSaveDialogScript([this]() -> std::optional<QString> {
            ++asked;
            return std::nullopt;
        });
    }
    // The script captures this fixture and is held outside it, so it must be removed before the
    // fixture is destroyed.
    void TearDown() override { SetSaveDialogScript({}); }
    int asked = 0;
};

// The last save, with data present, shows that the counter does work and that the zeros before it
// mean no question was asked.
TEST_F(SaveDialogCounter, SavingAnEmptyBufferAsksNothing) {
    buffer.SaveAIFF();
    EXPECT_EQ(asked, 0);
    Store(Bytes(kChunkBytes, 7));
    buffer.ResetToBeginning();
    buffer.SaveAIFF();
    EXPECT_EQ(asked, 0);
    Store(Bytes(kChunkBytes, 7));
    buffer.SaveAIFF();
    EXPECT_EQ(asked, 1);
}

// Builds a buffer whose block cannot be allocated, uses it as the idle cycle
// and the save command would, and prints what it then reports.
[[noreturn]] void ReportBufferWithoutMemory() {
    // The first number in statm is the process's address space in pages, taken as 4096 bytes each.
    // The limit adds 64 MiB to it: enough for the small chunk and the output, too little for the
    // 169 MB block. It has to be set before the buffer is built.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = rlim_t(pages) * 4096 + (64 << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    // Any question would put "asked " in front of the report and so break the match, which is
    // anchored at "start".
    SetSaveDialogScript([]() -> std::optional<QString> {
        std::fprintf(stderr, "asked ");
        return std::nullopt;
    });
    RamSoundBuffer buffer;
    const std::vector<char> chunk = Bytes(kChunkBytes, 8);
    buffer.StoreBytes(chunk.data(), kChunkBytes);
    buffer.SaveAIFF();
    std::fprintf(stderr, "start=%d size=%d recorded=%d new=%d full=%d", buffer.GetStart() != nullptr,
                 buffer.GetBufferSizeShorts(), buffer.GetBufferNumRecordedShorts(), buffer.HasNewUnprocessedData(),
                 buffer.GetBufferFull());
    std::exit(0);
}

// Without its block the buffer stores nothing and never reports new data or
// fullness, so the idle cycle has nothing to do. It runs in a child process
// because the failed allocation sets the class-wide size to 0 for good.
TEST(SoundBufferWithoutMemory, ReportsNoSizeAndNeverNewDataOrFull) {
    // The text is matched against the child's stderr, so the format printed above and this pattern
    // must change together.
    EXPECT_EXIT(ReportBufferWithoutMemory(), ::testing::ExitedWithCode(0),
                "^start=0 size=0 recorded=0 new=0 full=0$");
}

}  // namespace
