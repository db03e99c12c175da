/*
 * Writes sound files, whether good, overlong or broken, into a temporary folder, has the running
 * application open them, and compares what it then holds and shows. The checks read the sample
 * buffer, the pixels of the windows, the title and the message boxes that the harness collects. A
 * good file is measured against pictures of the same samples recorded through the input, taken
 * before the suite's tests because they need an application of their own. A bad file or a
 * cancelled opening is measured against the state read just before it, so those tests record a
 * take first.
 */
#include "AppHarness.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "Signals.h"
#include "SoundFileOpener.h"
#include "SoundPlayer.h"
#include "SoundFiles.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"
#include "WithoutPermissionOverride.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <sndfile.h>

namespace {

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kTakeSamples = 5 * 44100;  // longer than the main window's range

// The ramp starts again at zero after 19999, which keeps each value inside 16 bits: for a count of
// 44100 the last sample is 44099 % 20000 = 4099.
std::vector<int16_t> Ramp16(int count) {
    std::vector<int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) samples[std::size_t(i)] = int16_t(i % 20000);
    return samples;
}

// Built at the first call and shared from then on, so the recorded take, the written file and the
// expected samples are one and the same vector.
const std::vector<int16_t>& Take() {
    static const std::vector<int16_t> take = SweepWithNoise(kTakeSamples);
    return take;
}

// Copies the recorded part of the buffer, not its whole capacity, so the result stays valid when a
// later opening or recording changes the buffer. With nothing recorded it is an empty vector.
std::vector<int16_t> BufferSamples(AppHarness& harness) {
    RamSoundBuffer& buffer = *harness.App().GetRamSoundBuffer();
    const int16_t* start = buffer.GetStart();
    return std::vector<int16_t>(start, start + buffer.GetBufferNumRecordedShorts());
}

WindowRef MainWindowOf(AppHarness& harness) { return harness.App().GetMainWindow()->GetMainWindow(); }
WindowRef NavigationWindowOf(AppHarness& harness) { return harness.App().GetWindowBufferPosition()->GetWindow(); }

// The main and navigation windows at the end of a recording of the take, moved
// to its first window: what an opened file must look like.
struct Pictures {
    QImage main, navigation;
};

// The harness is local: its application ends when the function returns, and the images handed back
// are what remains of it. The 220500 samples go in as 250 chunks of 882.
Pictures RecordedTakeFromItsStart() {
    AppHarness harness;
    harness.Command('rec+');
    harness.RecordInChunks(Take(), 882);
    harness.Command('rec-');
    harness.Key('1', controlKey);
    return Pictures{WindowPixels(MainWindowOf(harness)), WindowPixels(NavigationWindowOf(harness))};
}

// The event is handled before the call returns, so the mime data it points to can live on the
// stack. The cast is needed because event is public in QObject but protected in QWidget; being
// virtual, it still reaches the window's own version.
void Drop(WindowRef window, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Qt hands a drop only to the target of a drag under way, which a test has
    // not; the window's own event function takes it as Qt would pass it on.
    static_cast<QObject*>(GetWindowFrameWidget(window))->event(&drop);
}

class Opening : public ::testing::Test {
protected:
    // Builds the name without creating anything, so a test can also use it for a file that does
    // not exist.
    QString Path(const QString& name) const { return folder.filePath(name); }
    // A take recorded through the input and not saved.
    void RecordTake(const std::vector<int16_t>& samples) {
        harness.Command('rec+');
        harness.RecordInChunks(samples, 882);
        harness.Command('rec-');
    }
    // Declared before the harness and therefore destroyed after it, so the files outlast the
    // application that may have them open.
    QTemporaryDir folder;
    AppHarness harness;
};

// The three ways to open a file.
struct WayCase {
    const char* name;
    // A plain function pointer, so the lambdas given for it can capture nothing and get the
    // harness and path as arguments.
    void (*open)(AppHarness&, const QString&);
};

