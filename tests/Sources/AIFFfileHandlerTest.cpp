/*
 * Saves takes as AIFF through the application's own commands and checks the bytes written, the
 * messages shown and what stays on disk when a save fails. Most tests record queued samples
 * through an AppHarness, script the save dialog's answer and then send 'svaf'; the answer has to
 * be in place before that command. The failure tests put an obstacle in the way and compare an
 * older file with its former bytes. The last group lowers a program-wide limit that the replaced
 * operator new obeys, to show that saving needs no large block.
 */
#include "AppHarness.h"
#include "FileSizeLimit.h"
#include "RamSoundBuffer.h"
#include "WithoutPermissionOverride.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <new>
#include <sched.h>
#include <sndfile.h>
#include <sys/mount.h>
#include <unistd.h>

// Allocations above this size fail, as they do when memory runs short.
std::size_t gLargestAllocation = SIZE_MAX;

// Every plain form is replaced, so whatever one form allocates another may free.
void* operator new(std::size_t size) {
    if (size > gLargestAllocation) throw std::bad_alloc();
    // malloc may return null for zero bytes, but new must return a real pointer, so one byte is
    // asked for instead.
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
// Passing the array form on to the single form keeps the limit check in one place.
void* operator new[](std::size_t size) { return operator new(size); }
// This form reports a refusal by returning null, since an exception leaving a noexcept function
// would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return size > gLargestAllocation ? nullptr : std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

// The blocks come from malloc, so each form of delete hands them to free; the sized forms have no
// use for the size.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

// Refuses large allocations for as long as it lives.
class AllocationLimit {
public:
    // The limit holds for the whole program, and the destructor lifts it entirely instead of
    // putting back an earlier one, so two of these must not be nested.
    explicit AllocationLimit(std::size_t bytes) { gLargestAllocation = bytes; }
    ~AllocationLimit() { gLargestAllocation = SIZE_MAX; }
};

}  // namespace

namespace {

// One recording and the file expected from it: recorded counts the samples put in, frames those
// that should come out, and rate is what a reader should find in the header.
struct SaveCase {
    const char* name;
    int recorded;
    bool halfRate;
    int frames;
    double rate;
};

class AiffSave : public ::testing::TestWithParam<SaveCase> {
protected:
    // Records samples 0x1234 + i through the input and saves them.
    QByteArray RecordAndSave(const SaveCase& c) {
        std::vector<int16_t> samples(static_cast<std::size_t>(c.recorded));
        // The cast wraps for long takes: 0x1234 is 4660, so from sample 28108 on the values are
        // negative, and the sign bit is tested too.
        for (int i = 0; i < c.recorded; ++i) samples[std::size_t(i)] = int16_t(0x1234 + i);
        harness.Command('rec+');
        harness.Sound().QueueSamples(samples);
        harness.RecordQueuedSound();
        harness.Command('rec-');
        if (c.halfRate) harness.Command('sv22');
        harness.ScriptSaveAnswer(path);
        harness.Command('svaf');
        QFile file(path);
        // A file that cannot be opened gives an empty array, which then fails the caller's size
        // check.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Takes at most 4 bytes, highest first: 0x40 0x0E gives 0x400E. Without the cast to uint8_t, a
    // byte from 0x80 up could be sign-extended and overwrite the higher bits.
    static uint32_t BigEndian(const QByteArray& bytes, int offset, int size) {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i) value = (value << 8) | uint8_t(bytes[offset + i]);
        return value;
    }

