// The take kept in a file of the state folder: how each way a run ends leaves
// it, recovering or discarding it at the next start, a second instance beside
// the first, and the take going on in memory when the disk cannot hold it.
#include "AppHarness.h"
#include "DataWindow.h"
#include "RamSoundBuffer.h"
#include "ScriptedDisk.h"
#include "SoundFiles.h"
#include "TakeFile.h"
#include "WindowBufferPosition.h"
#include "WithoutPermissionOverride.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <sndfile.h>
#include <sys/stat.h>

namespace {

// Every sample tells its place.
std::vector<int16_t> Take(int numSamples, int salt = 0) {
    std::vector<int16_t> samples(std::size_t(numSamples), 0);
    // 7 and 30011 have no common factor, so a value comes back only after 30011 samples, and a
    // shifted or lost chunk shows up in a comparison. The values run from -15000 to 15010. Another
    // salt gives a take that differs at each place: the first sample is -15000 with salt 0 and
    // -14996 with salt 4.
    for (int i = 0; i < numSamples; ++i) samples[std::size_t(i)] = int16_t((i * 7 + salt) % 30011 - 15000);
    return samples;
}

// With stop false the recording is left running, for tests that look at the file or end the run in
// the middle of a take.
void Record(AppHarness& harness, const std::vector<int16_t>& samples, bool stop = true) {
    harness.Command('rec+');
    harness.RecordInChunks(samples, 882);
    if (stop) harness.Command('rec-');
}

std::vector<int16_t> TakeIn(AppHarness& harness) {
    const RamSoundBuffer& buffer = *harness.App().GetRamSoundBuffer();
    return std::vector<int16_t>(buffer.GetStart(), buffer.GetStart() + buffer.GetBufferNumRecordedShorts());
}

// The take file as it is on disk: its header's fields and its samples.
struct FileContents {
    // This and the clean mark stay at -1 when the file cannot be opened or is shorter than its
    // header.
    int64_t recordedBytes = -1;
    int32_t clean = -1;
    std::vector<int16_t> samples;
    // The space the file system has given the file, which can differ from the file's length.
    int64_t diskBytes = 0;
};

FileContents ReadTakeFile(const QString& path) {
    FileContents contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return contents;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < TakeFile::sHeaderBytes) return contents;
    // These offsets must agree with the ones FileLeftWith writes: the length at byte 16, the clean
    // mark at byte 24.
    std::memcpy(&contents.recordedBytes, bytes.constData() + 16, 8);
    std::memcpy(&contents.clean, bytes.constData() + 24, 4);
    // The header may name more bytes than the file holds, so the smaller number counts. A negative
    // length gives no samples, and an odd last byte is dropped: 1001 bytes make 500 samples.
    const int64_t held = std::min<int64_t>(contents.recordedBytes, bytes.size() - TakeFile::sHeaderBytes);
    contents.samples.resize(std::size_t(std::max<int64_t>(0, held / 2)));
    if (!contents.samples.empty()) {
        std::memcpy(contents.samples.data(), bytes.constData() + TakeFile::sHeaderBytes, contents.samples.size() * 2);
    }
    struct stat status {};
    stat(QFile::encodeName(path).constData(), &status);
    // st_blocks counts units of 512 bytes, whatever block size the file system uses.
    contents.diskBytes = int64_t(status.st_blocks) * 512;
    return contents;
}

// The band of the data window below the resolutions, where notes go.
bool StatusBandIsBlank(AppHarness& harness) {
    // Blank means that the whole band has the colour of its first pixel, so the test need not know
    // the background colour.
    const QImage band = WindowPixels(harness.App().GetDataWindow()->GetWindow()).copy(0, 152, 300, 13);
    for (int y = 0; y < band.height(); ++y) {
        for (int x = 0; x < band.width(); ++x) {
            if (band.pixel(x, y) != band.pixel(0, 0)) return false;
        }
    }
    return true;
}

