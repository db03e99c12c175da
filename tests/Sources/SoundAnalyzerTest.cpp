/*
 * Drives the analyzer's settings and live drawing through a whole application and judges them by
 * the values reported and the pixels drawn. The settings tests take a step from a known start,
 * then look at the selection, at a marker painted in the data window, or at the main image before
 * and after. The live tests record sound in chunks and compare the transform index, the place in
 * the window and the picture with what the chunk sizes predict and with a full redraw. A live
 * picture is captured before that redraw, since the redraw replaces it. The expected numbers rest
 * on the defaults: 128 points, stride 2, overlap 2 and panels of 128 rows.
 */
#include "SoundAnalyzer.h"

#include "AppHarness.h"
#include "SpectrogramFixture.h"
#include "Signals.h"
#include "DataWindow.h"
#include "GWorldWrapper.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "RamSoundBuffer.h"
#include "SpectrumPlotter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using Step = void (SoundAnalyzer::*)();

// The number of transforms of span 256, one hop of 128 apart from sample 0,
// that lie wholly inside the first `recorded` samples with the 128 samples
// the filter before the stride reads past them.
int TransformsAtTheDefaults(int recorded) { return recorded < 384 ? 0 : (recorded - 384) / 128 + 1; }

// Adds the recording, selecting and column reading that the suites below share.
class SoundAnalyzerTest : public SpectrogramFixture {
protected:
    MainWindowSelection& Selection() { return *Main().GetMainWindowSelection(); }

    // Two seconds recorded and stopped: the window shows them redrawn.
    void RecordAndStop() {
        // 88200 samples are two seconds at 44100 a second.
        harness.Command('rec+');
        harness.Sound().QueueSamples(SweepWithNoise(88200));
        harness.RecordQueuedSound();
        harness.Command('rec-');
    }
    // Points are given as vertical, then horizontal: the drag goes from row 10, column 10 to row
    // 40, column 60. A failed assertion here leaves only this helper, not the test that called it.
    void MakeSelection() {
        harness.Drag(Main().GetMainWindow(), Point{10, 10}, {Point{40, 60}});
        ASSERT_TRUE(Selection().HasSelection());
    }
    // Places count along one panel and go on at the left of the next one down. In an image 500
    // wide with panels of 128 rows, place 620 is column 120 of the second panel, rows 128 to 255.
    QImage MainImageColumn(int place) {
        const int width = Main().GetGWorld()->GetDim().right, panelSize = Analyzer().GetPanelSize();
        return MainImage().copy(place % width, panelSize * (place / width), 1, panelSize);
    }
};

// The step is a pointer to a member, so one test body serves both directions.
struct GainCase {
    const char* name;
    Step step;
    int times;
    double gain;
};

class GainSteps : public SoundAnalyzerTest, public ::testing::WithParamInterface<GainCase> {};

// The limit is checked before the multiplication, not after it, so the gain may end one step
// beyond the limit and then stays there. Powers of two are exact in floating point, which allows a
// plain comparison.
TEST_P(GainSteps, MoveByFourUntilPastTheLimit) {
    for (int i = 0; i < GetParam().times; ++i) (Analyzer().*GetParam().step)();
    EXPECT_EQ(Analyzer().GetSpectrumGain(), GetParam().gain);
}

// The gain starts at 2^-14. Fifteen steps up give 2^16 = 65536, the sixteenth still goes through
// to 2^18 = 262144, and the seventeenth is ignored. Eight steps down give 2^-30, and the ninth is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    SoundAnalyzer, GainSteps,
    ::testing::Values(GainCase{"FifteenUp", &SoundAnalyzer::IncreaseGain, 15, 65536.0},
                      GainCase{"SixteenUpPassTheLimitOnce", &SoundAnalyzer::IncreaseGain, 16, 262144.0},
                      GainCase{"SeventeenthUpChangesNothing", &SoundAnalyzer::IncreaseGain, 17, 262144.0},
                      GainCase{"EightDownPassTheLimitOnce", &SoundAnalyzer::DecreaseGain, 8, std::ldexp(1.0, -30)},
                      GainCase{"NinthDownChangesNothing", &SoundAnalyzer::DecreaseGain, 9, std::ldexp(1.0, -30)}),
    [](const auto& info) { return info.param.name; });

