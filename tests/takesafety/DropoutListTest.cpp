// Dropouts the scripted input reports: a red tick at the top of the dropout's
// column in the main window, live and in every redraw, in both views; a red
// line on the progress bar; a count in the data window; and at a save, a
// line on the error output and a list beside the file.
#include "AppHarness.h"
#include "DataWindow.h"
#include "DropoutList.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"
#include "Signals.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <string>

namespace {

// A chunk is 882 samples, so tests can name places in the take by a number of chunks.
constexpr int kTakeChunks = 200;  // 176400 samples, shorter than the window
constexpr int kPanelSize = 128;   // at the default settings
constexpr int64_t kDropoutAt = 100000;
constexpr int64_t kDropoutLength = 22050;

bool IsRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }

// Drives one application through a take whose dropouts the test scripts itself. The helpers cut
// the same take at a number of chunks, so a test can report a dropout between two parts of it and
// look at the windows while the recording still runs.
class Dropouts : public ::testing::Test {
protected:
    void SetUp() override {
        // TickAt counts 800 columns to a panel, so the window has to have this width.
        SizeWindow(Main().GetMainWindow(), 800, 600, true);
        take = SweepWithNoise(kTakeChunks * kChunkSamples);
    }
    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    int64_t Where() { return harness.App().GetWindowBufferPosition()->GetWindowPositionInBuffer(); }
    // The window pixel at the top of the column whose hop holds position.
    QPoint TickAt(int64_t position) {
        // Places count columns from the window's start and run on from panel to panel. With a hop
        // of 128 samples and the window at 0, sample 150000 is place 1171: column 371 of the
        // second panel, whose top is at y 128.
        const int64_t place = (position - Where()) / kDefaultHop;
        return {int(place % 800), int(place / 800) * kPanelSize};
    }
    bool Ticked(int64_t position) {
        const QImage pixels = WindowPixels(Main().GetMainWindow());
        const QPoint top = TickAt(position);
        // A tick is at least five red pixels down from the panel's top; one pixel of another
        // colour among them means no tick.
        for (int y = 0; y < 5; ++y) {
            if (!IsRed(pixels.pixel(top.x(), top.y() + y))) return false;
        }
        return true;
    }
    // Leaves the recording running. RecordRest has to be given the chunk count already fed, or
    // samples are repeated or left out.
    void Record(int firstChunks) {
        harness.Command('rec+');
        harness.RecordInChunks({take.begin(), take.begin() + firstChunks * kChunkSamples}, kChunkSamples);
    }
    void RecordRest(int firstChunks) {
        harness.RecordInChunks({take.begin() + firstChunks * kChunkSamples, take.end()}, kChunkSamples);
        harness.Command('rec-');
    }
    void Report(int64_t position, int64_t length = kDropoutLength) {
        harness.Sound().dropouts.push_back({position, length});
    }

    AppHarness harness;
    std::vector<int16_t> take;
};

struct TickCase {
    const char* name;
    bool waveform;
    bool reportedAfterItsColumn;  // found only once its column was placed
};

class DropoutTick : public Dropouts, public ::testing::WithParamInterface<TickCase> {};

TEST_P(DropoutTick, StandsAtTheTopOfItsColumnLiveAndInRedraws) {
    if (GetParam().waveform) harness.Command('wave');
    // The dropout starts in chunk 113 (100000 / 882) and ends at sample 122050. After 50 chunks,
    // 44100 samples, its column is still to come; after 150 chunks, 132300 samples, the take is
    // already past it.
    const int before = GetParam().reportedAfterItsColumn ? 150 : 50;
    Record(before);
    Report(kDropoutAt);
    // Going on to chunk 160, sample 141120, passes the dropout in the early case and feeds ten
    // more chunks after the report in the late one.
    harness.RecordInChunks({take.begin() + before * kChunkSamples, take.begin() + 160 * kChunkSamples}, kChunkSamples);
    EXPECT_TRUE(Ticked(kDropoutAt)) << "live";
    EXPECT_FALSE(Ticked(kDropoutAt - kDefaultHop)) << "the column before";
    // The dropout lasts many hops, but only the column of its first sample carries the tick, so
    // the very next column must be free of it.
    EXPECT_FALSE(Ticked(kDropoutAt + kDefaultHop)) << "the column after";
    RecordRest(160);
    EXPECT_TRUE(Ticked(kDropoutAt)) << "after the take";
    Main().RedrawWholeWindow();
    EXPECT_TRUE(Ticked(kDropoutAt)) << "in a redraw";
}

INSTANTIATE_TEST_SUITE_P(Views, DropoutTick,
                         ::testing::Values(TickCase{"Spectrogram", false, false},
                                           TickCase{"SpectrogramFoundLate", false, true},
                                           TickCase{"Waveform", true, false},
                                           TickCase{"WaveformFoundLate", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dropouts, ATakeWithoutDropoutsHasNoRedInTheMainWindow) {
    Record(kTakeChunks);
    // Nothing of the take is left after its 200 chunks, so this feeds an empty range and then
    // stops the recording.
    RecordRest(kTakeChunks);
    const QImage pixels = WindowPixels(Main().GetMainWindow());
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) ASSERT_FALSE(IsRed(pixels.pixel(x, y))) << x << "," << y;
    }
}

