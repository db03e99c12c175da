#include "RamSoundBufferProgressBar.h"

#include "AppHarness.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "Signals.h"
#include "SoundAnalyzer.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>

namespace {

constexpr int kCapacity = 84672000;
const QRgb kBarBlack = qRgb(0, 0, 0);
const QRgb kMarkRed = qRgb(255, 0, 0);

class ProgressBar : public ::testing::Test {
protected:
    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    WindowBufferPosition& Position() { return *harness.App().GetWindowBufferPosition(); }
    RamSoundBuffer& Buffer() { return *harness.App().GetRamSoundBuffer(); }
    SoundAnalyzer& Analyzer() { return *harness.App().GetSoundAnalyzer(); }
    WindowRef Nav() { return Position().GetWindow(); }
    RamSoundBufferProgressBar& Bar() { return *Main().GetRamSoundBufferProgressBar(); }

    // Stores count silent samples straight into the buffer, as if recorded.
    void Store(int count) {
        const std::vector<int16_t> silence(std::size_t(count), 0);
        Buffer().StoreBytes(reinterpret_cast<const char*>(silence.data()), count * 2);
        Buffer().SetNewDataFalse();
    }

    AppHarness harness;
};

// A second bar in a navigation window 320 pixels wide: the bar runs from
// h 10 to 309, 300 pixels, and from v 135 to 149.
class NarrowBar : public ProgressBar {
protected:
    void SetUp() override {
        window = NewWindowFromInterfaceFile("WindBuffPos");
        ASSERT_NE(window, nullptr);
        ShowWindow(window);
        GetWindowContentWidget(window)->setMinimumSize(0, 0);
        SizeWindow(window, 320, 160, true);
        bar = std::make_unique<RamSoundBufferProgressBar>(window);
        ASSERT_EQ(bar->GetBarRect(), MakeRect(135, 10, 150, 310));
        bar->SetRamSoundBuffer(&Buffer());
        bar->SetMainWindow(&Main());
        bar->SetWindowBufferPosition(&Position());
    }
    void TearDown() override { DisposeWindow(window); }