    AppHarness harness;
    QTemporaryDir folder;
    // Must stay declared after folder, because members are initialised in order and this one asks
    // folder for its path.
    QString path = folder.path() + "/take.aiff";
};

TEST_P(AiffSave, WritesTheDocumentedHeaderAndBigEndianSamples) {
    const SaveCase& c = GetParam();
    const QByteArray bytes = RecordAndSave(c);
    const int numBytes = 2 * c.frames;
    // The 54 bytes are 12 for the FORM header, 26 for the COMM chunk and 16 for the start of SSND.
    // Stopping here on a wrong size keeps the reads below inside the array.
    ASSERT_EQ(bytes.size(), 54 + numBytes);
    EXPECT_EQ(bytes.mid(0, 4), "FORM");
    // A chunk's size leaves out its own 8 bytes of name and size, hence 54 - 8 = 46.
    EXPECT_EQ(BigEndian(bytes, 4, 4), uint32_t(46 + numBytes));
    EXPECT_EQ(bytes.mid(8, 8), "AIFFCOMM");
    EXPECT_EQ(BigEndian(bytes, 16, 4), 18u);
    EXPECT_EQ(BigEndian(bytes, 20, 2), 1u);
    EXPECT_EQ(BigEndian(bytes, 22, 4), uint32_t(c.frames));
    EXPECT_EQ(BigEndian(bytes, 26, 2), 16u);
    // The rate is an 80-bit float. 44100 lies between 2^15 and 2^16, so its exponent is 16383 + 15
    // = 0x400E; half the rate has the same mantissa and an exponent one lower.
    EXPECT_EQ(BigEndian(bytes, 28, 2), c.halfRate ? 0x400Du : 0x400Eu);
    EXPECT_EQ(BigEndian(bytes, 30, 4), 0xAC440000u);
    EXPECT_EQ(bytes.mid(38, 4), "SSND");
    EXPECT_EQ(BigEndian(bytes, 42, 4), uint32_t(8 + numBytes));
    // At half rate every second sample is kept, so frame 1 holds 0x1236, not 0x1235.
    const int step = c.halfRate ? 2 : 1;
    for (int i = 0; i < c.frames; ++i) {
        ASSERT_EQ(BigEndian(bytes, 54 + 2 * i, 2), uint16_t(0x1234 + i * step)) << "frame " << i;
    }
}

// Reads the file with libsndfile, so a mistake shared by the writer and the byte offsets above
// would still show.
TEST_P(AiffSave, ReadsBackWithAnIndependentReader) {
    const SaveCase& c = GetParam();
    RecordAndSave(c);
    // libsndfile wants the structure zeroed before it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.samplerate, int(c.rate));
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.frames, c.frames);
    // At least one element, so that there is a buffer to point at even when the file has no
    // frames.
    std::vector<short> read(static_cast<std::size_t>(std::max(c.frames, 1)));
    EXPECT_EQ(sf_read_short(file, read.data(), c.frames), c.frames);
    for (int i = 0; i < c.frames; ++i) ASSERT_EQ(read[std::size_t(i)], short(0x1234 + i * (c.halfRate ? 2 : 1)));
    sf_close(file);
}

