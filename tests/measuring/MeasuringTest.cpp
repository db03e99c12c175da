// The Section menu's analyses as a person uses them: a take recorded through
// the sound input, a selection dragged in the main window, menu commands, the
// windows' controls, and the windows and files read back.
#include "Measuring.h"

#include "AppHarness.h"
#include "FrequencyAnalysis.h"
#include "Harmonics.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "MeasurementText.h"
#include "NumberText.h"
#include "RamSoundBuffer.h"
#include "SectionAnalyzer.h"
#include "SelectionTable.h"
#include "analysis/AnalysisSignals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>

namespace {

using namespace testsound;

// Panel 0 of the 900 x 512 main window, places 100 to 600 and rows 10 to 119:
// samples 12800 to 76800 at the default hop of 128, bins 4 to 58 of 64.
const Point kFrom{10, 100};
// Points are given row first, then place. This end is exclusive: the drag covers rows up to 119
// and samples up to, but not including, place 600.
const Point kTo{120, 600};
// Place times hop: 100 * 128 = 12800 and 600 * 128 = 76800, which is 0.290 s to 1.741 s at 44100
// Hz.
constexpr int64_t kBegin = 12800, kEnd = 76800;

// Googletest builds a new fixture, and with it a new harness, for each test, so tests can check
// beep and alert counts from zero. The accessors go through the running application at each call
// rather than keep pointers.
class MeasuringTest : public ::testing::Test {
protected:
    Measuring& Measure() { return *harness.App().GetCapabilities()->GetMeasuring(); }
    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    AnalysisWindow& Frequency() { return Measure().GetFrequencyWindow(); }
    AnalysisWindow& Time() { return Measure().GetTimeWindow(); }

    // Feeds the sound between the start and stop commands, so the take is complete before a test
    // selects or measures. A default Tone of 3 s gives 132300 samples, well beyond the default
    // selection's end at 76800.
    void RecordAndStop(const std::vector<double>& sound) {
        harness.Command('rec+');
        harness.RecordInChunks(Recorded(sound), kChunkSamples);
        harness.Command('rec-');
    }
    void Select(Point from = kFrom, Point to = kTo) { harness.Drag(Main().GetMainWindow(), from, {to}); }

    // The value of a "name<TAB>value" line of a window; empty when none is there.
    static QString Value(AnalysisWindow& window, const QString& name) {
        for (const QString& line : window.Lines()) {
            if (line.startsWith(name + "\t")) return line.section('\t', 1);
        }
        return {};
    }
    static bool Shows(AnalysisWindow& window, const QString& text) {
        for (const QString& line : window.Lines()) {
            if (line.contains(text)) return true;
        }
        return false;
    }
    // The section as the analyses should see it: the selection's samples and
    // the band of its rows, computed here from the page's numbers.
    SoundSection ExpectedSection() {
        const RamSoundBuffer& buffer = *harness.App().GetRamSoundBuffer();
        SoundSection s;
        // The section points into the application's own buffer instead of holding a copy, so it
        // must be used while the harness is alive and before another take changes the samples.
        s.samples = buffer.GetStart();
        s.numRecorded = buffer.GetBufferNumRecordedShorts();
        s.time = {kBegin, kEnd};
        // Bins lie 44100 / 2 / 128 = 172.27 Hz apart and take two rows each in a 128-row panel.
        // Row 119 is (127 - 119) / 2 = bin 4, or 689.1 Hz, and row 10 is (127 - 10) / 2 = bin 58
        // after truncation, or 9991.4 Hz.
        s.band = {4 * 44100.0 / 2 / 128, 58 * 44100.0 / 2 / 128};
        return s;
    }
    int CountPixels(const QImage& image, QRgb colour, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // The mask drops the alpha byte, so colours are given as plain 0xRRGGBB. QRect's
            // bottom and right are its last row and column, hence the inclusive loops; the area
            // must lie within the image.
            for (int x = area.left(); x <= area.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == colour;
        }
        return n;
    }