class OpeningWays : public Opening, public ::testing::WithParamInterface<WayCase> {
public:
    // Made before the fixture's own application, as only one can run at a time.
    static void SetUpTestSuite() { recorded = RecordedTakeFromItsStart(); }

protected:
    // Static because it is filled before the first fixture object exists, and then shared by the
    // three cases, which only read it.
    static inline Pictures recorded;
};

TEST_P(OpeningWays, ShowTheFileAsAFinishedRecordingFromItsFirstWindow) {
    const QString path = Path("take.wav");
    ASSERT_TRUE(WriteSoundFile16(path, {kWav16, 44100, 1}, Take()));
    // Read before the opening, since afterwards the title carries the file's name in front of this
    // text.
    const QString plainTitle = GetWindowTitle(MainWindowOf(harness));
    GetParam().open(harness, path);
    EXPECT_EQ(BufferSamples(harness), Take());
    EXPECT_EQ(harness.App().GetWindowBufferPosition()->GetWindowPositionInBuffer(), 0);
    EXPECT_EQ(WindowPixels(MainWindowOf(harness)), recorded.main);
    EXPECT_EQ(WindowPixels(NavigationWindowOf(harness)), recorded.navigation);
    EXPECT_EQ(GetWindowTitle(MainWindowOf(harness)), "take.wav - " + plainTitle);
    EXPECT_TRUE(harness.Alerts().empty());
    // A new recording replaces the file's take, and its name leaves the title.
    harness.Command('rec+');
    EXPECT_EQ(GetWindowTitle(MainWindowOf(harness)), plainTitle);
}

INSTANTIATE_TEST_SUITE_P(
    SoundFileOpener, OpeningWays,
    ::testing::Values(WayCase{"OpenCommand",
                              [](AppHarness& h, const QString& path) {
                                  // The answer has to be in place before the command, which asks
                                  // for a file while it runs.
                                  h.ScriptOpenAnswer(path);
                                  h.Command('open');
                              }},
                      WayCase{"CommandLine", [](AppHarness& h, const QString& path) { h.App().OpenSoundFile(path); }},
                      WayCase{"DroppedOnTheMainWindow",
                              [](AppHarness& h, const QString& path) { Drop(MainWindowOf(h), path); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The dragged file is never written: the windows must decide from the kind of data offered, not
// from the file itself.
TEST_F(Opening, TheMainWindowTakesFileDragsAndTheOthersDoNot) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Path("any.wav"))});
    for (WindowRef window : {MainWindowOf(harness), NavigationWindowOf(harness)}) {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts the event off as refused, so that an accepted one can only be the window's doing.
        enter.ignore();
        QApplication::sendEvent(GetWindowFrameWidget(window), &enter);
        EXPECT_EQ(enter.isAccepted(), window == MainWindowOf(harness)) << GetWindowName(window).toStdString();
    }
}

TEST_F(Opening, ACancelledOpenLeavesTheTakeAsItWas) {
    RecordTake(Ramp16(44100));
    const QImage before = WindowPixels(MainWindowOf(harness));
    const QString title = GetWindowTitle(MainWindowOf(harness));
    // Two channels at 48000 Hz, unlike the take, so the opening has 200000 frames to work through
    // when it is cancelled.
    ASSERT_TRUE(WriteSoundFile16(Path("take.wav"), {kWav16, 48000, 2}, std::vector<int16_t>(400000, 1000)));
    int updates = 0;
    // The first two updates return true and the third returns false, which is the cancel. The
    // count of exactly 3 checked below also shows that no update follows it.
    harness.ScriptProgress([&updates](double) { return ++updates < 3; });
    harness.App().OpenSoundFile(Path("take.wav"));
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(BufferSamples(harness), Ramp16(44100));
    EXPECT_EQ(WindowPixels(MainWindowOf(harness)), before);
    EXPECT_EQ(GetWindowTitle(MainWindowOf(harness)), title);
    EXPECT_TRUE(harness.Alerts().empty());
    // The old take must still count as unsaved, or a later quit could drop it without a question.
    EXPECT_FALSE(harness.App().GetRamSoundBuffer()->GetTakeSaved());
}

