#include "CursorReadout.h"

#include "AntiAliasFilter.h"
#include "AppHarness.h"
#include "DataWindow.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "Signals.h"
#include "SoundAnalyzer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <string>
#include <vector>

namespace {

constexpr int kMainWidth = 900;  // the main window's width in the interface file
const Rect kReadoutBand = MakeRect(168, 0, 185, 300);  // the readout line of the data window

class CursorReadoutTest : public ::testing::Test {
protected:
    CursorReadout& Readout() { return *harness.App().GetCursorReadout(); }
    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    SoundAnalyzer& Analyzer() { return *harness.App().GetSoundAnalyzer(); }
    RamSoundBuffer& Buffer() { return *harness.App().GetRamSoundBuffer(); }
    WindowRef MainRef() { return Main().GetMainWindow(); }
    WindowRef DataRef() { return harness.App().GetDataWindow()->GetWindow(); }

    // Steps the settings until they are the ones asked for.
    void Settle(int transformSize, int stride, int panelSize) {
        SoundAnalyzer& a = Analyzer();
        while (a.GetTransformSize() < transformSize) a.IncreaseTransformSize();
        while (a.GetTransformSize() > transformSize) a.DecreaseTransformSize();
        while (a.GetBandwidth() < stride) a.DecreaseBandwidth();
        while (a.GetBandwidth() > stride) a.IncreaseBandwidth();
        while (a.GetPanelSize() < panelSize) a.IncreasePanelSize();
        while (a.GetPanelSize() > panelSize) a.DecreasePanelSize();
    }
    void Store(const std::vector<int16_t>& samples) {
        Buffer().StoreBytes(reinterpret_cast<const char*>(samples.data()), int(samples.size() * 2));
        Buffer().SetNewDataFalse();
    }
    // A sine centred on the given bin of the current transform size and
    // stride, of at least count samples.
    void StoreSineAtBin(int bin, double amplitude, int count) {
        const int span = Analyzer().GetTransformSize() * Analyzer().GetBandwidth();
        const int length = (count + span - 1) / span * span;
        Store(ToSamples16(SineAtBin(std::size_t(length), std::size_t(bin * (length / span)), amplitude)));
    }
    std::string At(short v, short h) { return Readout().ReadoutAt(Point{v, h}); }