// One and a half seconds, 66150 samples.
const std::vector<int16_t> kTake = Take(44100 * 3 / 2);
// Longer than the main window shows at once.
const std::vector<int16_t> kLongTake = Take(44100 * 12);

// Each test starts on a state folder with no take file in it.
class TakeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to come before an application starts, since the application opens its take file
        // in this folder.
        QDir(UserStateFolder() + "/TarvolinLive").removeRecursively();
    }
};

TEST_F(TakeFileTest, HoldsTheTakeWhileItIsRecordedAndTakesDiskSpaceOnlyForIt) {
    AppHarness harness;
    const QString path = harness.App().GetTakeFile()->GetPath();
    ASSERT_TRUE(path.startsWith(UserStateFolder() + "/TarvolinLive/")) << path.toStdString();
    // The take is not stopped, so the file is read as a crash at this moment would leave it.
    Record(harness, kTake, false);
    const FileContents contents = ReadTakeFile(path);
    EXPECT_EQ(contents.recordedBytes, int64_t(kTake.size()) * 2);
    // A clean mark of 0 is what makes the next start offer the take.
    EXPECT_EQ(contents.clean, 0);
    EXPECT_EQ(contents.samples, kTake);
    EXPECT_TRUE(StatusBandIsBlank(harness)) << "a note where none is due";
    // The file may reserve space ahead of the samples, so the limit allows for that and the
    // header, with 1 MiB to spare for the file system's own rounding.
    EXPECT_LT(contents.diskBytes, int64_t(kTake.size()) * 2 + TakeFile::sHeaderBytes + TakeFile::sReserveAheadBytes +
                                      1024 * 1024);
}

// How a run with a take ends, and whether the next start offers the take.
struct EndCase {
    const char* name;
    // Called when the take has been recorded and stopped. The application is destroyed right after
    // it, so an end that does nothing stands for a quit without a question.
    std::function<void(AppHarness&, const QTemporaryDir&)> end;
    bool offered;
};

class RunEnd : public TakeFileTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RunEnd, LeavesTheTakeToRecoverOnlyWhenItWasNeitherKeptNorGivenUp) {
    QTemporaryDir folder;
    ASSERT_TRUE(WriteSoundFile16(folder.filePath("file.wav"), {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1},
                                 Take(4410, 5)));
    {
        // This application must be gone before the next one starts; while it lives, the next would
        // use a file of its own and offer nothing.
        AppHarness harness;
        Record(harness, kTake);
        GetParam().end(harness, folder);
    }
    AppHarness next;
    EXPECT_EQ(next.RecoveryQuestions().size(), GetParam().offered ? 1u : 0u);
}

