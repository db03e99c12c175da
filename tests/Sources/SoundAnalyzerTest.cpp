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
#include <numbers>
#include <vector>

namespace {

using Step = void (SoundAnalyzer::*)();

// The number of transforms of span 256, one hop of 128 apart from sample 0,
// that lie wholly inside the first `recorded` samples with the 128 samples
// the filter before the stride reads past them.
int TransformsAtTheDefaults(int recorded) { return recorded < 384 ? 0 : (recorded - 384) / 128 + 1; }

class SoundAnalyzerTest : public SpectrogramFixture {
protected:
    MainWindowSelection& Selection() { return *Main().GetMainWindowSelection(); }

    // Two seconds recorded and stopped: the window shows them redrawn.
    void RecordAndStop() {
        harness.Command('rec+');
        harness.Sound().QueueSamples(SweepWithNoise(88200));
        harness.RecordQueuedSound();
        harness.Command('rec-');
    }
    void MakeSelection() {
        harness.Drag(Main().GetMainWindow(), Point{10, 10}, {Point{40, 60}});
        ASSERT_TRUE(Selection().HasSelection());
    }
    QImage MainImageColumn(int place) {
        const int width = Main().GetGWorld()->GetDim().right, panelSize = Analyzer().GetPanelSize();
        return MainImage().copy(place % width, panelSize * (place / width), 1, panelSize);
    }
};

struct GainCase {
    const char* name;
    Step step;
    int times;
    double gain;
};

class GainSteps : public SoundAnalyzerTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(GainSteps, MoveByFourUntilPastTheLimit) {
    for (int i = 0; i < GetParam().times; ++i) (Analyzer().*GetParam().step)();
    EXPECT_EQ(Analyzer().GetSpectrumGain(), GetParam().gain);
}

INSTANTIATE_TEST_SUITE_P(
    SoundAnalyzer, GainSteps,
    ::testing::Values(GainCase{"FifteenUp", &SoundAnalyzer::IncreaseGain, 15, 65536.0},
                      GainCase{"SixteenUpPassTheLimitOnce", &SoundAnalyzer::IncreaseGain, 16, 262144.0},
                      GainCase{"SeventeenthUpChangesNothing", &SoundAnalyzer::IncreaseGain, 17, 262144.0},
                      GainCase{"EightDownPassTheLimitOnce", &SoundAnalyzer::DecreaseGain, 8, std::ldexp(1.0, -30)},
                      GainCase{"NinthDownChangesNothing", &SoundAnalyzer::DecreaseGain, 9, std::ldexp(1.0, -30)}),
    [](const auto& info) { return info.param.name; });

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
    for (int i = 0; i < c.timesBefore; ++i) (Analyzer().*c.step)();
    WindowRef dataWindow = harness.App().GetDataWindow()->GetWindow();
    SetPortWindowPort(dataWindow);
    ForeColor(blackColor);
    const Rect marker = MakeRect(SInt16(c.dataWindowRow), 199, SInt16(c.dataWindowRow + 1), 200);
    PaintRect(&marker);
    MakeSelection();
    (Analyzer().*c.step)();
    EXPECT_EQ((Analyzer().*c.value)(), c.expected);
    EXPECT_FALSE(Selection().HasSelection());
    const QRgb markerNow = WindowPixels(dataWindow).pixel(199, c.dataWindowRow) & 0xFFFFFF;
    EXPECT_EQ(markerNow, c.lineRewritten ? 0xFFFFFFu : 0u);
}

constexpr int kTransformLine = 66, kBandwidthLine = 81;