// The player reads the take in place; the take it plays goes when the file
// comes, so the playing stops first.
TEST_F(Opening, StopsThePlayingOfTheTakeItReplaces) {
    RecordTake(Ramp16(44100));
    harness.Key(' ');
    // Without this check the test would pass even if the space key had started nothing.
    ASSERT_TRUE(harness.App().GetSoundPlayer()->GetIsPlaying());
    ASSERT_TRUE(WriteSoundFile16(Path("take.wav"), {kWav16, 44100, 1}, Take()));
    harness.App().OpenSoundFile(Path("take.wav"));
    EXPECT_FALSE(harness.App().GetSoundPlayer()->GetIsPlaying());
    EXPECT_FALSE(harness.Output().playing);
    EXPECT_EQ(BufferSamples(harness), Take());
}

TEST_F(Opening, IsRefusedWithABeepWhileRecording) {
    ASSERT_TRUE(WriteSoundFile16(Path("take.wav"), {kWav16, 44100, 1}, Take()));
    harness.Command('rec+');
    harness.App().OpenSoundFile(Path("take.wav"));
    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_TRUE(harness.App().GetSoundSourceInterface()->GetIsRecording());
    // No samples were fed to the recording, so a count of zero shows that nothing of the file got
    // into the buffer.
    EXPECT_EQ(harness.App().GetRamSoundBuffer()->GetBufferNumRecordedShorts(), 0);
}

// A file longer than the buffer fills it with its first 32 minutes and says
// how long it really is. Eight-bit samples keep the file small enough to write.
TEST_F(Opening, AFileLongerThanTheBufferFillsItAndSaysItsRealLength) {
    // One second more than 32 minutes: 1921 seconds, or 84716100 frames.
    const int64_t frames = int64_t(32 * 60 + 1) * 44100;
    // The values are multiples of 256 from -25600 to 25344, so their low byte is zero and eight
    // bits hold them without loss. That lets the last sample be compared exactly.
    const auto sample = [](int64_t i) { return int16_t(((i % 200) - 100) * 256); };
    ASSERT_TRUE(WriteLongSoundFile(Path("long.wav"), {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 1}, frames, sample));
    harness.App().OpenSoundFile(Path("long.wav"));
    RamSoundBuffer& buffer = *harness.App().GetRamSoundBuffer();
    ASSERT_EQ(buffer.GetBufferNumRecordedShorts(), buffer.GetBufferSizeShorts());
    const int last = buffer.GetBufferSizeShorts() - 1;
    EXPECT_EQ(buffer.GetStart()[last], sample(last));
    ASSERT_EQ(harness.Alerts().size(), 1u);
    // A note and not a stop alert, because the file was opened, though not to its end.
    EXPECT_EQ(harness.Alerts()[0].type, kAlertNoteAlert);
    EXPECT_TRUE(harness.Alerts()[0].error.contains(Path("long.wav")));
    EXPECT_TRUE(harness.Alerts()[0].explanation.contains("32:01")) << harness.Alerts()[0].explanation.toStdString();
}

// Each kind of bad file: one message box that names the file and the reason,
// and the take, the windows and the title as they were.
struct BadFileCase {
    // Names the test, and is also compared with "Unreadable" in the test body, so renaming that
    // case means changing both places.
    const char* name;
    void (*make)(const QString& path);
    // A part of the expected explanation, not the whole of it.
    const char* reason;
};