// The getter is part of the case, so transform size and bandwidth steps can share one test.
struct ScaleStepCase {
    const char* name;
    Step step;
    int timesBefore;  // the same step, to reach the starting value
    int (SoundAnalyzer::*value)() const;
    int expected;
    int dataWindowRow;  // a row of the data window line the step may rewrite
    bool lineRewritten;
};

class ScaleSteps : public SoundAnalyzerTest, public ::testing::WithParamInterface<ScaleStepCase> {};

// The transform size and bandwidth steps always clear the selection; the data
// window rewrites the transform size only when it changed, the bandwidth always.
TEST_P(ScaleSteps, ClearTheSelectionAndRewriteTheirDataWindowLine) {
    const ScaleStepCase& c = GetParam();
    // Three steps up take 128 points to 1024, seven to 16384; three down reach 16. For the
    // bandwidth the value read is the stride, so an increase takes it from 2 to 1 and a decrease
    // from 2 to 4.
    for (int i = 0; i < c.timesBefore; ++i) (Analyzer().*c.step)();
    WindowRef dataWindow = harness.App().GetDataWindow()->GetWindow();
    // Painting goes to the current port, so the data window must be made current first.
    SetPortWindowPort(dataWindow);
    ForeColor(blackColor);
    // A single black pixel on the line under test. Rewriting the line turns it white; if the line
    // is left alone it stays black. It is painted after the preparing steps, which may rewrite the
    // line themselves.
    const Rect marker = MakeRect(SInt16(c.dataWindowRow), 199, SInt16(c.dataWindowRow + 1), 200);
    PaintRect(&marker);
    MakeSelection();
    (Analyzer().*c.step)();
    EXPECT_EQ((Analyzer().*c.value)(), c.expected);
    EXPECT_FALSE(Selection().HasSelection());
    // The mask drops the alpha byte, leaving only the colour to compare.
    const QRgb markerNow = WindowPixels(dataWindow).pixel(199, c.dataWindowRow) & 0xFFFFFF;
    EXPECT_EQ(markerNow, c.lineRewritten ? 0xFFFFFFu : 0u);
}

// One row inside each of three data window lines, 15 rows apart. The overlap line also serves a
// transform size case, because the hop shown there depends on the span and so changes with the
// size.
constexpr int kTransformLine = 66, kBandwidthLine = 81, kOverlapLine = 96;

// The transform size runs from 16 to 16384 points: past 1024 and back.
INSTANTIATE_TEST_SUITE_P(
    SoundAnalyzer, ScaleSteps,
    ::testing::Values(ScaleStepCase{"TransformSizeUp", &SoundAnalyzer::IncreaseTransformSize, 0,
                                    &SoundAnalyzer::GetTransformSize, 256, kTransformLine, true},
                      ScaleStepCase{"TransformSizeUpPast1024", &SoundAnalyzer::IncreaseTransformSize, 3,
                                    &SoundAnalyzer::GetTransformSize, 2048, kTransformLine, true},
                      ScaleStepCase{"TransformSizeUpRewritesTheHop", &SoundAnalyzer::IncreaseTransformSize, 3,
                                    &SoundAnalyzer::GetTransformSize, 2048, kOverlapLine, true},
                      ScaleStepCase{"TransformSizeUpAt16384", &SoundAnalyzer::IncreaseTransformSize, 7,
                                    &SoundAnalyzer::GetTransformSize, 16384, kTransformLine, false},
                      ScaleStepCase{"TransformSizeDownAt16", &SoundAnalyzer::DecreaseTransformSize, 3,
                                    &SoundAnalyzer::GetTransformSize, 16, kTransformLine, false},
                      ScaleStepCase{"BandwidthUpAt1", &SoundAnalyzer::IncreaseBandwidth, 1,
                                    &SoundAnalyzer::GetBandwidth, 1, kBandwidthLine, true},
                      ScaleStepCase{"BandwidthDownAt4", &SoundAnalyzer::DecreaseBandwidth, 1,
                                    &SoundAnalyzer::GetBandwidth, 4, kBandwidthLine, true}),
    [](const auto& info) { return info.param.name; });

