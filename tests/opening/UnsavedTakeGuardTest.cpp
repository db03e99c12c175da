/*
 * Checks when the application asks about saving before a quit, an opening or a new recording
 * replaces a take, and that the answer decides what happens. Tests script the answers first, then
 * start the action through Do and read its effect through WentAhead. What counts as kept is tested
 * from both sides: complete saves and opened files raise no question, while a saved selection or a
 * failed save leaves the take unsaved.
 */
#include "AppHarness.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundFiles.h"
#include "SoundSourceInterface.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <sndfile.h>

namespace {

// The two takes must differ in length, 44100 against 22050 samples, because the length is how an
// opening that went ahead is recognised.
const std::vector<int16_t> kTake(44100, 1234);
const std::vector<int16_t> kFileTake(22050, -77);

enum class Action { kQuit, kOpen, kRecord };

class UnsavedTake : public ::testing::Test {
protected:
    // The file is there before each test body runs; if it cannot be written, the test fails here
    // and the body is skipped.
    void SetUp() override {
        ASSERT_TRUE(WriteSoundFile16(folder.filePath("file.wav"), {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1},
                                     kFileTake));
    }
    void Record() {
        harness.Command('rec+');
        harness.RecordInChunks(kTake, 882);
        harness.Command('rec-');
    }
    void Do(Action action) {
        switch (action) {
            case Action::kQuit: harness.Command('quit'); break;
            // Calls the application directly with a path, so no answer for an open dialog has to
            // be scripted.
            case Action::kOpen: harness.App().OpenSoundFile(folder.filePath("file.wav")); break;
            case Action::kRecord: harness.Command('rec+'); break;
        }
    }
    // Judges by the effect, not by a return value: a quit by the request it leaves behind, an
    // opening by 22050 samples in the buffer, a recording by the source being at work.
    bool WentAhead(Action action) {
        switch (action) {
            case Action::kQuit: return ApplicationQuitRequested();
            case Action::kOpen: return Buffer().GetBufferNumRecordedShorts() == int(kFileTake.size());
            case Action::kRecord: return harness.App().GetSoundSourceInterface()->GetIsRecording();
        }
        return false;
    }
    RamSoundBuffer& Buffer() { return *harness.App().GetRamSoundBuffer(); }