    AppHarness harness;
};

std::vector<double> Tone(double hz, double seconds = 3.0) {
    std::vector<double> x = Zeros(seconds);
    AddTone(x, hz, 8000.0);
    return x;
}

TEST_F(MeasuringTest, TheSelectionIsTheSectionSaveSelectionSaves) {
    RecordAndStop(Tone(1000.0));
    Select();
    int64_t first = 0, count = 0;
    // This gives a first sample and a count while the section holds a begin and an exclusive end,
    // so the end is compared with first + count.
    ASSERT_TRUE(Main().GetMainWindowSelection()->CalculateSampleRange(1 << 30, &first, &count));
    const SoundSection section = Measure().Section();
    EXPECT_EQ(section.time.begin, first);
    EXPECT_EQ(section.time.end, first + count);
    EXPECT_EQ(section.time.begin, kBegin);
    EXPECT_EQ(section.time.end, kEnd);
    EXPECT_DOUBLE_EQ(section.band.low, ExpectedSection().band.low);
    EXPECT_DOUBLE_EQ(section.band.high, ExpectedSection().band.high);
}

TEST_F(MeasuringTest, FrequencyAverageShowsTheToneBetweenTwoBinsAtItsFrequency) {
    // The tone is 1005.38 Hz, between bin 93 at 1001.29 Hz and bin 94 at 1012.06 Hz. The nearer
    // bin is 4.1 Hz off, while the check below allows about 1 Hz, so reporting a bin's centre
    // would not pass.
    const double hz = 1000.0 + 0.5 * 44100.0 / 4096;
    RecordAndStop(Tone(hz));
    Select();
    harness.Command('rfqv');
    ASSERT_TRUE(Frequency().IsShown());
    EXPECT_EQ(GetWindowTitle(Frequency().GetWindow()), "Raw Frequency Average");
    const double peak = Value(Frequency(), "Peak Freq (Hz)").toDouble();
    EXPECT_NEAR(peak, hz, hz * 0.001);
    // The same number an analysis of the section computed here gives.
    const Refusable<FrequencyAnalysis> expected = AnalyseFrequency(ExpectedSection(), Measure().GetSettings());
    ASSERT_FALSE(expected.IsRefused());
    // Compared as text, so the rounding and format of the window's number are checked along with
    // its value.
    EXPECT_EQ(Value(Frequency(), "Peak Freq (Hz)").toStdString(), HertzText(expected->measures.peakFrequency));
    EXPECT_TRUE(Shows(Frequency(), "Include: 0.290 s to 1.741 s, 689.1 Hz to 9991.4 Hz"));
    EXPECT_EQ(harness.Beeps(), 0);
}

TEST_F(MeasuringTest, TheWindowFollowsANewSelectionAndItsOwnTransformSize) {
    std::vector<double> sound = Zeros(3.0);
    // The tone changes at sample 44100. Both frequencies complete whole cycles in that first
    // second, so the waveform has no jump there.
    for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = 8000.0 * std::sin(2 * M_PI * (i < 44100 ? 2000.0 : 5000.0) * double(i) / 44100.0);
    RecordAndStop(sound);
    // Places 20 to 300 are samples 2560 to 38400, clear of the change at 44100.
    Select({10, 20}, {120, 300});  // before 1 s: 2 kHz
    harness.Command('nfqv');
    EXPECT_NEAR(Value(Frequency(), "Peak Freq (Hz)").toDouble(), 2000.0, 2.0);
    // Samples 57600 to 102400. No command follows the drag, so the open window has to measure the
    // new selection by itself.
    Select({10, 450}, {120, 800});  // after 1 s: 5 kHz
    EXPECT_NEAR(Value(Frequency(), "Peak Freq (Hz)").toDouble(), 5000.0, 5.0);

    harness.HitControl(Frequency().GetWindow(), 'fqwn', 2);
    EXPECT_TRUE(Shows(Frequency(), "Transform 8192 points"));
    // Each hit doubles the size: 8192 to 16384, then to 32768.
    for (int i = 0; i < 2; ++i) harness.HitControl(Frequency().GetWindow(), 'fqwn', 2);
    EXPECT_TRUE(Shows(Frequency(), "Transform 32768 points"));
    EXPECT_EQ(harness.Beeps(), 0);
    // 32768 is the largest size here: one more hit beeps once and leaves the transform as it was.
    harness.HitControl(Frequency().GetWindow(), 'fqwn', 2);
    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_TRUE(Shows(Frequency(), "Transform 32768 points"));
}

TEST_F(MeasuringTest, BandwidthMarksItsPercentilesOnThePlot) {
    std::vector<double> sound = Zeros(3.0);
    AddBandNoise(sound, 2000.0, 4000.0, 3000.0, 7);
    RecordAndStop(sound);
    Select();
    harness.Command('fqbw');
    const double f5 = Value(Frequency(), "Freq 5% (Hz)").toDouble();
    const double f95 = Value(Frequency(), "Freq 95% (Hz)").toDouble();
    // With the power spread evenly over 2000 to 4000 Hz, 5% of it lies below 2000 + 0.05 * 2000 =
    // 2100 Hz and 95% below 3900 Hz. The tolerance is two bins of the 4096-point transform, about
    // 21.5 Hz.
    EXPECT_NEAR(f5, 2100.0, 44100.0 / 4096 * 2);
    EXPECT_NEAR(f95, 3900.0, 44100.0 / 4096 * 2);
    // Asserted rather than expected because the next line indexes the list.
    ASSERT_EQ(Frequency().GetContent().plot.marks.size(), 3u);
    EXPECT_EQ(Frequency().GetContent().plot.marks[0].label, "F5");
    // The marks are drawn: the red of the marks appears in the plot's pixels.
    const QImage shown = WindowPixels(Frequency().GetWindow());
    const Rect plot = Frequency().PlotArea();
    EXPECT_GT(CountPixels(shown, 0xC02020, QRect(plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top)), 50);
}

TEST_F(MeasuringTest, HarmonicsListTheSeriesAndTickItOnTheSection) {
    std::vector<double> sound = Zeros(3.0);
    AddHarmonicSeries(sound, 440.0, 4000.0, 9000.0, 3);
    RecordAndStop(sound);
    Select();
    harness.Command('fqhm');
    // The fundamental at 440 Hz is below the section's lower edge of 689.1 Hz, so it has to be
    // found from the harmonics above it.
    EXPECT_NEAR(Value(Frequency(), "F0 (Hz)").toDouble(), 440.0, 440.0 * 0.005);
    EXPECT_TRUE(Shows(Frequency(), kFundamentalMethod));
    // Harmonics 2 (880 Hz) to 22 (9680 Hz) lie in the band.
    EXPECT_EQ(Frequency().GetContent().plot.marks.size(), 21u);
    const QImage image = ImagePixels(Main().GetGWorld());
    // The section spans places 100 to 599, so its ticks run inwards from both edges. With 21
    // harmonics in the band, one pixel for each already makes the count exceed 20. The window's
    // offscreen image is read here, not the plot.
    EXPECT_GT(CountPixels(image, 0xFF2020, QRect(100, 0, SectionMarks::sTickLength, 128)), 20);
    EXPECT_GT(CountPixels(image, 0xFF2020, QRect(600 - SectionMarks::sTickLength, 0, SectionMarks::sTickLength, 128)), 20);
}

struct NoFundamentalCase {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; the sound is
    // made when the test runs, not when the cases are registered.
    std::vector<double> (*sound)();
};

// The fixture is already a Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class NoFundamental : public MeasuringTest, public ::testing::WithParamInterface<NoFundamentalCase> {};

TEST_P(NoFundamental, IsSaidRatherThanANumber) {
    RecordAndStop(GetParam().sound());
    Select();
    harness.Command('fqhm');
    EXPECT_TRUE(Shows(Frequency(), "no fundamental found"));
    // Value gives an empty string both for a missing line and for a line with nothing after its
    // tab, so either form passes, but a number does not.
    EXPECT_EQ(Value(Frequency(), "F0 (Hz)"), "");
    EXPECT_TRUE(Frequency().GetContent().plot.marks.empty());
}

// Silence has no power at all, whereas noise has plenty but no harmonic series; both must end in
// the same message.
INSTANTIATE_TEST_SUITE_P(Sounds, NoFundamental,
                         ::testing::Values(NoFundamentalCase{"Silence", [] { return Zeros(3.0); }},
                                           NoFundamentalCase{"Noise",
                                                             [] {
                                                                 std::vector<double> x = Zeros(3.0);
                                                                 AddWhiteNoise(x, 3000.0, 11);
                                                                 return x;
                                                             }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 2 kHz call from 1.0 to 1.5 s over a quiet noise: inside it the band is
// loud, around it quiet, and the window says which is measured.
TEST_F(MeasuringTest, ExcludeMeasuresTheBackgroundAroundTheCall) {
    std::vector<double> sound = Zeros(3.0);
    AddWhiteNoise(sound, 30.0, 5);
    for (int64_t i = At(1.0); i < At(1.5); ++i) sound[std::size_t(i)] += 8000.0 * std::sin(2 * M_PI * 2000.0 * double(i) / 44100.0);
    RecordAndStop(sound);
    // Places 345 to 517 are samples 44160 to 66176. The call runs from 44100 to 66150, so the
    // section fits it to within about 1.4 ms at each end.
    Select({10, 345}, {120, 517});  // 1.0 s to 1.5 s
    harness.Command('rtmv');
    // Read before the switch to Exclude, because the same window then shows the background's level
    // in its place.
    const double inside = Value(Time(), "Mean Level (dB)").toDouble();
    EXPECT_TRUE(Shows(Time(), "Include:"));
    harness.Command('exsc');
    EXPECT_TRUE(Shows(Time(), "Exclude: the shown"));
    const double outside = Value(Time(), "Mean Level (dB)").toDouble();
    EXPECT_GT(inside - outside, 40.0);
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(MainObject::kSectionMenuID), MainObject::kExcludeSectionItem));
    // Going back to Include must restore the first number, which shows that the switch changes
    // neither the selection nor the settings.
    harness.Command('insc');
    EXPECT_DOUBLE_EQ(Value(Time(), "Mean Level (dB)").toDouble(), inside);
}

// 10 ms pulses of 3 kHz every 50 ms from 0.5 s on; 25 of them lie wholly in
// the section (0.290 s to 1.741 s).
TEST_F(MeasuringTest, TimeIntervalsFindEveryPulseAndMarkThem) {
    std::vector<double> sound = Zeros(3.0);
    AddWhiteNoise(sound, 20.0, 9);
    for (int p = 0; p < 40; ++p) {
        // Forty pulses start from 0.5 s to 2.45 s. The 25th runs from 1.70 to 1.71 s, inside the
        // section, and the next begins at 1.75 s, after its end at 1.741 s.
        for (int64_t i = At(0.5 + 0.05 * p); i < At(0.51 + 0.05 * p); ++i) {
            sound[std::size_t(i)] += 8000.0 * std::sin(2 * M_PI * 3000.0 * double(i) / 44100.0);
        }
    }
    RecordAndStop(sound);
    Select();
    harness.Command('tmit');
    EXPECT_EQ(Value(Time(), "Pulses"), "25");
    const double hop = 128.0 / 44100.0;
    EXPECT_NEAR(Value(Time(), "Interval Mean (s)").toDouble(), 0.05, hop);
    // The rate is the count over the section's length, 25 / 1.451 = 17.2 per second. It differs
    // from the inverse of the 0.05 s interval, 20 per second, by more than the tolerance.
    EXPECT_NEAR(Value(Time(), "Pulse Rate (Hz)").toDouble(), 25.0 / (SampleTime(kEnd) - SampleTime(kBegin)), 1.0);
    ASSERT_EQ(Time().GetContent().plot.spans.size(), 25u);
    EXPECT_NEAR(Time().GetContent().plot.spans[0].from, 0.5, hop);
    // Bars under the pulses along the panel's bottom, none between them.
    const QImage image = ImagePixels(Main().GetGWorld());
    // 0.5 s is sample 22050, and 22050 / 128 = 172.3, so the bar covers place 173. Row 127 is the
    // panel's last.
    EXPECT_EQ(CountPixels(image, 0x20E020, QRect(173, 127, 1, 1)), 1);   // 0.5 s + 1 place
    // Place 180 is 0.522 s, after the first pulse ends at 0.51 s and before the second starts at
    // 0.55 s.
    EXPECT_EQ(CountPixels(image, 0x20E020, QRect(180, 127, 1, 1)), 0);   // between the first two
    // A higher threshold set in the window still finds them all.
    harness.HitControl(Time().GetWindow(), 'tmwn', 2);
    EXPECT_TRUE(Shows(Time(), "Threshold 16 dB below the maximum"));
    EXPECT_EQ(Value(Time(), "Pulses"), "25");
}

struct RefusalCase {
    const char* name;
    Point from, to;
    const char* sentence;
};

class Refusals : public MeasuringTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, BeepAndSaySoWithoutNumbers) {
    RecordAndStop(Tone(1000.0));
    Select(GetParam().from, GetParam().to);
    for (UInt32 command : {'rfqv', 'rtmv'}) {
        // The harness's beep count keeps growing, so each command is checked against the count
        // just before it.
        const int beeps = harness.Beeps();
        harness.Command(command);
        AnalysisWindow& window = command == 'rfqv' ? Frequency() : Time();
        EXPECT_EQ(harness.Beeps(), beeps + 1);
        EXPECT_TRUE(Shows(window, GetParam().sentence));
        EXPECT_TRUE(window.GetContent().plot.IsEmpty());
        EXPECT_TRUE(window.GetContent().table.empty());
    }
    const int beeps = harness.Beeps();
    // No save answer is scripted, as a refused section has nothing to save; the command is
    // expected to add one beep.
    harness.Command('svst');
    EXPECT_EQ(harness.Beeps(), beeps + 1);
}

// Places 300 to 301 hold 128 samples, fewer than the 256 that a default column spans. Rows 270 to
// 370 lie in the third 128-row panel; with 900 places a panel it begins at sample 230400, past the
// 132300 recorded.
INSTANTIATE_TEST_SUITE_P(
    Sections, Refusals,
    ::testing::Values(RefusalCase{"ShorterThanOneColumn", {10, 300}, {120, 301}, "shorter than one transform"},
                      RefusalCase{"PastTheRecordedEnd", {270, 100}, {370, 300}, "past the recorded end"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeasuringTest, PointerOverThePlotReadsFrequencyNoteAndLevel) {
    RecordAndStop(Tone(440.0));
    harness.Command('rfqv');
    // Built from the window's own plot area and content, so the frame maps 440 Hz to the same
    // pixel that the window maps back to a frequency.
    const PlotFrame frame(Frequency().PlotArea(), Frequency().GetContent().plot);
    const Point local{SInt16(frame.Inner().top + 20), SInt16(frame.XPixel(440.0))};
    QWidget* view = GetWindowContentWidget(Frequency().GetWindow());
    QMouseEvent move(QEvent::MouseMove, QPointF(local.h, local.v), view->mapToGlobal(QPointF(local.h, local.v)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers the move before it returns, so the readout can be checked at once.
    QApplication::sendEvent(view, &move);
    EXPECT_TRUE(Frequency().GetReadout().contains(" Hz  A4 ")) << Frequency().GetReadout().toStdString();
    EXPECT_TRUE(Frequency().GetReadout().endsWith(" dB"));
}

TEST_F(MeasuringTest, WhileRecordingWithoutSelectionTheSpectrumIsTheLastSecond) {
    harness.Command('rec+');
    harness.Command('rfqv');
    harness.RecordInChunks(Recorded(Tone(1500.0, 1.5)), kChunkSamples);
    // Running the harness's clock gives the live window time to update after the samples arrive.
    harness.Clock().Run(0.15);
    EXPECT_TRUE(Shows(Frequency(), "Live: the last second of the take"));
    EXPECT_NEAR(Value(Frequency(), "Peak Freq (Hz)").toDouble(), 1500.0, 2.0);
    // This tone lasts 1.5 s, longer than the live second, so the earlier 1500 Hz tone must be gone
    // from the spectrum. An average over the take so far would hold both tones equally long.
    harness.RecordInChunks(Recorded(Tone(3000.0, 1.5)), kChunkSamples);
    harness.Clock().Run(0.15);
    EXPECT_NEAR(Value(Frequency(), "Peak Freq (Hz)").toDouble(), 3000.0, 3.0);
    // A live update draws only what changed, and leaves the window as a whole
    // redraw of the same content leaves it.
    const QImage updated = WindowPixels(Frequency().GetWindow());
    Frequency().Show();
    EXPECT_TRUE(updated == WindowPixels(Frequency().GetWindow())) << "a live update left other pixels";
    harness.Command('rec-');
}

class Exports : public MeasuringTest {
protected:
    QString Path(const char* name) { return folder.filePath(name); }
    static QString Contents(const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as an empty string, so the comparisons with expected
        // text fail instead of stopping the run.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QTemporaryDir folder;
};

TEST_F(Exports, FrequencyTextIsTheAnalysisOfTheSection) {
    RecordAndStop(Tone(1000.0));
    Select();
    // The answer is scripted before the command, which asks for the path while it runs.
    harness.ScriptSaveAnswer(Path("f.txt"));
    harness.Command('svft');
    const SoundSection section = ExpectedSection();
    const Refusable<FrequencyAnalysis> analysis = AnalyseFrequency(section, Measure().GetSettings());
    const TextHeading heading{"Recorded take", section, Measure().GetSettings()};
    // The whole file is compared with text built from an analysis run here, so a change in
    // wording, order or rounding shows as well as a changed number.
    EXPECT_EQ(Contents(Path("f.txt")).toStdString(),
              FrequencyText(heading, analysis.Get(), FindHarmonics(analysis->spectrum)));
}

TEST_F(Exports, TimeTextBeginsWithItsParameters) {
    RecordAndStop(Tone(1000.0));
    Select();
    harness.ScriptSaveAnswer(Path("t.txt"));
    harness.Command('svtt');
    const QString text = Contents(Path("t.txt"));
    // The begin is 12800 / 44100 = 0.2902494 s, written with six decimals.
    EXPECT_TRUE(text.startsWith("# Source\tRecorded take\n# Section begin (s)\t0.290249\n")) << text.left(200).toStdString();
}

TEST_F(Exports, PicturesAreLabelledPlots) {
    RecordAndStop(Tone(1000.0));
    Select();
    for (UInt32 command : {'svfp', 'svtp'}) {
        const QString path = Path(command == 'svfp' ? "f.png" : "t.png");
        harness.ScriptSaveAnswer(path);
        harness.Command(command);
        const QImage picture(path);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), 900);
        EXPECT_GT(picture.height(), 420);
        // The strip at the top left has 4800 pixels; fewer white ones means that something is
        // drawn there.
        EXPECT_LT(CountPixels(picture, 0xFFFFFF, QRect(0, 0, 300, 16)), 300 * 16) << "the caption";
    }
}

TEST_F(Exports, SelectionTableCollectsOneRowPerAddedSection) {
    RecordAndStop(Tone(1000.0));
    const QString path = Path("table.txt");
    // Both selections start at the same place and go to the same path. The second save must add a
    // row to the table, not replace it or repeat the header.
    for (Point to : {Point{120, 600}, Point{120, 400}}) {
        Select(kFrom, to);
        harness.ScriptSaveAnswer(path);
        harness.Command('svst');
    }
    // Skipping empty parts drops the piece after the last line break, so the three lines are the
    // header and two rows.
    const QStringList lines = Contents(path).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QStringList header = lines[0].split('\t');
    EXPECT_EQ(header[0], "Selection");
    EXPECT_EQ(header.size(), int(SelectionTableColumns().size()));
    for (int row = 1; row <= 2; ++row) {
        const QStringList fields = lines[row].split('\t');
        ASSERT_EQ(fields.size(), header.size());
        EXPECT_EQ(fields[0], QString::number(row));
        // The table keeps six decimals, so the expected begin is rounded the same way: 0.29024943
        // becomes 0.290249.
        EXPECT_EQ(fields[3].toDouble(), std::round(SampleTime(kBegin) * 1e6) / 1e6);
        EXPECT_NEAR(fields[header.indexOf("Peak Freq (Hz)")].toDouble(), 1000.0, 1.0);
    }
}

TEST_F(Exports, AFailedWriteIsToldAndBeeps) {
    RecordAndStop(Tone(1000.0));
    Select();
    // The folder "missing" is never created, so the section is measurable and the failure comes
    // from writing the file.
    harness.ScriptSaveAnswer(Path("missing/f.txt"));
    harness.Command('svft');
    EXPECT_EQ(harness.Beeps(), 1);
    ASSERT_EQ(harness.Alerts().size(), 1u);
    EXPECT_TRUE(harness.Alerts()[0].error.contains("could not be exported"));
    EXPECT_FALSE(QFile::exists(Path("missing/f.txt")));
}

}  // namespace