// The overlap chosen first sets the starting value, so a case can choose the same one again or
// follow a valid one with an invalid one.
struct OverlapCase {
    const char* name;
    int before;  // the overlap chosen first
    int chosen;
    int expected;
    bool lineRewritten;
};

class OverlapChoices : public SoundAnalyzerTest, public ::testing::WithParamInterface<OverlapCase> {};

// Choosing an overlap clears the selection as a transform size step does,
// and only a new overlap rewrites its data window line; a value that is not
// an overlap changes nothing else.
TEST_P(OverlapChoices, ClearTheSelectionAndRewriteTheirDataWindowLine) {
    const OverlapCase& c = GetParam();
    // Must come before the marker is painted, or its own rewriting of the line would wipe the
    // marker out.
    Analyzer().SetOverlap(c.before);
    WindowRef dataWindow = harness.App().GetDataWindow()->GetWindow();
    SetPortWindowPort(dataWindow);
    ForeColor(blackColor);
    const Rect marker = MakeRect(kOverlapLine, 199, kOverlapLine + 1, 200);
    PaintRect(&marker);
    MakeSelection();
    Analyzer().SetOverlap(c.chosen);
    EXPECT_EQ(Analyzer().GetTransformOverlapScaler(), c.expected);
    // The span is 128 points x stride 2 = 256 samples, so overlap 4 gives a hop of 64 and overlap
    // 16 a hop of 16. After a refused value the hop must still match the old overlap.
    EXPECT_EQ(Main().GetPageGeometry().Hop(), 256 / c.expected);
    EXPECT_FALSE(Selection().HasSelection());
    const QRgb markerNow = WindowPixels(dataWindow).pixel(199, kOverlapLine) & 0xFFFFFF;
    EXPECT_EQ(markerNow, c.lineRewritten ? 0xFFFFFFu : 0u);
}

// 2, 4, 8 and 16 are accepted; 1, 3 and 32 are not. A refused value still clears the selection,
// but the overlap, the hop and the data window line stay.
INSTANTIATE_TEST_SUITE_P(SoundAnalyzer, OverlapChoices,
                         ::testing::Values(OverlapCase{"Four", 2, 4, 4, true}, OverlapCase{"Sixteen", 2, 16, 16, true},
                                           OverlapCase{"BackToTwo", 8, 2, 2, true},
                                           OverlapCase{"TheSameAgain", 4, 4, 4, false},
                                           OverlapCase{"ThreeIsNone", 4, 3, 4, false},
                                           OverlapCase{"OneIsNone", 4, 1, 4, false},
                                           OverlapCase{"ThirtyTwoIsNone", 16, 32, 16, false}),
                         [](const auto& info) { return info.param.name; });

// Two steps take the panels from 128 rows to 32, the smallest. Unlike a transform size step at its
// limit, a third one must keep even the selection.
TEST_F(SoundAnalyzerTest, DecreasePanelSizeAt32DoesNothingAtAll) {
    Analyzer().DecreasePanelSize();
    Analyzer().DecreasePanelSize();
    ASSERT_EQ(Analyzer().GetPanelSize(), 32);
    MakeSelection();
    const Rect selection = Selection().GetSelectionRect();
    GWorldWrapper* image = Main().GetGWorld();
    // Between these two calls drawing goes to the offscreen image instead of the window.
    image->StartUsingGWorld();
    ForeColor(blackColor);
    // The pixel is painted in the image but not copied to the window, so the two differ. A redraw
    // would erase it from the image and a copy would bring it into the window; either would fail
    // the comparisons below.
    const Rect marker = MakeRect(5, 5, 6, 6);
    PaintRect(&marker);
    image->FinishUsingGWorld();
    const QImage imageBefore = MainImage(), windowBefore = MainWindowContent();
    Analyzer().DecreasePanelSize();
    EXPECT_EQ(Analyzer().GetPanelSize(), 32);
    EXPECT_EQ(Selection().GetSelectionRect(), selection);
    EXPECT_EQ(MainImage(), imageBefore);
    EXPECT_EQ(MainWindowContent(), windowBefore);
}