// The odd counts test the rounding at half rate: 5 samples give 2 frames, 40001 give 20000, and a
// single sample gives none, leaving a file of just the 54 header bytes.
INSTANTIATE_TEST_SUITE_P(Rates, AiffSave,
                         ::testing::Values(SaveCase{"Full_1000Samples", 1000, false, 1000, 44100.0},
                                           SaveCase{"Half_5Samples", 5, true, 2, 22050.0},
                                           SaveCase{"Half_1Sample", 1, true, 0, 22050.0},
                                           SaveCase{"Full_40000Samples", 40000, false, 40000, 44100.0},
                                           SaveCase{"Half_40001Samples", 40001, true, 20000, 22050.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AiffSaveChoice, CancellingOrAnEmptyRecordingWritesNothing) {
    AppHarness harness;
    int asked = 0;
    // An empty optional stands for a cancelled dialog, and the counter shows whether the dialog
    // was reached at all.
    SetSaveDialogScript([&asked] {
        ++asked;
        return std::optional<QString>();
    });
    harness.Command('svaf');
    EXPECT_EQ(asked, 0) << "an empty recording asks for no file";
    harness.Command('rec+');
    harness.Sound().QueueSamples(std::vector<int16_t>(882, 7));
    harness.RecordQueuedSound();
    harness.Command('svaf');
    EXPECT_EQ(asked, 1);
}

TEST(AiffSaveChoice, AnUnwritablePlaceKeepsTheRecordingAndSaysSo) {
    AppHarness harness;
    harness.Command('rec+');
    harness.Sound().QueueSamples(std::vector<int16_t>(882, 7));
    harness.RecordQueuedSound();
    harness.ScriptSaveAnswer(QString("/nonexistent-folder/take.aiff"));
    testing::internal::CaptureStderr();
    harness.Command('svaf');
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("could not save"), std::string::npos) << error;
    EXPECT_EQ(harness.Beeps(), 1);
    // The failed save must leave all 882 samples in the buffer, so the user can try another place.
    EXPECT_EQ(harness.App().GetRamSoundBuffer()->GetBufferNumRecordedShorts(), 882);
}

// A save after a take of 20000 samples, a 40054-byte file.
class AiffSaveFailure : public ::testing::Test {
protected:
    void SetUp() override {
        harness.Command('rec+');
        harness.Sound().QueueSamples(std::vector<int16_t>(20000, 0x0123));
        harness.RecordQueuedSound();
        harness.Command('rec-');
    }
    // An older take of the same name, made before the save.
    void WriteOlderFile() {
        // The file closes when this function returns, so the older bytes are written out before
        // the save begins.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(olderBytes);
    }
    // Saves and returns what went to the error output.
    std::string Save() {
        harness.ScriptSaveAnswer(path);
        testing::internal::CaptureStderr();
        harness.Command('svaf');
        return testing::internal::GetCapturedStderr();
    }

    AppHarness harness;
    QTemporaryDir folder;
    QString path = folder.path() + "/take.aiff";
    // These 116 bytes differ from anything the save would write, so comparing them shows whether
    // the older file was touched.
    const QByteArray olderBytes = QByteArray("FORM older take ") + QByteArray(100, 'x');
};

// A file system of a few pages on the folder, in a mount namespace of this
// test's own, so nothing outside the process sees it; the save then meets a
// full disk partway. False when this machine allows no such mount.
bool MountSmallFileSystem(const QString& folder) {
    // A new mount namespace takes privileges that a test run may lack; the caller then skips the
    // test.
    if (unshare(CLONE_NEWNS) != 0) return false;
    // Must come before the tmpfs mount: while the mounts are still shared, a new one could spread
    // to the namespace this process came from.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    // 32 KiB is less than the 40054 bytes of the save, so the space runs out partway even without
    // the older file.
    return mount("tmpfs", qPrintable(folder), "tmpfs", 0, "size=32k") == 0;
}

enum class Obstacle { kReadOnlyFolder, kFileSizeLimit, kMissingFolder, kDiskFull };

struct FailureCase {
    const char* name;
    Obstacle obstacle;
    const char* reason;
};

// Takes the parameter through WithParamInterface because AiffSaveFailure already derives from
// Test; TestWithParam would bring in a second Test base.
class SaveObstacle : public AiffSaveFailure, public ::testing::WithParamInterface<FailureCase> {
protected:
    void SetUp() override {
        // The mount comes first, since files written to the folder earlier would be hidden beneath
        // it. A skip here also keeps the test body from running.
        if (GetParam().obstacle == Obstacle::kDiskFull && !MountSmallFileSystem(folder.path())) {
            GTEST_SKIP() << "no small file system can be mounted here";
        }
        AiffSaveFailure::SetUp();
    }
    void TearDown() override {
        // Unmounts while folder still exists, so that its destructor can remove the directory.
        // After a skipped mount the call merely fails, and its result is ignored.
        if (GetParam().obstacle == Obstacle::kDiskFull) umount(qPrintable(folder.path()));
    }
    std::string SaveAgainstTheObstacle() {
        switch (GetParam().obstacle) {
            case Obstacle::kReadOnlyFolder: {
                QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
                WithoutPermissionOverride asAnyUser;
                const std::string error = Save();
                // Write permission comes back before the checks, and the temporary folder needs it
                // to delete its contents at the end.
                QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                return error;
            }
            case Obstacle::kFileSizeLimit: {
                FileSizeLimit limit(16384);  // the save fails partway
                return Save();
            }
            case Obstacle::kMissingFolder:
                // Changing path makes the test expect the new name in the messages, while the
                // older file stays where WriteOlderFile put it.
                path = folder.path() + "/missing/take.aiff";
                return Save();
            case Obstacle::kDiskFull:
                return Save();
        }
        return {};
    }
};

TEST_P(SaveObstacle, TellsTheFileAndTheReasonAndKeepsTheOlderFile) {
    WriteOlderFile();
    const std::string error = SaveAgainstTheObstacle();
    const QString reason = GetParam().reason;
    // Stops here unless there is exactly one alert, because front() on an empty list is undefined.
    ASSERT_EQ(harness.Alerts().size(), 1u);
    const ShownAlert& alert = harness.Alerts().front();
    EXPECT_EQ(alert.type, kAlertStopAlert);
    EXPECT_TRUE(alert.error.contains(path)) << alert.error.toStdString();
    EXPECT_TRUE(alert.explanation.startsWith(reason)) << alert.explanation.toStdString();
    EXPECT_NE(error.find(path.toStdString()), std::string::npos) << error;
    EXPECT_NE(error.find(reason.toStdString()), std::string::npos) << error;
    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_EQ(harness.App().GetRamSoundBuffer()->GetBufferNumRecordedShorts(), 20000);
    // Opened by its full name and not through path, which the missing-folder case has changed.
    QFile older(folder.path() + "/take.aiff");
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), olderBytes);
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // be found.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"take.aiff"})
        << "no partial file is left beside it";
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, SaveObstacle,
    ::testing::Values(FailureCase{"ReadOnlyFolder", Obstacle::kReadOnlyFolder, "Permission denied"},
                      FailureCase{"FileTooLarge", Obstacle::kFileSizeLimit, "File too large"},
                      FailureCase{"MissingFolder", Obstacle::kMissingFolder, "No such file or directory"},
                      FailureCase{"DiskFull", Obstacle::kDiskFull, "No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoCopyCase {
    const char* name;
    bool halfRate;
    int frames;
};

class SaveWithoutCopy : public ::testing::TestWithParam<NoCopyCase> {};

// A take of 2 MB saves while no block of even half of that can be had: the
// samples go to the file without a copy of the take.
TEST_P(SaveWithoutCopy, NeedsNoBlockTheSizeOfTheTake) {
    constexpr int kRecorded = 1000000;
    AppHarness harness;
    std::vector<int16_t> samples(kRecorded);
    // The product wraps at 16 bits: sample 4681 is 32767 and sample 4682 is -32762. Neighbouring
    // samples always differ, so a shifted or repeated stretch would show.
    for (int i = 0; i < kRecorded; ++i) samples[std::size_t(i)] = int16_t(i * 7);
    // Puts the samples straight into the buffer, without the recording commands; the count is in
    // bytes, two for each sample.
    harness.App().GetRamSoundBuffer()->StoreBytes(reinterpret_cast<const char*>(samples.data()), 2 * kRecorded);
    if (GetParam().halfRate) harness.Command('sv22');
    QTemporaryDir folder;
    const QString path = folder.path() + "/take.aiff";
    harness.ScriptSaveAnswer(path);
    {
        // 256 KiB is well below the 2,000,000 bytes of the take and the 1,000,000 of its half-rate
        // form. The limit covers only the save: the samples are allocated before it, and the file
        // is read back after it is lifted.
        AllocationLimit limit(256 * 1024);
        harness.Command('svaf');
    }
    EXPECT_TRUE(harness.Alerts().empty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 54 + 2 * GetParam().frames);
    const int step = GetParam().halfRate ? 2 : 1;
    for (int i = 0; i < GetParam().frames; ++i) {
        const auto expected = uint16_t(samples[std::size_t(i * step)]);
        ASSERT_EQ((uint8_t(bytes[54 + 2 * i]) << 8) | uint8_t(bytes[55 + 2 * i]), expected) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, SaveWithoutCopy,
                         ::testing::Values(NoCopyCase{"Full", false, 1000000}, NoCopyCase{"Half", true, 500000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