// The bar is drawn to the scale of the capacity.
TEST_F(Dropouts, MarkTheProgressBarInRedAndAreCountedInTheDataWindow) {
    RamSoundBufferProgressBar& bar = *Main().GetRamSoundBufferProgressBar();
    const Rect r = bar.GetBarRect();
    const int64_t position = 150000;
    // Multiplying before dividing keeps the fraction that integer division would drop. On a bar
    // 400 pixels wide with a capacity of 1000000 samples, position 150000 falls 60 pixels from the
    // left.
    const int x = r.left + int(int64_t(r.right - r.left) * position / harness.App().GetRamSoundBuffer()->GetBufferSizeShorts());
    DataWindow& data = *harness.App().GetDataWindow();
    // Taken before any recording, as the picture of the window without a count.
    const QImage noCount = WindowPixels(data.GetWindow());
    WindowRef navigation = FindWindowNamed("WindBuffPos");
    ASSERT_NE(navigation, nullptr);

    Record(kTakeChunks);
    Report(position);
    // The whole take has been fed, so one chunk of it is repeated to keep input coming after the
    // report and before the stop.
    harness.RecordInChunks({take.begin(), take.begin() + kChunkSamples}, kChunkSamples);
    EXPECT_TRUE(IsRed(WindowPixels(navigation).pixel(x, r.top + 3))) << "while recording";
    const QImage oneCount = WindowPixels(data.GetWindow());
    EXPECT_NE(oneCount, noCount);
    // No samples follow this second report: RecordRest has an empty range left, so the new count
    // has to be there once the take is stopped.
    Report(position + 10000);
    RecordRest(kTakeChunks);
    EXPECT_TRUE(IsRed(WindowPixels(navigation).pixel(x, r.top + 3))) << "on the bar filled at the end";
    EXPECT_NE(WindowPixels(data.GetWindow()), oneCount) << "the count did not change";

    // The next take must start with nothing scripted, or its windows could rightly show a dropout.
    harness.Sound().dropouts.clear();
    Record(10);
    // Only this part of the window is compared, so differences elsewhere in it do not matter.
    EXPECT_EQ(WindowPixels(data.GetWindow()).copy(200, 0, 100, 50), noCount.copy(200, 0, 100, 50))
        << "a new take starts without dropouts";
    EXPECT_FALSE(IsRed(WindowPixels(navigation).pixel(x, r.top + 3)));
}

struct SaveCase {
    const char* name;
    bool selection;                          // columns 100 to 300 of panel 0
    std::vector<SoundInputDropout> reported;
    const char* list;  // the list's lines after its heading; null: no list
};

class DropoutSave : public Dropouts, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(DropoutSave, NamesTheDropoutsOnTheErrorOutputAndListsThemBesideTheFile) {
    const SaveCase& c = GetParam();
    // The reports are scripted before the take starts; their positions count samples from its
    // beginning.
    for (const SoundInputDropout& d : c.reported) Report(d.position, d.length);
    Record(kTakeChunks);
    RecordRest(kTakeChunks);
    QTemporaryDir folder;
    const QString path = folder.filePath("take.wav");
    const QString listPath = folder.filePath("take.dropouts.txt");
    {
        // A list from before shows whether the save replaces it or, without dropouts, removes it.
        // The block closes the file, so its text is on disk before the save.
        QFile stale(listPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("from an older save\n");
    }
    // The save command asks for a path, so the answer has to be ready before the command is given.
    harness.ScriptSaveAnswer(path);
    ::testing::internal::CaptureStderr();
    if (c.selection) {
        // A Point gives the vertical place first: the drag goes from column 100 to column 300, 40
        // and then 100 pixels down, both inside the first panel of 128.
        harness.Drag(Main().GetMainWindow(), Point{40, 100}, {Point{100, 300}});
        harness.Command('svsl');
    } else {
        harness.Command('svaf');
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(QFile::exists(path));
    if (!c.list) {
        EXPECT_FALSE(QFile::exists(listPath)) << "the old list stays beside a file without dropouts";
        EXPECT_EQ(said.find("lacks input"), std::string::npos) << said;
        return;
    }
    QFile list(listPath);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = list.readAll().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.takeFirst().startsWith("#"));
    // Splitting leaves an empty last piece after the final newline, so joining gives back the
    // exact text, newline included.
    EXPECT_EQ(lines.join('\n').toStdString(), c.list);
    // One line in total, however many dropouts the list holds.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("take.wav lacks input"), std::string::npos) << said;
    EXPECT_NE(said.find("take.dropouts.txt"), std::string::npos) << said;
}

// The list gives start and length in seconds at 44100 samples a second: 132300 and 22050 become
// 3.000 and 0.500. For a selection the start counts from its first sample, so 12800 + 4410 becomes
// 0.100. Column 300 is sample 38400, so a dropout at 132300 lies outside the selection and is not
// listed.
INSTANTIATE_TEST_SUITE_P(
    Saves, DropoutSave,
    ::testing::Values(SaveCase{"WholeTake", false, {{44100, 4410}, {132300, 22050}}, "1.000\t0.100\n3.000\t0.500\n"},
                      SaveCase{"WholeTakeWithoutDropouts", false, {}, nullptr},
                      // The selection starts at sample 100 * 128 of the take.
                      SaveCase{"SelectionTimedFromItsStart", true, {{12800 + 4410, 441}, {132300, 22050}},
                               "0.100\t0.010\n"},
                      SaveCase{"SelectionWithoutTheDropouts", true, {{132300, 22050}}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