// The five chunks hold 4410 samples, which complete (4410 - 384) / 128 + 1 = 32 columns. Taller
// panels change neither the hop nor the reach, so the redraw must come back to place 32 for the
// live drawing to go on without a gap or a repeat.
TEST_F(SoundAnalyzerTest, IncreasePanelSizeWhileRecordingRedrawsTheLivePageAndPlacesOnFromIt) {
    MakeSelection();
    const Rect selection = Selection().GetSelectionRect();
    harness.Command('rec+');
    harness.RecordInChunks(SweepWithNoise(882 * 5), 882);
    ASSERT_GT(Main().GetTransformWindowIndex(), 0);
    const QImage before = MainWindowContent();
    Analyzer().IncreasePanelSize();
    EXPECT_EQ(Analyzer().GetPanelSize(), 256);
    // The selection keeps its times and frequencies: its rows double with the panel height, so a
    // top of 10 becomes 20, while its columns stay.
    const Rect doubled = Selection().GetSelectionRect();
    EXPECT_EQ(doubled.top, 2 * selection.top);
    EXPECT_EQ(doubled.bottom, 2 * selection.bottom);
    EXPECT_EQ(doubled.left, selection.left);
    EXPECT_EQ(doubled.right, selection.right);
    EXPECT_EQ(Main().GetTransformWindowIndex(), TransformsAtTheDefaults(882 * 5));
    EXPECT_NE(MainWindowContent(), before);
    const QImage redrawn = MainWindowContent();
    // The picture left by the step must already be complete, so a second redraw changes nothing.
    Main().RedrawWholeWindow();
    EXPECT_EQ(MainWindowContent(), redrawn);
}

// There must be recorded sound in the picture for the change of colours to show. The setting is
// compared with its first value, so the test doesn't depend on which of the two the application
// starts with.
TEST_F(SoundAnalyzerTest, ColorSpectrumTwiceRedrawsInColourAndBackInGrey) {
    RecordAndStop();
    const bool first = Analyzer().GetColorSpectrum();
    const QImage grey = MainImage();
    Analyzer().ColorSpectrum();
    EXPECT_NE(Analyzer().GetColorSpectrum(), first);
    EXPECT_NE(MainImage(), grey);
    Analyzer().ColorSpectrum();
    EXPECT_EQ(Analyzer().GetColorSpectrum(), first);
    EXPECT_EQ(MainImage(), grey);
}

// A std::function takes both a pointer to a member without arguments and a lambda that supplies
// one, as the overlap cases need.
struct StepCase {
    const char* name;
    std::function<void(SoundAnalyzer&)> step;
};

class EverySettingStep : public SoundAnalyzerTest, public ::testing::WithParamInterface<StepCase> {};

// The second check covers the copy to the screen: a step that redrew only the offscreen image
// would pass the first and fail here.
TEST_P(EverySettingStep, RedrawsTheWindowWhenNotRecording) {
    RecordAndStop();
    const QImage before = MainImage();
    GetParam().step(Analyzer());
    EXPECT_NE(MainImage(), before);
    EXPECT_EQ(MainWindowContent(), MainImage());
}

// The live page is redrawn at once, and the columns placed afterwards join
// it as a whole redraw would draw them.
TEST_P(EverySettingStep, RedrawsTheLivePageAtOnceWhileRecording) {
    // Twenty chunks are recorded before the step and five after it, so the picture joins columns
    // from the redraw with columns placed live under the new setting. A wrong place or index after
    // the step would show at the join.
    const std::vector<int16_t> sound = SweepWithNoise(882 * 25);
    harness.Command('rec+');
    harness.RecordInChunks(std::vector<int16_t>(sound.begin(), sound.begin() + 882 * 20), 882);
    const QImage before = MainWindowContent();
    GetParam().step(Analyzer());
    EXPECT_NE(MainWindowContent(), before);
    EXPECT_EQ(MainWindowContent(), MainImage());
    harness.RecordInChunks(std::vector<int16_t>(sound.begin() + 882 * 20, sound.end()), 882);
    const QImage live = MainWindowContent();
    Main().RedrawWholeWindow();
    EXPECT_EQ(MainWindowContent(), live);
}