// A take that was discarded, saved or replaced is not offered again. A take that was not saved is,
// also when it follows an opened file or was still being recorded at the end.
INSTANTIATE_TEST_SUITE_P(
    TakeFile, RunEnd,
    ::testing::Values(
        EndCase{"QuitCommandAnsweredDiscard",
                [](AppHarness& h, const QTemporaryDir&) {
                    h.Command('quit');
                    h.App().Run();
                },
                false},
        EndCase{"SavedThenThePlatformsQuitRequest",
                [](AppHarness& h, const QTemporaryDir& folder) {
                    h.ScriptSaveAnswer(folder.filePath("take.aiff"));
                    h.Command('svaf');
                },
                false},
        EndCase{"NewTakeStartedAndStopped",
                [](AppHarness& h, const QTemporaryDir&) {
                    // No samples come between start and stop: even an empty new take replaces the
                    // old one and leaves nothing to offer.
                    h.Command('rec+');
                    h.Command('rec-');
                },
                false},
        EndCase{"SoundFileOpenedOverIt",
                [](AppHarness& h, const QTemporaryDir& folder) { h.App().OpenSoundFile(folder.filePath("file.wav")); },
                false},
        EndCase{"NewTakeAfterAnOpenedFile",
                [](AppHarness& h, const QTemporaryDir& folder) {
                    h.App().OpenSoundFile(folder.filePath("file.wav"));
                    Record(h, Take(8820, 9));
                },
                true},
        EndCase{"UnsavedThenThePlatformsQuitRequest", [](AppHarness&, const QTemporaryDir&) {}, true},
        EndCase{"StillRecordingAtThePlatformsQuitRequest",
                [](AppHarness& h, const QTemporaryDir&) { Record(h, Take(4410, 3), false); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A run cut off during a take (the platform's quit request, which does not
// ask, stands in for the crash here; the real kill is tested end to end).
class Recovery : public TakeFileTest, public ::testing::WithParamInterface<RecoveryAnswer> {
protected:
    void SetUp() override {
        TakeFileTest::SetUp();
        // Destroyed when SetUp returns, so its unsaved take is waiting on disk when the test body
        // starts the next application.
        AppHarness cutOff;
        Record(cutOff, kLongTake);
    }
};

TEST_P(Recovery, RecoverShowsTheTakeAsJustRecordedAndDiscardEmptiesTheFile) {
    const bool recover = GetParam() == RecoveryAnswer::kRecover;
    {
        // The constructor gets the answer to give, because the question comes while the
        // application starts.
        AppHarness harness(GetParam());
        ASSERT_EQ(harness.RecoveryQuestions().size(), 1u);
        RamSoundBuffer& buffer = *harness.App().GetRamSoundBuffer();
        WindowBufferPosition& position = *harness.App().GetWindowBufferPosition();
        const FileContents contents = ReadTakeFile(harness.App().GetTakeFile()->GetPath());
        if (recover) {
            EXPECT_EQ(TakeIn(harness), kLongTake);
            // Recovering does not count as saving, so the take is offered once more at the
            // following start.
            EXPECT_FALSE(buffer.GetTakeSaved());
            // This needs the long take: a take that fits in the window has its last position at 0,
            // and the check could not tell a window moved to the end from one never moved.
            EXPECT_GT(position.GetWindowPositionInBuffer(), 0);
            EXPECT_EQ(position.GetWindowPositionInBuffer(), position.CalcLastPossibleWindowPosition());
            EXPECT_EQ(contents.samples, kLongTake);
        } else {
            EXPECT_EQ(buffer.GetBufferNumRecordedShorts(), 0);
            EXPECT_EQ(contents.recordedBytes, 0);
            EXPECT_EQ(contents.clean, 1);
            // Discarding also gives the disk space back; setting the length to 0 alone would leave
            // the samples' blocks in use.
            EXPECT_LE(contents.diskBytes, TakeFile::sHeaderBytes);
        }
    }
    // A recovered take that was not saved yet is not lost by the next cut either.
    AppHarness next;
    EXPECT_EQ(next.RecoveryQuestions().size(), recover ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(TakeFile, Recovery, ::testing::Values(RecoveryAnswer::kRecover, RecoveryAnswer::kDiscard),
                         [](const auto& info) {
                             return std::string(info.param == RecoveryAnswer::kRecover ? "Recover" : "Discard");
                         });

TEST_F(TakeFileTest, ASecondInstanceKeepsToAFileOfItsOwnAndIsNotOfferedTheFirstOnesTake) {
    AppHarness first;
    Record(first, kTake);
    const QString firstPath = first.App().GetTakeFile()->GetPath();
    {
        // Starts while the first application still holds its take file, whose take is unfinished
        // and would otherwise be offered.
        AppHarness second;
        EXPECT_TRUE(second.RecoveryQuestions().empty());
        EXPECT_NE(second.App().GetTakeFile()->GetPath().toStdString(), firstPath.toStdString());
        // Another salt, so that samples written into the first one's memory or file would not pass
        // for its own.
        Record(second, Take(44100, 11));
    }
    EXPECT_EQ(TakeIn(first), kTake);
    EXPECT_EQ(ReadTakeFile(firstPath).samples, kTake);
}

// Counts the places where part is found, so two in the same line count as two.
int LinesWith(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Where the disk cannot hold the take: the folder cannot be written, or the
// disk has room for a part of the take (seconds of it), or for none.
struct FallbackCase {
    const char* name;
    bool unwritableFolder;
    // Seconds of samples the disk takes beyond the header, at 88200 bytes a second; 0 leaves room
    // for the header alone.
    int64_t roomSeconds;  // -1: as much as asked
    // The least the file must still hold after the disk refused; the test allows less than one
    // second more.
    int keptInFileSeconds;
};

class Fallback : public TakeFileTest, public ::testing::WithParamInterface<FallbackCase> {
protected:
    void SetUp() override {
        TakeFileTest::SetUp();
        // The variable belongs to the whole process, so TearDown has to put it back for the tests
        // that follow.
        savedStateFolder = qgetenv("XDG_STATE_HOME");
        if (GetParam().unwritableFolder) {
            // The owner may list and enter the folder but not write in it, so no take file can be
            // made there.
            chmod(QFile::encodeName(unwritable.path()).constData(), 0500);
            qputenv("XDG_STATE_HOME", unwritable.path().toUtf8());
        }
        // Room for 7 seconds is the header and 617400 bytes. With -1 the script keeps its own
        // default.
        if (GetParam().roomSeconds >= 0) disk->room = TakeFile::sHeaderBytes + GetParam().roomSeconds * 88200;
    }
    void TearDown() override { qputenv("XDG_STATE_HOME", savedStateFolder); }

    QByteArray savedStateFolder;
    QTemporaryDir unwritable;
    // Shared with the ScriptedDisk made in the test body, which works from the room set here.
    std::shared_ptr<DiskScript> disk = std::make_shared<DiskScript>();
};

TEST_P(Fallback, TheTakeGoesOnInMemoryWholeWithOneWarningAndANote) {
    const std::vector<int16_t> take = Take(44100 * 8, 4);
    // Set up before the application, so that the limit already holds when the take file is opened.
    ScriptedDisk scriptedDisk(disk);
    // Capturing starts before the application does, because an unwritable folder can be noticed as
    // early as the start.
    testing::internal::CaptureStderr();
    // A pointer, so that the application outlives the inner block: only its construction runs
    // without root's override, and the recording runs with the capabilities restored.
    std::unique_ptr<AppHarness> harness;
    {
        WithoutPermissionOverride asAnyUser;
        harness = std::make_unique<AppHarness>();
    }
    Record(*harness, take);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TakeIn(*harness), take);
    // The take goes on for many chunks after the refusal, but the warning must not be repeated
    // with each of them.
    EXPECT_EQ(LinesWith(errors, "memory only"), 1) << errors;
    EXPECT_FALSE(StatusBandIsBlank(*harness)) << "the data window has no note";
    const QString path = harness->App().GetTakeFile()->GetPath();
    // An empty path means that no file could be opened, and then there is nothing on disk to
    // check.
    ASSERT_EQ(path.isEmpty(), GetParam().unwritableFolder);
    if (path.isEmpty()) return;
    // What the file held when the disk refused stays there, in case of a crash.
    const FileContents contents = ReadTakeFile(path);
    const auto kept = std::size_t(GetParam().keptInFileSeconds * 44100);
    EXPECT_GE(contents.samples.size(), kept);
    // With 5 seconds kept, the file holds at least 220500 samples and fewer than 264600, out of
    // the 352800 in memory.
    EXPECT_LT(contents.samples.size(), kept + 44100);
    // The file holds only the beginning of the take, so the comparison runs over the file's
    // length.
    EXPECT_TRUE(std::equal(contents.samples.begin(), contents.samples.end(), take.begin()));
    // Samples in the file leave it marked unfinished, so that the next start can offer them; a
    // file without samples has nothing to recover and is marked clean.
    EXPECT_EQ(contents.clean, contents.samples.empty() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(TakeFile, Fallback,
                         ::testing::Values(FallbackCase{"UnwritableStateFolder", true, -1, 0},
                                           FallbackCase{"DiskFullMidTake", false, 7, 5},
                                           FallbackCase{"DiskFullAtTheFirstSample", false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A take file as an earlier run may have left it: a header with the recorded
// length and the clean mark, then sampleBytes bytes of samples.
QByteArray FileLeftWith(int64_t recordedBytes, int32_t clean, int sampleBytes, const char* magic = "TLTAKE\0\0",
                       int32_t rate = 44100) {
    // Filling with zeros settles the header bytes that no field below sets.
    QByteArray file(int(TakeFile::sHeaderBytes), '\0');
    const int32_t version = 1;
    // Eight bytes are read whatever the string, so a shorter magic needs its zeros written out, as
    // in the default.
    std::memcpy(file.data(), magic, 8);
    std::memcpy(file.data() + 8, &version, 4);
    std::memcpy(file.data() + 12, &rate, 4);
    std::memcpy(file.data() + 16, &recordedBytes, 8);
    std::memcpy(file.data() + 24, &clean, 4);
    // The bytes change from one to the next, so samples read from a wrong offset do not match.
    for (int i = 0; i < sampleBytes; ++i) file.append(char(i * 13 + 1));
    return file;
}

struct LeftFileCase {
    const char* name;
    QByteArray contents;
    // What GetUnfinishedBytes must return; 0 also means that the file is cut down to its header.
    int64_t offeredBytes;
};

class LeftFile : public TakeFileTest, public ::testing::WithParamInterface<LeftFileCase> {};

// Only what the file really holds is offered, in whole samples; a file with
// nothing to offer is taken over empty.
TEST_P(LeftFile, OffersOnlyTheWholeSamplesOfAnUnfinishedTakeThatTheFileHolds) {
    const QString folder = UserStateFolder() + "/TarvolinLive";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The name a TakeFile picks in this folder, as the check of its path below confirms.
    QFile left(folder + "/take-1");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(GetParam().contents);
    // Closing writes out the buffered bytes before the TakeFile opens the same file.
    left.close();

    // Used without an application, so the test sees what would be offered before a question is
    // asked or answered.
    TakeFile file(RamSoundBuffer::sBufferNumBytes);
    file.Open();
    // Had it chosen another file, the checks below would say nothing about the one left here.
    ASSERT_EQ(file.GetPath(), left.fileName());
    const int64_t offered = GetParam().offeredBytes;
    EXPECT_EQ(file.GetUnfinishedBytes(), offered);
    EXPECT_EQ(QByteArray(file.GetBlock(), int(offered)), GetParam().contents.mid(int(TakeFile::sHeaderBytes), int(offered)));
    if (offered == 0) {
        EXPECT_EQ(QFileInfo(left.fileName()).size(), TakeFile::sHeaderBytes);
    }
}

// The offer is the smaller of the header's length and the bytes present, rounded down to whole
// samples: 5000 named with 3000 present gives 3000, and 1001 gives 1000. A clean mark, a negative
// length, another magic, a rate of 48000 or a file shorter than the header gives 0.
INSTANTIATE_TEST_SUITE_P(TakeFile, LeftFile,
                         ::testing::Values(LeftFileCase{"UnfinishedTake", FileLeftWith(1000, 0, 1000), 1000},
                                           LeftFileCase{"FinishedTake", FileLeftWith(1000, 1, 1000), 0},
                                           LeftFileCase{"LengthPastTheFilesEnd", FileLeftWith(5000, 0, 3000), 3000},
                                           LeftFileCase{"HalfASampleAtTheEnd", FileLeftWith(1001, 0, 1001), 1000},
                                           LeftFileCase{"NegativeLength", FileLeftWith(-8, 0, 1000), 0},
                                           LeftFileCase{"ForeignFile", FileLeftWith(1000, 0, 1000, "RIFFWAVE"), 0},
                                           LeftFileCase{"AnotherRate",
                                                        FileLeftWith(1000, 0, 1000, "TLTAKE\0\0", 48000), 0},
                                           LeftFileCase{"ShorterThanAHeader", QByteArray(100, 'x'), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