    WindowRef window = nullptr;
    std::unique_ptr<RamSoundBufferProgressBar> bar;
};

struct GeometryCase {
    const char* name;
    int recorded;
    int position;
    int transformSteps;  // raised from the default 128
    int bandwidthSteps;  // the stride raised from the default 2
    int fillRight;       // one past the last black column of the fill
    int markLeft;        // -1: no mark shows
    int markRight;
};

class BarGeometry : public NarrowBar, public ::testing::WithParamInterface<GeometryCase> {};

// The main window is 500 x 384: at the default settings its range is 192000
// samples, which gives a mark 0 pixels wide; at transform 1024 and bandwidth 4
// it is 3072000, which gives 10 pixels.
TEST_P(BarGeometry, FillAndMarkFollowTheCapacity) {
    const GeometryCase& c = GetParam();
    SizeWindow(Main().GetMainWindow(), 500, 384, true);
    for (int i = 0; i < c.transformSteps; ++i) Analyzer().IncreaseTransformSize();
    for (int i = 0; i < c.bandwidthSteps; ++i) Analyzer().DecreaseBandwidth();
    Store(c.recorded);
    Position().SetWindowStartToBufferPos(c.position);
    bar->Redraw();
    const QImage pixels = WindowPixels(window);
    constexpr int kMiddle = 142, kMarkTop = 136;
    for (int x = 11; x < 309; ++x) {
        EXPECT_EQ(pixels.pixel(x, kMiddle) == kBarBlack, x < c.fillRight) << "fill at h " << x;
        const bool inMark = c.markLeft >= 0 && x >= c.markLeft && x < c.markRight;
        EXPECT_EQ(pixels.pixel(x, kMarkTop) == kMarkRed, inMark) << "mark's top line at h " << x;
    }
    if (c.markLeft >= 0) {
        EXPECT_EQ(pixels.pixel(c.markLeft, kMiddle), kMarkRed);
        EXPECT_EQ(pixels.pixel(c.markRight - 1, kMiddle), kMarkRed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProgressBar, BarGeometry,
    ::testing::Values(GeometryCase{"HalfTheCapacityFills150WithASmallRangeInvisible", kCapacity / 2, 0, 0, 0, 160,
                                   -1, 0},
                      GeometryCase{"StartAtHalfTheCapacityPutsTheMarkAt160", kCapacity / 2, kCapacity / 2, 3, 1, 160,
                                   160, 170}),
    [](const auto& info) { return std::string(info.param.name); });

// At 32767 x 1504 with transform 1024, bandwidth 4 and panel 32 the main
// window spans 3154020352 samples, 37 times the capacity: the mark runs from
// the bar's left to past the window's right edge.
TEST_F(ProgressBar, AMarkFarWiderThanTheWindowRunsToItsEdge) {
    for (int i = 0; i < 3; ++i) Analyzer().IncreaseTransformSize();
    Analyzer().DecreaseBandwidth();
    for (int i = 0; i < 2; ++i) Analyzer().DecreasePanelSize();
    SizeWindow(Main().GetMainWindow(), 32767, 1504, true);
    ASSERT_EQ(Main().CalculateWindowRangeInBufferShorts(), 3154020352);
    Store(882);
    const QImage pixels = WindowPixels(Nav());
    for (int x = 10; x < pixels.width(); ++x) EXPECT_EQ(pixels.pixel(x, 136), kMarkRed) << "h " << x;
}

// The mark of the application's own bar, 880 pixels wide.
int MarkLeft(const QImage& nav) {
    for (int x = 10; x < 890; ++x) {
        if (nav.pixel(x, 142) == kMarkRed) return x;
    }
    return -1;
}

TEST_F(ProgressBar, RedrawsTheMarkAfterAMove) {
    SizeWindow(Main().GetMainWindow(), 900, 512, true);
    Store(kCapacity / 4);
    ASSERT_EQ(MarkLeft(WindowPixels(Nav())), 10);
    Position().SetWindowStartToBufferPos(kCapacity / 8);
    Bar().Redraw();
    EXPECT_EQ(MarkLeft(WindowPixels(Nav())), 10 + 881 / 8);
}

// A take of one chunk draws the same fill and mark as the take before it; the
// black of the stop between them must not stay.
TEST_F(ProgressBar, RedrawsAtTheFirstChunkOfANewTake) {
    const Rect bar = Bar().GetBarRect();
    for (int take = 0; take < 2; ++take) {
        harness.Command('rec+');
        harness.Sound().QueueSamples(SweepWithNoise(882));
        harness.RecordQueuedSound();
        const QImage pixels = WindowPixels(Nav());
        EXPECT_EQ(pixels.pixel(bar.left + 100, bar.top), kBarBlack) << "outline, take " << take;
        EXPECT_NE(pixels.pixel(bar.left + 100, 142), kBarBlack) << "inside, take " << take;
        harness.Command('rec-');
        EXPECT_EQ(WindowPixels(Nav()).pixel(bar.left + 100, 142), kBarBlack) << "stopped, take " << take;
    }
}

struct ClickCase {
    const char* name;
    Point where;
    int expected;
};

class BarClick : public ProgressBar, public ::testing::WithParamInterface<ClickCase> {};

// Ten minutes recorded in a 900 x 512 main window (range 460800): the last
// possible window position is 26001600. The view starts at one million.
TEST_P(BarClick, GoesToTheFractionOfTheCapacityUnderThePointer) {
    const ClickCase& c = GetParam();
    SizeWindow(Main().GetMainWindow(), 900, 512, true);
    Store(26462400);
    ASSERT_EQ(Position().CalcLastPossibleWindowPosition(), 26001600);
    Position().SetWindowStartToBufferPos(1000000);
    harness.Click(Nav(), c.where);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), c.expected);
    EXPECT_EQ(harness.Beeps(), 0);
}

// The bar runs from h 10 to 889 (W + 1 = 881) and from v 135 to 149.
INSTANTIATE_TEST_SUITE_P(ProgressBar, BarClick,
                         ::testing::Values(ClickCase{"LeftEdge", Point{142, 10}, 0},
                                           ClickCase{"FirstTenthOfTheBar", Point{135, 98}, 8457589},
                                           ClickCase{"MiddleIsPastTheRecording", Point{149, 450}, 26001600},
                                           ClickCase{"RightEdge", Point{142, 889}, 26001600},
                                           ClickCase{"RightOfTheBar", Point{142, 890}, 1000000},
                                           ClickCase{"LeftOfTheBar", Point{142, 9}, 1000000},
                                           ClickCase{"AboveTheBar", Point{134, 100}, 1000000},
                                           ClickCase{"BelowTheBar", Point{150, 100}, 1000000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