// Each case starts from the defaults, where no setting is at its limit. A step that changed
// nothing would fail the checks that the picture differs.
INSTANTIATE_TEST_SUITE_P(SoundAnalyzer, EverySettingStep,
                         ::testing::Values(StepCase{"GainUp", &SoundAnalyzer::IncreaseGain},
                                           StepCase{"GainDown", &SoundAnalyzer::DecreaseGain},
                                           StepCase{"TransformSizeUp", &SoundAnalyzer::IncreaseTransformSize},
                                           StepCase{"TransformSizeDown", &SoundAnalyzer::DecreaseTransformSize},
                                           StepCase{"BandwidthUp", &SoundAnalyzer::IncreaseBandwidth},
                                           StepCase{"BandwidthDown", &SoundAnalyzer::DecreaseBandwidth},
                                           StepCase{"PanelSizeUp", &SoundAnalyzer::IncreasePanelSize},
                                           StepCase{"PanelSizeDown", &SoundAnalyzer::DecreasePanelSize},
                                           StepCase{"ColourOrGrey", &SoundAnalyzer::ColorSpectrum},
                                           StepCase{"OverlapFour", [](SoundAnalyzer& a) { a.SetOverlap(4); }},
                                           StepCase{"OverlapSixteen", [](SoundAnalyzer& a) { a.SetOverlap(16); }}),
                         [](const auto& info) { return info.param.name; });

// The parameter is the chunk size in samples.
class LiveChunks : public SoundAnalyzerTest, public ::testing::WithParamInterface<int> {};

// However the sound is cut into chunks, the live transforms start at 0, 128,
// 256, ... without a gap, so the live picture is the one a redraw gives.
TEST_P(LiveChunks, DrawEveryTransformOneHopApartFromSampleZero) {
    const int chunk = GetParam();
    const std::vector<int16_t> sound = SweepWithNoise(882 * 30);
    harness.Command('rec+');
    for (int first = 0; first < int(sound.size()); first += chunk) {
        // The last chunk may be shorter: with chunks of 100, the 26460 samples end in one of 60.
        const int last = std::min(int(sound.size()), first + chunk);
        harness.RecordInChunks(std::vector<int16_t>(sound.begin() + first, sound.begin() + last), chunk);
        // Worked out from the total recorded, not from the chunk. With chunks of 100, nothing is
        // drawn up to 300 samples and the first column comes at 400; a chunk of 882 completes 4
        // columns at once.
        const int drawn = TransformsAtTheDefaults(last);
        // The next transform starts one hop after the last one drawn, so the index is also the
        // number of samples already turned into columns.
        ASSERT_EQ(Analyzer().GetNextTransformIndex(), 128 * drawn) << "after " << last << " samples";
        ASSERT_EQ(Main().GetTransformWindowIndex(), drawn) << "after " << last << " samples";
        // The pass must consume the new-data flag even when the chunk completed no column.
        ASSERT_FALSE(Buffer().HasNewUnprocessedData());
    }
    const QImage live = MainImage();
    Main().RedrawWholeWindow();
    EXPECT_EQ(live, MainImage());
}

// 882 is the usual chunk, 100 is shorter than a hop, 4410 completes more than thirty columns at a
// time, and 256 is exactly two hops.
INSTANTIATE_TEST_SUITE_P(SoundAnalyzer, LiveChunks, ::testing::Values(882, 100, 4410, 256),
                         [](const auto& info) { return "ChunksOf" + std::to_string(info.param); });

// The bandwidth here is the stride, as its getter reports it. The number of chunks must be large
// enough for at least one column.
struct LiveSettingsCase {
    const char* name;
    int transformSize, overlap, bandwidth;
    int chunks;  // of 882 samples
};