    // The pointer moved over the main window to a window-local point, through Qt.
    void MoveOverMain(Point where) { Move(MainRef(), where); }
    void Move(WindowRef window, Point where) {
        QWidget* view = GetWindowContentWidget(window);
        const QPointF local(where.h, where.v);
        QMouseEvent move(QEvent::MouseMove, local, view->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    QImage ShownLine() { return WindowPixels(DataRef()).copy(QRect(0, 168, 300, 17)); }
    // The readout line as it should look: the text drawn alone, with the same
    // toolbox calls, into a fresh port of the data window's size.
    QImage ExpectedLine(const std::string& text) {
        const Rect bounds = GetWindowPort(DataRef())->Bounds();
        GrafPort reference(bounds.right, bounds.bottom);
        GrafPtr saved;
        GetPort(&saved);
        SetPort(&reference);
        ForeColor(blackColor);
        TextSize(10);
        MoveTo(20, 177);
        DrawString(PString(text.c_str()));
        SetPort(saved);
        return PortToImage(reference, kReadoutBand);
    }

    AppHarness harness;
};

// A point of the main window, a sine centred on a bin, and the readout there.
// The place under the point holds the transform (panel × 900 + h) hops into
// the take; the row counted from the panel's bottom shows bin
// row × (N / 2) / panel size. A sine of amplitude A at a bin centre reads
// 20 log10(A / 32767) dB in its bin and 6.02 dB less in each neighbour.
struct PositionCase {
    const char* name;
    int transformSize, stride, panelSize;
    Point where;
    int sineBin;
    double amplitude;
    const char* readout;
};

class Positions : public CursorReadoutTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(Positions, ReadTimeFrequencyNoteAndPower) {
    const PositionCase& c = GetParam();
    Settle(c.transformSize, c.stride, c.panelSize);
    const int panel = c.where.v / c.panelSize;
    const int first = (panel * kMainWidth + c.where.h) * c.transformSize * c.stride / 2;
    StoreSineAtBin(c.sineBin, c.amplitude, first + c.transformSize * c.stride + AntiAliasReach(c.stride));
    EXPECT_EQ(At(c.where.v, c.where.h), c.readout);
}

// Transform sizes 128 and 256 (64 and 128 bins), every stride, and panels of
// half, equal and twice the number of bins. The frequency is
// bin × 44100 / (stride × N), rounded to whole hertz; the time is the first
// sample's, truncated to the millisecond.
INSTANTIATE_TEST_SUITE_P(
    Table, Positions,
    ::testing::Values(
        // Row 11 of 32 shows bins 22 and 23: 22 × 44100 / 128 = 7579.7 Hz, 49.28 semitones above A4.
        PositionCase{"T128Stride1Panel32", 128, 1, 32, {20, 10}, 22, 32767, "00:00.014  7580 Hz A#8 +28 c  0.0 dB"},
        PositionCase{"T128Stride1Panel64", 128, 1, 64, {100, 0}, 27, 16384, "00:01.306  9302 Hz D9 -18 c  -6.0 dB"},
        // Row 83 of 128 interpolates from bin 41 upward.
        PositionCase{"T128Stride1Panel128", 128, 1, 128, {300, 899}, 41, 32767,
                     "00:03.916  14126 Hz A9 +6 c  0.0 dB"},
        PositionCase{"T128Stride2Panel32", 128, 2, 32, {485, 450}, 52, 16384,
                     "00:40.489  8958 Hz C#9 +17 c  -6.0 dB"},
        PositionCase{"T128Stride2Panel64", 128, 2, 64, {458, 1}, 53, 32767, "00:18.288  9130 Hz D9 -50 c  0.0 dB"},
        // 2 × 22050 / 128 = 344.5 Hz: 23 cents below F4 (349.2 Hz).
        PositionCase{"T128Stride2Panel128", 128, 2, 128, {122, 300}, 2, 16384, "00:00.870  345 Hz F4 -23 c  -6.0 dB"},
        // The top row of the top panel. Its bin lies at 0.97 of the top, where
        // the filter before the stride takes 18.7 dB off.
        PositionCase{"T128Stride4Panel32", 128, 4, 32, {0, 899}, 62, 32767, "00:05.218  5340 Hz E8 +22 c  -18.7 dB"},
        PositionCase{"T128Stride4Panel64", 128, 4, 64, {232, 640}, 23, 16384, "00:19.388  1981 Hz B6 +5 c  -6.0 dB"},
        PositionCase{"T128Stride4Panel128", 128, 4, 128, {400, 123}, 55, 32767, "00:16.387  4737 Hz D8 +14 c  0.0 dB"},
        PositionCase{"T256Stride1Panel64", 256, 1, 64, {10, 77}, 106, 16384,
                     "00:00.223  18260 Hz D10 -50 c  -6.0 dB"},
        PositionCase{"T256Stride1Panel128", 256, 1, 128, {200, 500}, 55, 32767, "00:04.063  9475 Hz D9 +14 c  0.0 dB"},
        PositionCase{"T256Stride1Panel256", 256, 1, 256, {300, 899}, 105, 16384,
                     "00:05.221  18088 Hz C#10 +34 c  -6.0 dB"},
        PositionCase{"T256Stride2Panel64", 256, 2, 64, {250, 0}, 10, 32767, "00:15.673  861 Hz A5 -37 c  0.0 dB"},
        // At 0.96 of the top: 12.2 dB less.
        PositionCase{"T256Stride2Panel128", 256, 2, 128, {260, 42}, 123, 16384,
                     "00:10.692  10594 Hz E9 +8 c  -18.2 dB"},
        PositionCase{"T256Stride2Panel256", 256, 2, 256, {100, 600}, 77, 32767, "00:03.482  6632 Hz G#8 -3 c  0.0 dB"},
        // Panel 7, 888 columns in: 7188 hops of 512 samples, 83.45 s into the take.
        PositionCase{"T256Stride4Panel64", 256, 4, 64, {500, 888}, 22, 16384, "01:23.452  947 Hz A#5 +28 c  -6.0 dB"},
        PositionCase{"T256Stride4Panel128", 256, 4, 128, {64, 256}, 63, 32767, "00:02.972  2713 Hz E7 +49 c  0.0 dB"},
        // The top row of the second panel shows the highest bin, at 0.99 of
        // the top: 57.5 dB less.
        PositionCase{"T256Stride4Panel256", 256, 4, 256, {257, 5}, 127, 16384,
                     "00:10.507  5469 Hz F8 -37 c  -63.5 dB"},
        // The pointer's own bin, not the strongest one near it.
        PositionCase{"NeighbourBinReadsItsOwnPower", 128, 2, 64, {32, 20}, 30, 16384,
                     "00:00.058  5340 Hz E8 +22 c  -12.0 dB"},
        // Row 23 of 64 averages bins 46 and 47 and reads the lower one.
        PositionCase{"RowOfTwoBinsReadsItsLowest", 256, 1, 64, {40, 30}, 47, 32767,
                     "00:00.087  7924 Hz B8 +5 c  -6.0 dB"}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

// The bottom row shows bin 0: 0 Hz has no note. A steady level of 16384 has
// the power of a full-scale sine there.
TEST_F(CursorReadoutTest, BottomRowReadsZeroHertzWithoutANote) {
    Store(std::vector<int16_t>(4096, 16384));
    EXPECT_EQ(At(127, 0), "00:00.000  0 Hz  0.0 dB");
    EXPECT_EQ(At(126, 1), "00:00.002  0 Hz  0.0 dB");
}

// At the defaults a transform spans 256 samples, one hop apart: of 10000
// samples, column 76 (from 9728) is the last whole transform.
TEST_F(CursorReadoutTest, TheLastRecordedPlaceReadsAndTheNextIsBlank) {
    // Place 75's transform and the 128 samples past it that the filter
    // before the stride reads end at sample 9984.
    Store(std::vector<int16_t>(10000, 0));
    EXPECT_EQ(At(0, 75), "00:00.217  10853 Hz E9 +49 c  -inf dB");
    EXPECT_EQ(At(0, 76), "");
}

struct BlankCase {
    const char* name;
    int windowHeight;
    int recorded;
    Point where;
};

class Blanks : public CursorReadoutTest, public ::testing::WithParamInterface<BlankCase> {};

TEST_P(Blanks, ShowNothing) {
    const BlankCase& c = GetParam();
    SizeWindow(MainRef(), kMainWidth, SInt16(c.windowHeight), true);
    Store(std::vector<int16_t>(std::size_t(c.recorded), 1000));
    EXPECT_EQ(At(c.where.v, c.where.h), "");
}

// A window 600 high holds four panels of 128 rows; the rows below them belong
// to no place, however much is recorded.
INSTANTIATE_TEST_SUITE_P(
    Table, Blanks,
    ::testing::Values(BlankCase{"NothingRecorded", 512, 0, {10, 10}},
                      BlankCase{"PastTheRecording", 512, 10000, {300, 10}},
                      BlankCase{"BelowTheLastPanel", 600, 600000, {520, 10}},
                      BlankCase{"LeftOfTheWindow", 512, 600000, {10, -1}},
                      BlankCase{"RightOfTheWindow", 512, 600000, {10, kMainWidth}},
                      BlankCase{"AboveTheWindow", 512, 600000, {-1, 10}}),
    [](const ::testing::TestParamInfo<BlankCase>& info) { return std::string(info.param.name); });

// The waveform column at column 3 shows the samples from 384 on, every second
// one (stride 2) of 256; its bar is the largest positive sample.
struct WaveFormCase {
    const char* name;
    int16_t background;
    int offset;
    int16_t value;
    const char* readout;
};

class WaveForm : public CursorReadoutTest, public ::testing::WithParamInterface<WaveFormCase> {};

TEST_P(WaveForm, ReadsTimeAndTheColumnsPeak) {
    const WaveFormCase& c = GetParam();
    Main().SwitchBetweenWaveFormAndSpectrum();
    std::vector<int16_t> samples(2048, c.background);
    samples[std::size_t(384 + c.offset)] = c.value;
    Store(samples);
    EXPECT_EQ(At(50, 3), c.readout);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaveForm,
    ::testing::Values(WaveFormCase{"FullScale", 0, 10, 32767, "00:00.008  peak 0.0 dBFS"},
                      WaveFormCase{"HalfScale", 0, 254, 16384, "00:00.008  peak -6.0 dBFS"},
                      WaveFormCase{"NegativeSwingsDoNotCount", -30000, 10, 100, "00:00.008  peak -50.3 dBFS"},
                      WaveFormCase{"PeakBetweenTheStrideIsMissed", 1000, 11, 32767, "00:00.008  peak -30.3 dBFS"},
                      WaveFormCase{"Silence", 0, 0, 0, "00:00.008  peak -inf dBFS"}),
    [](const ::testing::TestParamInfo<WaveFormCase>& info) { return std::string(info.param.name); });

// The same readout through the application's own mouse events.
class PointerEvents : public CursorReadoutTest {
protected:
    // Column 3 of the top panel, row 117: bin 58 at the defaults, 9991.4 Hz.
    static constexpr Point kWhere{10, 3};
    static constexpr const char* kReadout = "00:00.008  9991 Hz D#9 +6 c  0.0 dB";

    void SetUp() override { StoreSineAtBin(58, 32767, 1000000); }
};

TEST_F(PointerEvents, OverTheMainWindowWriteTheReadoutLine) {
    MoveOverMain(kWhere);
    EXPECT_EQ(ShownLine(), ExpectedLine(kReadout));
}

TEST_F(PointerEvents, OverAnotherWindowBlankTheLine) {
    MoveOverMain(kWhere);
    Move(DataRef(), Point{10, 10});
    EXPECT_EQ(ShownLine(), ExpectedLine(""));
}

TEST_F(PointerEvents, LeavingTheMainWindowBlanksTheLine) {
    MoveOverMain(kWhere);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(GetWindowContentWidget(MainRef()), &leave);
    EXPECT_EQ(ShownLine(), ExpectedLine(""));
}

// A page forward moves the window by 900 × 4 hops of 128 samples under the
// pointer, which stays where it was.
TEST_F(PointerEvents, APageUnderTheStillPointerIsReadAgain) {
    MoveOverMain(kWhere);
    harness.Key('}');
    EXPECT_EQ(ShownLine(), ExpectedLine("00:10.457  9991 Hz D#9 +6 c  0.0 dB"));
}

// The view's A4 names the notes while Note Names is on, and the line is read
// again as the view's redraw leaves the pointer where it was.
TEST_F(PointerEvents, NoteNamesCountFromTheViewsA4) {
    MoveOverMain(kWhere);
    harness.ScriptTypedValues(std::vector<QString>{"415"});
    harness.Command('a4pt');
    EXPECT_EQ(ShownLine(), ExpectedLine(kReadout));
    harness.Command('notn');
    EXPECT_EQ(ShownLine(), ExpectedLine("00:00.008  9991 Hz E9 +7 c  0.0 dB"));
    harness.ScriptTypedValues(std::vector<QString>{"480"});
    harness.Command('a4pt');
    EXPECT_EQ(ShownLine(), ExpectedLine("00:00.008  9991 Hz D9 -45 c  0.0 dB"));
    harness.Command('notn');
    EXPECT_EQ(ShownLine(), ExpectedLine(kReadout));
}

}  // namespace
