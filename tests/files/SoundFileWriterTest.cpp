// Saving in every format the save dialog offers: each file is read back with
// libsndfile and compared sample for sample with the take, whole or the
// selection's part of it, at both save rates. The format follows a known
// extension, else the dialog's filter; a failed save keeps the older file and
// says why; Save Selection is refused without a selection.
#include "AppHarness.h"
#include "FileSizeLimit.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "Signals.h"
#include "WindowBufferPosition.h"
#include "WithoutPermissionOverride.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <sndfile.h>
#include <string>

namespace {

constexpr int kTakeChunks = 200;  // 176400 samples, shorter than the window
// An 800 x 600 window at the default settings: columns one hop of 128 samples
// apart. The selection dragged below covers columns 100 to 300 of panel 0.
constexpr Point kSelectFrom{40, 100};
// Point lists v before h, so the drag goes from row 40, column 100 to row 100, column 300. Its 200
// columns of 128 samples hold 25600 samples, or 12800 when saved at half rate.
constexpr Point kSelectTo{100, 300};

const QString kAiffFilter = "AIFF sound (*.aiff *.aif)";
const QString kWavFilter = "WAV sound (*.wav)";
const QString kFlacFilter = "FLAC sound (*.flac)";

// What libsndfile finds in a file.
struct ReadBack {
    int format = 0;
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
};

// Reads a file independently of the application's own code. The result is empty if the file cannot
// be opened or yields fewer samples than its header announces. Buffer and read both count one
// sample per frame, which suits the mono files saved here.
std::optional<ReadBack> ReadWithLibsndfile(const QString& path) {
    // libsndfile wants the format field zeroed before it opens a file for reading, which the empty
    // braces do.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    if (!file) return std::nullopt;
    ReadBack back{info.format, info.samplerate, info.channels, std::vector<int16_t>(std::size_t(info.frames))};
    const sf_count_t read = sf_read_short(file, back.samples.data(), info.frames);
    sf_close(file);
    if (read != info.frames) return std::nullopt;
    return back;
}

class SavingATake : public ::testing::Test {
protected:
    void SetUp() override {
        // The size is fixed before recording because the columns used for selections depend on the
        // window's layout.
        SizeWindow(harness.App().GetMainWindow()->GetMainWindow(), 800, 600, true);
        take = SweepWithNoise(kTakeChunks * kChunkSamples);
        harness.Command('rec+');
        harness.RecordInChunks(take, kChunkSamples);
        harness.Command('rec-');
    }
    void Select() { harness.Drag(harness.App().GetMainWindow()->GetMainWindow(), kSelectFrom, {kSelectTo}); }
    // The buffer position of the window's first column; a column's sample is this plus the column
    // times the hop.
    int64_t Where() { return harness.App().GetWindowBufferPosition()->GetWindowPositionInBuffer(); }
    // Every step-th sample of the take in [first, end), as a save at that
    // rate keeps them.
    std::vector<int16_t> Expected(int64_t first, int64_t end, int step) const {
        std::vector<int16_t> kept;
        // The division drops an incomplete last step: a range of 5 samples at step 2 keeps samples
        // 0 and 2 and leaves out sample 4. Half rate is therefore plain picking of every second
        // sample, without any filtering.
        for (int64_t i = 0; i < (end - first) / step; ++i) kept.push_back(take[std::size_t(first + i * step)]);
        return kept;
    }
    RamSoundBuffer& Buffer() { return *harness.App().GetRamSoundBuffer(); }