class LiveSettings : public SoundAnalyzerTest, public ::testing::WithParamInterface<LiveSettingsCase> {
protected:
    // Steps towards each target from either side. The bandwidth loops look reversed because a
    // wider bandwidth means a smaller stride. The targets must be values the steps can reach:
    // beyond a limit the steps change nothing and the loop would not end.
    void SetUp() override {
        const LiveSettingsCase& c = GetParam();
        while (Analyzer().GetTransformSize() < c.transformSize) Analyzer().IncreaseTransformSize();
        while (Analyzer().GetTransformSize() > c.transformSize) Analyzer().DecreaseTransformSize();
        while (Analyzer().GetBandwidth() > c.bandwidth) Analyzer().IncreaseBandwidth();
        while (Analyzer().GetBandwidth() < c.bandwidth) Analyzer().DecreaseBandwidth();
        Analyzer().SetOverlap(c.overlap);
    }
};

// Each column is drawn in the pass that stores the chunk completing its
// span and the filter's reach, however many chunks the span takes or
// however many columns a chunk completes, so no backlog is left after any
// pass; pages turn as they fill, and the live picture is the one a redraw
// of its page gives.
TEST_P(LiveSettings, DrawEveryColumnInThePassItsSoundArrives) {
    const LiveSettingsCase& c = GetParam();
    const std::vector<int16_t> sound = SweepWithNoise(882 * c.chunks);
    // Read after SetUp has applied the settings, so the reach and hop are those the recording
    // uses.
    const PageGeometry page = Main().GetPageGeometry();
    harness.Command('rec+');
    for (int chunk = 0; chunk < c.chunks; ++chunk) {
        harness.RecordInChunks(std::vector<int16_t>(sound.begin() + 882 * chunk, sound.begin() + 882 * (chunk + 1)),
                               882);
        const int64_t recorded = 882 * (chunk + 1);
        // The case below the reach needs its own branch, as integer division rounds towards zero:
        // with a reach of 384 and a hop of 128, 300 samples would give -84 / 128 + 1 = 1 column
        // instead of none.
        const int64_t whole = recorded < page.Reach() ? 0 : (recorded - page.Reach()) / page.Hop() + 1;
        ASSERT_EQ(Analyzer().GetNextTransformIndex(), whole * page.Hop()) << "after chunk " << chunk;
        // A page turn starts the places again at 0 and moves the page's position on. Their sum
        // must stay equal to the next transform's index, whichever page is showing.
        ASSERT_EQ(Main().GetLivePagePosition() + Main().GetTransformWindowIndex() * page.Hop(), whole * page.Hop())
            << "after chunk " << chunk;
    }
    // Ensures that the page compared below has live columns on it, as an empty page would prove
    // nothing.
    ASSERT_GT(Main().GetTransformWindowIndex(), 0);
    const QImage live = MainWindowContent();
    Main().RedrawWholeWindow();
    EXPECT_EQ(live, MainWindowContent());
}

// The longest spans take many chunks (16384 points at a stride of 4 take
// 75, and a column is drawn every 4.6); the shortest hop is one sample, 882
// columns a chunk and a page turned every four chunks.
INSTANTIATE_TEST_SUITE_P(
    SoundAnalyzer, LiveSettings,
    ::testing::Values(LiveSettingsCase{"Transform16384Overlap16Bandwidth1", 16384, 16, 1, 80},
                      LiveSettingsCase{"Transform16384Overlap16Bandwidth4", 16384, 16, 4, 160},
                      LiveSettingsCase{"Transform16384Overlap2Bandwidth2", 16384, 2, 2, 120},
                      LiveSettingsCase{"Transform4096Overlap8Bandwidth2", 4096, 8, 2, 40},
                      LiveSettingsCase{"Transform16Overlap16Bandwidth1", 16, 16, 1, 30}),
    [](const auto& info) { return info.param.name; });