    QTemporaryDir folder;
    AppHarness harness;
};

// Each action over an unsaved take, with each answer to the question.
struct AnswerCase {
    const char* name;
    Action action;
    SaveAnswer answer;
    // False scripts a cancelled save dialog, which matters where the answer is to save.
    bool saveDialogGivesAPath;
    bool wentAhead;
};

class Answers : public UnsavedTake, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, DecideWhetherTheActionGoesAhead) {
    const AnswerCase& c = GetParam();
    Record();
    const QString saved = folder.filePath("saved.aiff");
    // Both answers are set before the action, because the questions come up while it runs.
    harness.ScriptSaveAnswer(c.saveDialogGivesAPath ? std::optional<QString>(saved) : std::nullopt);
    harness.ScriptSaveQuestionAnswer(c.answer);
    Do(c.action);
    EXPECT_EQ(harness.SaveQuestions().size(), 1u);
    EXPECT_EQ(WentAhead(c.action), c.wentAhead);
    // The file may appear only when saving was chosen and the dialog gave a path. In
    // QuitSaveDialogCancelled the path is missing, so there must be no file and no quit either:
    // cancelling the dialog cancels the action.
    EXPECT_EQ(QFile::exists(saved), c.answer == SaveAnswer::kSave && c.saveDialogGivesAPath);
    // After a refused opening or recording, all 44100 samples must still be there; 22050 would
    // mean that the file had replaced them.
    if (!c.wentAhead && c.action != Action::kQuit) {
        EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), int(kTake.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    UnsavedTakeGuard, Answers,
    ::testing::Values(AnswerCase{"QuitDiscard", Action::kQuit, SaveAnswer::kDiscard, false, true},
                      AnswerCase{"QuitCancel", Action::kQuit, SaveAnswer::kCancel, false, false},
                      AnswerCase{"QuitSave", Action::kQuit, SaveAnswer::kSave, true, true},
                      AnswerCase{"QuitSaveDialogCancelled", Action::kQuit, SaveAnswer::kSave, false, false},
                      AnswerCase{"OpenDiscard", Action::kOpen, SaveAnswer::kDiscard, false, true},
                      AnswerCase{"OpenCancel", Action::kOpen, SaveAnswer::kCancel, false, false},
                      AnswerCase{"OpenSave", Action::kOpen, SaveAnswer::kSave, true, true},
                      AnswerCase{"RecordDiscard", Action::kRecord, SaveAnswer::kDiscard, false, true},
                      AnswerCase{"RecordCancel", Action::kRecord, SaveAnswer::kCancel, false, false},
                      AnswerCase{"RecordSaveDialogCancelled", Action::kRecord, SaveAnswer::kSave, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// When nothing would be lost, nothing is asked.
enum class Kept { kEmptyBuffer, kSavedAt44kHz, kSavedAt22kHz, kSavedAsFlac, kOpenedFromAFile };

struct KeptCase {
    const char* name;
    Kept kept;
    Action action;
};

class KeptTake : public UnsavedTake, public ::testing::WithParamInterface<KeptCase> {
protected:
    // Brings the buffer into a state with nothing to lose. The empty buffer needs no step, and an
    // opened file is kept already, so both return before the recording and saving.
    void Prepare(Kept kept) {
        if (kept == Kept::kOpenedFromAFile) harness.App().OpenSoundFile(folder.filePath("file.wav"));
        if (kept == Kept::kEmptyBuffer || kept == Kept::kOpenedFromAFile) return;
        Record();
        // The rate is chosen before the save command, so that the save is made with it. A take
        // saved at the lower rate still counts as saved.
        if (kept == Kept::kSavedAt22kHz) harness.Command('sv22');
        harness.ScriptSaveAnswer(folder.filePath(kept == Kept::kSavedAsFlac ? "kept.flac" : "kept.aiff"));
        harness.Command('svaf');
    }
};

// Both checks are needed: an action that did nothing would raise no question either.
TEST_P(KeptTake, IsGivenUpWithoutAQuestion) {
    Prepare(GetParam().kept);
    Do(GetParam().action);
    EXPECT_TRUE(harness.SaveQuestions().empty());
    EXPECT_TRUE(WentAhead(GetParam().action));
}

INSTANTIATE_TEST_SUITE_P(UnsavedTakeGuard, KeptTake,
                         ::testing::Values(KeptCase{"EmptyBuffer", Kept::kEmptyBuffer, Action::kQuit},
                                           KeptCase{"SavedAt44kHz", Kept::kSavedAt44kHz, Action::kQuit},
                                           KeptCase{"SavedAt22kHz", Kept::kSavedAt22kHz, Action::kRecord},
                                           KeptCase{"SavedAsFlac", Kept::kSavedAsFlac, Action::kOpen},
                                           KeptCase{"OpenedFromAFile", Kept::kOpenedFromAFile, Action::kRecord}),
                         [](const auto& info) { return std::string(info.param.name); });

// Saving at the quit ends a take still going first, so the file holds the
// take to that moment.
TEST_F(UnsavedTake, AQuitDuringATakeEndsItAndSavesAllOfIt) {
    // No stop command follows, so the recording is still running when the quit arrives.
    harness.Command('rec+');
    harness.RecordInChunks(kTake, 882);
    const QString saved = folder.filePath("saved.wav");
    harness.ScriptSaveAnswer(saved);
    harness.ScriptSaveQuestionAnswer(SaveAnswer::kSave);
    harness.Command('quit');
    EXPECT_FALSE(harness.App().GetSoundSourceInterface()->GetIsRecording());
    EXPECT_TRUE(ApplicationQuitRequested());
    // Zeroed because libsndfile expects the format field to be zero when it opens a file for
    // reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(saved.toUtf8().constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Frames equal samples here because the take has one channel, so 44100 are expected.
    EXPECT_EQ(info.frames, sf_count_t(kTake.size()));
    sf_close(file);
}

// The take is unsaved, as in the cases that ask, so the difference lies in how the quit arrives:
// this event must go through without a question, unlike the quit command.
TEST_F(UnsavedTake, TheQuitRequestOfThePlatformDoesNotAsk) {
    Record();
    SendQuitAppleEvent();
    EXPECT_TRUE(harness.SaveQuestions().empty());
    EXPECT_TRUE(ApplicationQuitRequested());
}

TEST_F(UnsavedTake, SavingOnlyASelectionKeepsAskingLater) {
    Record();
    harness.Drag(harness.App().GetMainWindow()->GetMainWindow(), Point{10, 10}, {Point{60, 100}});
    harness.ScriptSaveAnswer(folder.filePath("part.wav"));
    harness.Command('svsl');
    // Makes sure the selection really was written; otherwise the unsaved state below could come
    // from a failed save.
    ASSERT_TRUE(QFile::exists(folder.filePath("part.wav")));
    EXPECT_FALSE(Buffer().GetTakeSaved());
    harness.Command('quit');
    EXPECT_EQ(harness.SaveQuestions().size(), 1u);
}

TEST_F(UnsavedTake, ASaveThatFailsKeepsAskingLater) {
    Record();
    // The folder in this path is never created, so the file cannot be written.
    harness.ScriptSaveAnswer(folder.filePath("missing-folder/take.aiff"));
    harness.Command('svaf');
    EXPECT_FALSE(Buffer().GetTakeSaved());
    harness.Command('quit');
    EXPECT_EQ(harness.SaveQuestions().size(), 1u);
}

}  // namespace