    AppHarness harness;
    QTemporaryDir folder;
    std::vector<int16_t> take;
};

struct FormatCase {
    const char* name;
    const char* file;  // the name given in the dialog
    int format;        // libsndfile's major format the file must have
    bool halfRate;
    bool selection;
};

class SavedFormat : public SavingATake, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SavedFormat, ReadsBackSampleForSampleAndOnlyAWholeTakeCountsAsSaved) {
    const FormatCase& c = GetParam();
    // The rate is a setting of its own, so it has to be chosen before the save command is sent.
    if (c.halfRate) harness.Command('sv22');
    int64_t first = 0, end = int64_t(take.size());
    const QString path = folder.filePath(c.file);
    harness.ScriptSaveAnswer(path);
    if (c.selection) {
        Select();
        // The selection starts 100 * 128 = 12800 samples into the window and ends before sample
        // 300 * 128 = 38400.
        first = Where() + kSelectFrom.h * kDefaultHop;
        end = Where() + kSelectTo.h * kDefaultHop;
        harness.Command('svsl');
    } else {
        harness.Command('svaf');
    }
    EXPECT_TRUE(harness.Alerts().empty());
    EXPECT_EQ(harness.Beeps(), 0);
    const std::optional<ReadBack> back = ReadWithLibsndfile(path);
    // With a null handle, sf_strerror describes the last failed open, which is the likeliest
    // reason for an empty result.
    ASSERT_TRUE(back) << sf_strerror(nullptr);
    EXPECT_EQ(back->format, c.format | SF_FORMAT_PCM_16);
    EXPECT_EQ(back->rate, c.halfRate ? 22050 : 44100);
    EXPECT_EQ(back->channels, 1);
    const std::vector<int16_t> expected = Expected(first, end, c.halfRate ? 2 : 1);
    ASSERT_EQ(back->samples.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure to one short message instead of a print of both
    // vectors' samples.
    EXPECT_TRUE(back->samples == expected) << "the samples differ";
    // Saving a selection leaves the take unsaved, since the rest of it exists nowhere else; a
    // whole take at half rate does count.
    EXPECT_EQ(Buffer().GetTakeSaved(), !c.selection);
}

INSTANTIATE_TEST_SUITE_P(
    FormatsRatesAndRanges, SavedFormat,
    ::testing::Values(FormatCase{"AiffWholeAt44kHz", "take.aiff", SF_FORMAT_AIFF, false, false},
                      FormatCase{"AiffWholeAt22kHz", "take.aif", SF_FORMAT_AIFF, true, false},
                      FormatCase{"AiffSelectionAt44kHz", "part.aiff", SF_FORMAT_AIFF, false, true},
                      FormatCase{"AiffSelectionAt22kHz", "part.aiff", SF_FORMAT_AIFF, true, true},
                      FormatCase{"WavWholeAt44kHz", "take.wav", SF_FORMAT_WAV, false, false},
                      FormatCase{"WavWholeAt22kHz", "take.WAV", SF_FORMAT_WAV, true, false},
                      FormatCase{"WavSelectionAt44kHz", "part.wav", SF_FORMAT_WAV, false, true},
                      FormatCase{"WavSelectionAt22kHz", "part.wav", SF_FORMAT_WAV, true, true},
                      FormatCase{"FlacWholeAt44kHz", "take.flac", SF_FORMAT_FLAC, false, false},
                      FormatCase{"FlacWholeAt22kHz", "take.flac", SF_FORMAT_FLAC, true, false},
                      FormatCase{"FlacSelectionAt44kHz", "part.flac", SF_FORMAT_FLAC, false, true},
                      FormatCase{"FlacSelectionAt22kHz", "part.flac", SF_FORMAT_FLAC, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChoiceCase {
    const char* name;
    const char* file;
    const QString* filter;  // the filter the user left chosen; null: untouched
    int format;
};

class FormatChoice : public SavingATake, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(FormatChoice, AKnownExtensionWinsOverTheFilter) {
    const ChoiceCase& c = GetParam();
    const QString path = folder.filePath(c.file);
    // An empty string stands for a filter the user did not touch.
    harness.ScriptSaveAnswer(path, c.filter ? *c.filter : QString());
    harness.Command('svaf');
    // The file is looked for under exactly the name given, so a save that appended an extension to
    // "take" would fail here.
    const std::optional<ReadBack> back = ReadWithLibsndfile(path);
    ASSERT_TRUE(back) << sf_strerror(nullptr);
    // The mask removes the sample encoding and leaves the container format, the only part these
    // cases differ in.
    EXPECT_EQ(back->format & SF_FORMAT_TYPEMASK, c.format);
}

// Extensions are matched regardless of case, as "take.Flac" shows. One that is not known, such as
// ".snd", counts as none and leaves the choice to the filter.
INSTANTIATE_TEST_SUITE_P(
    ExtensionOrFilter, FormatChoice,
    ::testing::Values(ChoiceCase{"NoExtensionUntouchedFilterIsAiff", "take", nullptr, SF_FORMAT_AIFF},
                      ChoiceCase{"NoExtensionFlacFilter", "take", &kFlacFilter, SF_FORMAT_FLAC},
                      ChoiceCase{"UnknownExtensionWavFilter", "take.snd", &kWavFilter, SF_FORMAT_WAV},
                      ChoiceCase{"WavExtensionFlacFilter", "take.wav", &kFlacFilter, SF_FORMAT_WAV},
                      ChoiceCase{"FlacExtensionAiffFilter", "take.Flac", &kAiffFilter, SF_FORMAT_FLAC}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SavingATake, TheNextDialogStartsWithTheFormatLastSavedIn) {
    EXPECT_EQ(Buffer().GetSaveFormat(), AIFFfileHandler::kSaveAIFF);
    harness.ScriptSaveAnswer(folder.filePath("first.flac"));
    harness.Command('svaf');
    EXPECT_EQ(Buffer().GetSaveFormat(), AIFFfileHandler::kSaveFLAC);
    // With neither an extension nor a chosen filter, only the remembered format can decide, so
    // FLAC here proves that the previous save was remembered.
    harness.ScriptSaveAnswer(folder.filePath("second"));
    harness.Command('svaf');
    const std::optional<ReadBack> back = ReadWithLibsndfile(folder.filePath("second"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    // Setting the format directly must steer the next dialog just as an earlier save does.
    Buffer().SetSaveFormat(AIFFfileHandler::kSaveWAV);
    harness.ScriptSaveAnswer(folder.filePath("third"));
    harness.Command('svaf');
    ASSERT_TRUE(ReadWithLibsndfile(folder.filePath("third")));
    EXPECT_EQ(ReadWithLibsndfile(folder.filePath("third"))->format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
}

struct RefusalCase {
    const char* name;
    // Both points are given or neither is: the test looks only at "from" before it uses both.
    std::optional<Point> from, to;  // the selection's drag, if any
};

class SelectionRefused : public SavingATake, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SelectionRefused, WithABeepAndNoDialog) {
    const RefusalCase& c = GetParam();
    if (c.from) harness.Drag(harness.App().GetMainWindow()->GetMainWindow(), *c.from, {*c.to});
    int asked = 0;
    // Counts how often the dialog is opened, and answers as if cancelled, so that nothing is
    // written even if it does appear.
    SetSaveDialogScript([&asked]() -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    });
    harness.Command('svsl');
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_TRUE(harness.Alerts().empty());
}

// The take covers 176400 / 128, about 1378 columns, and stops before the window does. The second
// case drags in rows 300 to 350, further down than the take reaches.
INSTANTIATE_TEST_SUITE_P(SaveSelection, SelectionRefused,
                         ::testing::Values(RefusalCase{"NoSelection", {}, {}},
                                           RefusalCase{"SelectionPastTheTakesEnd", Point{300, 100}, Point{350, 400}}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Obstacle { kReadOnlyFolder, kFileSizeLimit };

struct FailureCase {
    const char* name;
    const char* file;
    Obstacle obstacle;
    // The system's error text, expected both at the start of the alert's explanation and somewhere
    // in the standard error output.
    const char* reason;
};

class FailedSave : public SavingATake, public ::testing::WithParamInterface<FailureCase> {
protected:
    // Standard error is captured just around the command, so the text found there comes from the
    // save. Each capture has to be ended before another can start, which the paired calls ensure.
    void Save() {
        harness.ScriptSaveAnswer(path);
        testing::internal::CaptureStderr();
        harness.Command('svaf');
        error = testing::internal::GetCapturedStderr();
    }
    void SaveAgainstTheObstacle() {
        if (GetParam().obstacle == Obstacle::kFileSizeLimit) {
            // The take needs 352800 bytes as 16-bit samples, far above the limit, while the older
            // file of 114 bytes stays well below it. The limit lasts until the return ends its
            // scope.
            FileSizeLimit limit(16384);  // the save fails partway
            Save();
            return;
        }
        // Without write permission on the folder no file can be created or renamed in it; read and
        // execute remain so that it can still be listed and entered.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        {
            // The inner block ends this object's life before the permissions are restored below.
            WithoutPermissionOverride asAnyUser;
            Save();
        }
        // Writing is allowed again so that the temporary folder can be removed afterwards.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Member initialisers may use the parameter because GoogleTest sets it before it constructs
    // the fixture, and the base class has already created the folder.
    QString path = folder.filePath(GetParam().file);
    const QByteArray olderBytes = QByteArray("an older take ") + QByteArray(100, 'x');
    std::string error;
};

TEST_P(FailedSave, KeepsTheOlderFileAndTellsTheFileAndTheReason) {
    {
        // The inner scope closes the file, which flushes its bytes to disk before the save begins.
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write(olderBytes);
    }
    SaveAgainstTheObstacle();
    const QString reason = GetParam().reason;
    // An assertion, because front() on an empty list would be undefined.
    ASSERT_EQ(harness.Alerts().size(), 1u);
    const ShownAlert& alert = harness.Alerts().front();
    EXPECT_EQ(alert.type, kAlertStopAlert);
    EXPECT_TRUE(alert.error.contains(path)) << alert.error.toStdString();
    EXPECT_TRUE(alert.explanation.startsWith(reason)) << alert.explanation.toStdString();
    EXPECT_NE(error.find(reason.toStdString()), std::string::npos) << error;
    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_FALSE(Buffer().GetTakeSaved());
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), olderBytes);
    // Hidden files are listed too, so a temporary file whose name starts with a dot would also be
    // noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{GetParam().file})
        << "no partial file is left beside it";
}

INSTANTIATE_TEST_SUITE_P(
    NewFormats, FailedSave,
    ::testing::Values(FailureCase{"WavFileTooLarge", "take.wav", Obstacle::kFileSizeLimit, "File too large"},
                      FailureCase{"FlacFileTooLarge", "take.flac", Obstacle::kFileSizeLimit, "File too large"},
                      FailureCase{"WavReadOnlyFolder", "take.wav", Obstacle::kReadOnlyFolder, "Permission denied"},
                      FailureCase{"FlacReadOnlyFolder", "take.flac", Obstacle::kReadOnlyFolder,
                                  "Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