// A span of 1024 samples, and the 128 the filter before the stride reads.
TEST_F(SoundAnalyzerTest, Transform512By2DrawsOnce1152SamplesAreRecorded) {
    // Two steps take 128 points to 512, which at stride 2 span 1024 samples.
    Analyzer().IncreaseTransformSize();
    Analyzer().IncreaseTransformSize();
    ASSERT_EQ(Analyzer().GetTransformSize(), 512);
    const std::vector<int16_t> sound = SweepWithNoise(1152);
    const QImage before = MainImage();
    harness.Command('rec+');
    // One sample short of the reach: nothing may be drawn yet, and the image must stay as it was
    // before recording began.
    harness.RecordInChunks(std::vector<int16_t>(sound.begin(), sound.end() - 1), 1151);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 0);
    EXPECT_EQ(MainImage(), before);
    harness.RecordInChunks({sound.back()}, 1);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 1);
    // The hop is half the span, 1024 / 2 = 512.
    EXPECT_EQ(Analyzer().GetNextTransformIndex(), 512);
    EXPECT_EQ(MainImageColumn(0), ColumnOf(0));
}

// After the redraw, which draws 32 transforms of span 512 one hop of 256
// apart (each with the 128 samples past it that the filter reads), the live
// placement goes on at place 32 with the transform at 8192.
TEST_F(SoundAnalyzerTest, ATransformSizeChangeWhileRecordingGoesOnFromTheRedrawnColumnsOnTheNewHop) {
    const std::vector<int16_t> sound = SweepWithNoise(882 * 11);
    harness.Command('rec+');
    harness.RecordInChunks(std::vector<int16_t>(sound.begin(), sound.begin() + 882 * 10), 882);
    // 8820 samples complete (8820 - 384) / 128 + 1 = 66 columns, and 66 x 128 = 8448.
    ASSERT_EQ(Analyzer().GetNextTransformIndex(), 8448);
    ASSERT_EQ(Main().GetTransformWindowIndex(), 66);
    Analyzer().IncreaseTransformSize();
    // The reach is now 512 + 128 = 640, so (8820 - 640) / 256 + 1 = 32 columns are complete. The
    // index goes back from 8448 to 32 x 256 = 8192; keeping the old one would leave a gap after
    // the redrawn columns.
    EXPECT_EQ(Analyzer().GetNextTransformIndex(), 8192);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 32);
    harness.RecordInChunks(std::vector<int16_t>(sound.begin() + 882 * 10, sound.end()), 882);
    // At 9702 samples (9702 - 640) / 256 + 1 = 36 columns are complete, so this chunk adds places
    // 32 to 35, starting at samples 8192 to 8960.
    EXPECT_EQ(Analyzer().GetNextTransformIndex(), 9216);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 36);
    EXPECT_EQ(MainImageColumn(32), ColumnOf(8192));
    EXPECT_EQ(MainImageColumn(33), ColumnOf(8448));
    EXPECT_EQ(MainImageColumn(34), ColumnOf(8704));
    EXPECT_EQ(MainImageColumn(35), ColumnOf(8960));
}

TEST_F(SoundAnalyzerTest, ANewRecordingStartsItsTransformsAtSampleZero) {
    const std::vector<int16_t> sound = SweepWithNoise(882 * 11);
    harness.Command('rec+');
    harness.RecordInChunks(std::vector<int16_t>(sound.begin(), sound.begin() + 882 * 10), 882);
    harness.Command('rec-');
    harness.Command('rec+');
    // Checked before any sound arrives, so it is the start of the recording that sets the index
    // back, not the first chunk.
    EXPECT_EQ(Analyzer().GetNextTransformIndex(), 0);
    // The second take gets the eleventh chunk, not the first again, so a column left over from the
    // first take would not match. Its 882 samples complete 4 columns, which puts the index at 4 x
    // 128 = 512.
    harness.RecordInChunks(std::vector<int16_t>(sound.begin() + 882 * 10, sound.end()), 882);
    EXPECT_EQ(Analyzer().GetNextTransformIndex(), 512);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 4);
    EXPECT_EQ(MainImageColumn(0), ColumnOf(0));
}

}  // namespace