INSTANTIATE_TEST_SUITE_P(
    SoundAnalyzer, ScaleSteps,
    ::testing::Values(ScaleStepCase{"TransformSizeUp", &SoundAnalyzer::IncreaseTransformSize, 0,
                                    &SoundAnalyzer::GetTransformSize, 256, kTransformLine, true},
                      ScaleStepCase{"TransformSizeUpAt1024", &SoundAnalyzer::IncreaseTransformSize, 3,
                                    &SoundAnalyzer::GetTransformSize, 1024, kTransformLine, false},
                      ScaleStepCase{"TransformSizeDownAt16", &SoundAnalyzer::DecreaseTransformSize, 3,
                                    &SoundAnalyzer::GetTransformSize, 16, kTransformLine, false},
                      ScaleStepCase{"BandwidthUpAt1", &SoundAnalyzer::IncreaseBandwidth, 1,
                                    &SoundAnalyzer::GetBandwidth, 1, kBandwidthLine, true},
                      ScaleStepCase{"BandwidthDownAt4", &SoundAnalyzer::DecreaseBandwidth, 1,
                                    &SoundAnalyzer::GetBandwidth, 4, kBandwidthLine, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(SoundAnalyzerTest, DecreasePanelSizeAt32DoesNothingAtAll) {
    Analyzer().DecreasePanelSize();
    Analyzer().DecreasePanelSize();
    ASSERT_EQ(Analyzer().GetPanelSize(), 32);
    MakeSelection();
    const Rect selection = Selection().GetSelectionRect();
    GWorldWrapper* image = Main().GetGWorld();
    image->StartUsingGWorld();
    ForeColor(blackColor);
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

TEST_F(SoundAnalyzerTest, IncreasePanelSizeWhileRecordingRedrawsTheLivePageAndPlacesOnFromIt) {
    MakeSelection();
    const Rect selection = Selection().GetSelectionRect();
    harness.Command('rec+');
    harness.RecordInChunks(SweepWithNoise(882 * 5), 882);
    ASSERT_GT(Main().GetTransformWindowIndex(), 0);
    const QImage before = MainWindowContent();
    Analyzer().IncreasePanelSize();
    EXPECT_EQ(Analyzer().GetPanelSize(), 256);
    const Rect doubled = Selection().GetSelectionRect();
    EXPECT_EQ(doubled.top, 2 * selection.top);
    EXPECT_EQ(doubled.bottom, 2 * selection.bottom);
    EXPECT_EQ(doubled.left, selection.left);
    EXPECT_EQ(doubled.right, selection.right);
    EXPECT_EQ(Main().GetTransformWindowIndex(), TransformsAtTheDefaults(882 * 5));
    EXPECT_NE(MainWindowContent(), before);
    const QImage redrawn = MainWindowContent();
    Main().RedrawWholeWindow();
    EXPECT_EQ(MainWindowContent(), redrawn);
}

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

struct StepCase {
    const char* name;
    Step step;
};

class EverySettingStep : public SoundAnalyzerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(EverySettingStep, RedrawsTheWindowWhenNotRecording) {
    RecordAndStop();
    const QImage before = MainImage();
    (Analyzer().*GetParam().step)();
    EXPECT_NE(MainImage(), before);
    EXPECT_EQ(MainWindowContent(), MainImage());
}

// The live page is redrawn at once, and the columns placed afterwards join
// it as a whole redraw would draw them.
TEST_P(EverySettingStep, RedrawsTheLivePageAtOnceWhileRecording) {
    const std::vector<int16_t> sound = SweepWithNoise(882 * 25);
    harness.Command('rec+');
    harness.RecordInChunks(std::vector<int16_t>(sound.begin(), sound.begin() + 882 * 20), 882);
    const QImage before = MainWindowContent();
    (Analyzer().*GetParam().step)();
    EXPECT_NE(MainWindowContent(), before);
    EXPECT_EQ(MainWindowContent(), MainImage());
    harness.RecordInChunks(std::vector<int16_t>(sound.begin() + 882 * 20, sound.end()), 882);
    const QImage live = MainWindowContent();
    Main().RedrawWholeWindow();
    EXPECT_EQ(MainWindowContent(), live);
}

INSTANTIATE_TEST_SUITE_P(SoundAnalyzer, EverySettingStep,
                         ::testing::Values(StepCase{"GainUp", &SoundAnalyzer::IncreaseGain},
                                           StepCase{"GainDown", &SoundAnalyzer::DecreaseGain},
                                           StepCase{"TransformSizeUp", &SoundAnalyzer::IncreaseTransformSize},
                                           StepCase{"TransformSizeDown", &SoundAnalyzer::DecreaseTransformSize},
                                           StepCase{"BandwidthUp", &SoundAnalyzer::IncreaseBandwidth},
                                           StepCase{"BandwidthDown", &SoundAnalyzer::DecreaseBandwidth},
                                           StepCase{"PanelSizeUp", &SoundAnalyzer::IncreasePanelSize},
                                           StepCase{"PanelSizeDown", &SoundAnalyzer::DecreasePanelSize},
                                           StepCase{"ColourOrGrey", &SoundAnalyzer::ColorSpectrum}),
                         [](const auto& info) { return info.param.name; });

class LiveChunks : public SoundAnalyzerTest, public ::testing::WithParamInterface<int> {};

// However the sound is cut into chunks, the live transforms start at 0, 128,
// 256, ... without a gap, so the live picture is the one a redraw gives.
TEST_P(LiveChunks, DrawEveryTransformOneHopApartFromSampleZero) {
    const int chunk = GetParam();
    const std::vector<int16_t> sound = SweepWithNoise(882 * 30);
    harness.Command('rec+');
    for (int first = 0; first < int(sound.size()); first += chunk) {
        const int last = std::min(int(sound.size()), first + chunk);
        harness.RecordInChunks(std::vector<int16_t>(sound.begin() + first, sound.begin() + last), chunk);
        const int drawn = TransformsAtTheDefaults(last);
        ASSERT_EQ(Analyzer().GetNextTransformIndex(), 128 * drawn) << "after " << last << " samples";
        ASSERT_EQ(Main().GetTransformWindowIndex(), drawn) << "after " << last << " samples";
        ASSERT_FALSE(Buffer().HasNewUnprocessedData());
    }
    const QImage live = MainImage();
    Main().RedrawWholeWindow();
    EXPECT_EQ(live, MainImage());
}

INSTANTIATE_TEST_SUITE_P(SoundAnalyzer, LiveChunks, ::testing::Values(882, 100, 4410, 256),
                         [](const auto& info) { return "ChunksOf" + std::to_string(info.param); });

// A span of 1024 samples, and the 128 the filter before the stride reads.
TEST_F(SoundAnalyzerTest, Transform512By2DrawsOnce1152SamplesAreRecorded) {
    Analyzer().IncreaseTransformSize();
    Analyzer().IncreaseTransformSize();
    ASSERT_EQ(Analyzer().GetTransformSize(), 512);
    const std::vector<int16_t> sound = SweepWithNoise(1152);
    const QImage before = MainImage();
    harness.Command('rec+');
    harness.RecordInChunks(std::vector<int16_t>(sound.begin(), sound.end() - 1), 1151);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 0);
    EXPECT_EQ(MainImage(), before);
    harness.RecordInChunks({sound.back()}, 1);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 1);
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
    ASSERT_EQ(Analyzer().GetNextTransformIndex(), 8448);
    ASSERT_EQ(Main().GetTransformWindowIndex(), 66);
    Analyzer().IncreaseTransformSize();
    EXPECT_EQ(Analyzer().GetNextTransformIndex(), 8192);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 32);
    harness.RecordInChunks(std::vector<int16_t>(sound.begin() + 882 * 10, sound.end()), 882);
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
    EXPECT_EQ(Analyzer().GetNextTransformIndex(), 0);
    harness.RecordInChunks(std::vector<int16_t>(sound.begin() + 882 * 10, sound.end()), 882);
    EXPECT_EQ(Analyzer().GetNextTransformIndex(), 512);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 4);
    EXPECT_EQ(MainImageColumn(0), ColumnOf(0));
}

}  // namespace