void WriteText(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// A file of 10000 frames cut to keep bytes of it.
void WriteCut(const QString& path, int format, qint64 keep) {
    // The 20000 samples take 40000 bytes. Keeping 20000 bytes leaves the header, which still
    // states the full length, and less than half of the sound.
    WriteSoundFile16(path, {format, 44100, 2}, SweepWithNoise(20000));
    QFile(path).resize(keep);
}

class BadFile : public Opening, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFile, GetsAMessageAndChangesNothing) {
    const BadFileCase& c = GetParam();
    // The name is the same in each case, so AIFF and FLAC data also stand under a wav name here.
    const QString path = Path("bad.wav");
    c.make(path);
    RecordTake(Ramp16(44100));
    const QImage before = WindowPixels(MainWindowOf(harness));
    const QString title = GetWindowTitle(MainWindowOf(harness));
    {
        const bool unreadable = std::string(c.name) == "Unreadable";
        // A privileged user can read a file whatever its permissions, so the unreadable case needs
        // the override. The optional leaves it out for the other cases, and the block ends it
        // right after the opening.
        std::optional<WithoutPermissionOverride> asAnyUser;
        if (unreadable) asAnyUser.emplace();
        harness.App().OpenSoundFile(path);
    }
    ASSERT_EQ(harness.Alerts().size(), 1u);
    EXPECT_EQ(harness.Alerts()[0].type, kAlertStopAlert);
    EXPECT_TRUE(harness.Alerts()[0].error.contains(path)) << harness.Alerts()[0].error.toStdString();
    EXPECT_TRUE(harness.Alerts()[0].explanation.contains(c.reason)) << harness.Alerts()[0].explanation.toStdString();
    EXPECT_EQ(BufferSamples(harness), Ramp16(44100));
    EXPECT_EQ(WindowPixels(MainWindowOf(harness)), before);
    EXPECT_EQ(GetWindowTitle(MainWindowOf(harness)), title);
}

INSTANTIATE_TEST_SUITE_P(
    SoundFileOpener, BadFile,
    ::testing::Values(
        BadFileCase{"NotSound", [](const QString& p) { WriteText(p, "these are words, not sound\n"); },
                    "not a sound file"},
        BadFileCase{"Empty", [](const QString& p) { WriteText(p, ""); }, "the file is empty"},
        BadFileCase{"NoSoundInside", [](const QString& p) { WriteSoundFile16(p, {kWav16, 44100, 1}, {}); },
                    "holds no sound"},
        // The channel count of the format chunk, at byte 22, set to zero.
        BadFileCase{"ZeroChannels",
                    [](const QString& p) {
                        // The channel count follows 12 bytes of RIFF header, 8 of chunk header and
                        // 2 of format tag, which makes 22.
                        WriteSoundFile16(p, {kWav16, 44100, 1}, std::vector<int16_t>(100, 1));
                        QFile file(p);
                        // Opening for writing alone would empty the file; with reading too, the
                        // other bytes stay and two are overwritten.
                        file.open(QIODevice::ReadWrite);
                        file.seek(22);
                        file.write(QByteArray(2, '\0'));
                    },
                    "Channel count is zero"},
        BadFileCase{"TruncatedWav", [](const QString& p) { WriteCut(p, kWav16, 20000); }, "truncated"},
        BadFileCase{"TruncatedAiff", [](const QString& p) { WriteCut(p, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 20000); },
                    "truncated"},
        BadFileCase{"TruncatedFlac",
                    [](const QString& p) {
                        WriteSoundFile16(p, {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2}, SweepWithNoise(400000));
                        // The size of compressed sound depends on its content, so the cut is taken
                        // from the finished file's size instead of a fixed number.
                        QFile(p).resize(QFile(p).size() / 2);
                    },
                    "truncated"},
        BadFileCase{"Folder", [](const QString& p) { QDir().mkdir(p); }, "it is a folder"},
        BadFileCase{"Missing", [](const QString&) {}, "No such file or directory"},
        BadFileCase{"Unreadable",
                    [](const QString& p) {
                        WriteSoundFile16(p, {kWav16, 44100, 1}, std::vector<int16_t>(100, 1));
                        QFile::setPermissions(p, QFileDevice::Permissions());
                    },
                    "Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
