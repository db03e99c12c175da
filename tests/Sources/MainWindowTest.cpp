/*
 * Checks the spectrogram window by its pixels and positions: the layout of panels and columns,
 * live drawing during a take, whole redraws, moves through the recording and the two scale
 * windows. Samples are stored straight into the buffer or recorded in chunks through the harness;
 * the main window then places one column per transform, left to right and panel by panel, in an
 * image that it copies to the screen. Settings and window size together fix the hop between
 * columns and the number of places, and the expected numbers follow from them. Several tests
 * compare two routes to one picture, such as live drawing and a redraw.
 */
#include "MainWindow.h"

#include "AppHarness.h"
#include "SpectrogramFixture.h"
#include "Signals.h"
#include "GWorldWrapper.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "SpectrumPlotter.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Alpha is masked out. An image without pixels counts as white, which the cases of zero width or
// height below rely on.
bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
        }
    }
    return true;
}

// Settings as steps from the defaults: positive counts raise the transform
// size, the bandwidth's stride or the panel size, negative counts lower them.
struct Settings {
    // A step doubles or halves its value: from the defaults 128, 2 and 128, the steps {3, 1, -2}
    // give transform 1024, stride 4 and panel 32.
    int transformSteps = 0;
    int bandwidthSteps = 0;
    int panelSteps = 0;
};

class MainWindowTest : public SpectrogramFixture {
protected:
    WindowBufferPosition& Position() { return *Main().GetWindowBufferPosition(); }

    // The cast to 16 bits makes 32767, the widest case below, the largest width that comes through
    // unchanged.
    void Resize(int width, int height) { SizeWindow(Main().GetMainWindow(), SInt16(width), SInt16(height), true); }
    void Apply(const Settings& s) {
        // Calls one of the two methods as often as the count says, chosen by its sign; a count of
        // 0 calls neither.
        auto repeat = [this](int count, void (SoundAnalyzer::*up)(), void (SoundAnalyzer::*down)()) {
            for (int i = 0; i < std::abs(count); ++i) (Analyzer().*(count > 0 ? up : down))();
        };
        repeat(s.transformSteps, &SoundAnalyzer::IncreaseTransformSize, &SoundAnalyzer::DecreaseTransformSize);
        // The pair is the other way round here: a lower bandwidth means a longer stride, so a
        // positive count calls DecreaseBandwidth, and one step takes GetBandwidth from 2 to 4.
        repeat(s.bandwidthSteps, &SoundAnalyzer::DecreaseBandwidth, &SoundAnalyzer::IncreaseBandwidth);
        repeat(s.panelSteps, &SoundAnalyzer::IncreasePanelSize, &SoundAnalyzer::DecreasePanelSize);
    }
    // Stores samples straight into the buffer, as if recorded, without an idle pass drawing them.
    void Store(const std::vector<int16_t>& samples) {
        Buffer().StoreBytes(reinterpret_cast<const char*>(samples.data()), int(samples.size() * 2));
        Buffer().SetNewDataFalse();
    }
    // The distance in samples between neighbouring columns: 128 * 2 / 2 = 128 at the defaults, and
    // 1024 * 4 / 2 = 2048 at transform 1024 and bandwidth 4.
    int Hop() { return Analyzer().GetTransformSize() * Analyzer().GetBandwidth() / 2; }
    // Places transforms k = first .. first + count - 1, each one hop after the window position.
    void PlaceLive(int first, int count) {
        // Positions count from the start of the buffer, so transform k lands on place k only while
        // the page starts at 0. Passing true lets a full window begin a new page.
        for (int k = first; k < first + count; ++k) Main().RedrawOneTransform(k * Hop(), true);
    }
    static QImage ColumnAt(const QImage& image, int x, int panel, int panelSize) {
        return image.copy(x, panel * panelSize, 1, panelSize);
    }
};

struct GeometryCase {
    const char* name;
    int width, height;
    Settings settings;
    // Only whole panels count, so 600 / 128 gives 4. The samples per transform are transform size
    // times bandwidth, which is two hops.
    int panels, samplesPerTransform;
    // Needs 64 bits: the widest case has 33 panels * 32767 columns * 2048 samples = 2214524928,
    // more than a signed 32-bit number holds.
    int64_t windowRange;
    // The width times the hop, such as 800 * 128 = 102400. The height plays no part, so it is
    // 20480 even at 160 x 64, where no panel fits and the window range is 0.
    int panelRange;
};

class Geometry : public MainWindowTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(Geometry, FollowsTheWindowAndTheSettings) {
    const GeometryCase& c = GetParam();
    Apply(c.settings);
    Resize(c.width, c.height);
    EXPECT_EQ(Main().GetNumberOfPanels(), c.panels);
    EXPECT_EQ(Main().CalculateNumSamplesPerTransform(), c.samplesPerTransform);
    EXPECT_EQ(Main().CalculateWindowRangeInBufferShorts(), c.windowRange);
    EXPECT_EQ(Main().CalculatePanelRangeInBufferShorts(), c.panelRange);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, Geometry,
    ::testing::Values(GeometryCase{"Window800x600_Defaults", 800, 600, {}, 4, 256, 409600, 102400},
                      GeometryCase{"Window900x512_Defaults", 900, 512, {}, 4, 256, 460800, 115200},
                      GeometryCase{"Window800x300_Defaults", 800, 300, {}, 2, 256, 204800, 102400},
                      GeometryCase{"Window1000x640_Transform1024Bandwidth4Panel32", 1000, 640, {3, 1, -2}, 20, 4096,
                                   40960000, 2048000},
                      GeometryCase{"Window160x64_TheSmallestTheInterfaceAllows", 160, 64, {}, 0, 256, 0, 20480},
                      GeometryCase{"Window32767x1056_Transform1024Bandwidth4Panel32_PastTwoToThe31", 32767, 1056,
                                   {3, 1, -2}, 33, 4096, 2214524928, 67106816}),
    [](const auto& info) { return info.param.name; });

// Recording under way in an 800 x 600 window at the defaults: 4 panels of 800
// places, one hop of 128 samples between places.
class LivePlacement : public MainWindowTest {
protected:
    static constexpr int kPlaces = 3200;
    void SetUp() override {
        Resize(800, 600);
        // The take has to start before the samples are stored, because a new recording begins with
        // an empty buffer.
        harness.Command('rec+');
        // The 1024 samples past the last place give the transforms at places 3200 and 3201, which
        // open the second page, sound to work on.
        Store(SweepWithNoise(kPlaces * 128 + 1024));
    }
};

TEST_F(LivePlacement, FillsAPanelLeftToRightAndThenTheNextPanel) {
    // One more than a panel holds: transform 799 ends panel 0, and transform 800 must go to column
    // 0 of panel 1.
    PlaceLive(0, 801);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 801);
    const QImage image = MainImage(), window = MainWindowContent();
    EXPECT_EQ(ColumnAt(image, 0, 0, 128), ColumnOf(0));
    EXPECT_EQ(ColumnAt(image, 1, 0, 128), ColumnOf(128));
    EXPECT_EQ(ColumnAt(image, 799, 0, 128), ColumnOf(799 * 128));
    EXPECT_EQ(ColumnAt(image, 0, 1, 128), ColumnOf(800 * 128));
    EXPECT_EQ(ColumnAt(window, 0, 1, 128), ColumnOf(800 * 128)) << "each column is copied to the window";
    EXPECT_TRUE(AllWhite(window.copy(1, 128, 799, 472)));
}

TEST_F(LivePlacement, TheFirstTransformThatFindsTheWindowFullStartsANewPageAtItsSample) {
    // Filling the last place does not turn the page. The position stays 0 with the index at 3200,
    // and the next transform is the one that moves the window.
    PlaceLive(0, kPlaces);
    ASSERT_EQ(Main().GetTransformWindowIndex(), kPlaces);
    ASSERT_EQ(Position().GetWindowPositionInBuffer(), 0);
    Main().RedrawOneTransform(kPlaces * 128, true);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), kPlaces * 128);
    // The transform that turned the page also took its first place, so the index is 1 and not 0.
    EXPECT_EQ(Main().GetTransformWindowIndex(), 1);
    const QImage window = MainWindowContent();
    EXPECT_EQ(ColumnAt(window, 0, 0, 128), ColumnOf(kPlaces * 128));
    EXPECT_TRUE(AllWhite(window.copy(1, 0, 799, 600))) << "the window is erased";
    EXPECT_TRUE(AllWhite(window.copy(0, 128, 1, 472)));
    Main().RedrawOneTransform((kPlaces + 1) * 128, true);
    const QImage image = MainImage();
    EXPECT_EQ(ColumnAt(image, 0, 0, 128), ColumnOf(kPlaces * 128));
    EXPECT_EQ(ColumnAt(image, 1, 0, 128), ColumnOf((kPlaces + 1) * 128));
    EXPECT_EQ(ColumnAt(image, 2, 0, 128), ColumnOf(2 * 128)) << "the image keeps the old page until overwritten";
}

TEST_F(LivePlacement, ATransformBeforeTheWindowPositionIsIgnored) {
    Position().SetWindowStartToBufferPos(1280);
    Main().RedrawOneTransform(1280, true);
    const QImage before = MainImage();
    // 1152 is one hop before the window start of 1280 and would belong in column -1, so neither
    // the index nor the image may change. 1408 is one hop after the start and takes column 1.
    Main().RedrawOneTransform(1152, true);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 1);
    EXPECT_EQ(MainImage(), before);
    Main().RedrawOneTransform(1408, true);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 2);
    EXPECT_EQ(ColumnAt(MainImage(), 1, 0, 128), ColumnOf(1408));
}

TEST_F(MainWindowTest, WithoutWrappingAFullWindowTakesNothingMore) {
    // One panel of 160 columns, which makes 160 places.
    Resize(160, 128);
    harness.Command('rec+');
    Store(SweepWithNoise(200 * 128));
    PlaceLive(0, 160);
    const QImage image = MainImage(), window = MainWindowContent();
    // With false as the second argument the page may not turn, so these four transforms find no
    // place and are dropped.
    for (int k = 160; k < 164; ++k) Main().RedrawOneTransform(k * 128, false);
    EXPECT_EQ(Main().GetTransformWindowIndex(), 160);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), 0);
    EXPECT_EQ(MainImage(), image);
    EXPECT_EQ(MainWindowContent(), window);
}

// Rows 256 to 299 belong to no panel; the bottom rows of every panel are black,
// so a column placed too low would show there.
TEST_F(MainWindowTest, RowsBelowTheLastWholePanelStayWhite) {
    // Two panels fit into 300 rows, which gives 1600 places and leaves 44 rows over.
    Resize(800, 300);
    harness.Command('rec+');
    Store(SweepWithNoise(1701 * 128 + 256));
    PlaceLive(0, 1700);
    // Transform 1699 falls on the second page, in column 1699 - 1600 = 99.
    EXPECT_EQ(ColumnAt(MainImage(), 99, 0, 128), ColumnOf(1699 * 128)) << "the second page began";
    EXPECT_TRUE(AllWhite(MainImage().copy(0, 256, 800, 44)));
    harness.Command('rec-');
    Position().SetWindowStartToBufferPos(0);
    // The redraw from 0 ends at place 1599, the last column of panel 1, and must leave the spare
    // rows alone just as the live drawing did.
    EXPECT_EQ(ColumnAt(MainImage(), 799, 1, 128), ColumnOf(1599 * 128));
    EXPECT_TRUE(AllWhite(MainImage().copy(0, 256, 800, 44)));
}

// A redraw with larger panels leaves rows that the smaller panels had drawn
// outside every whole panel; they must not keep the old picture.
TEST_F(MainWindowTest, RowsBelowTheLastWholePanelAreClearedWhenThePanelsGrow) {
    // 330 rows hold two panels of 128 with 74 rows over, but five panels of 64, the fifth covering
    // rows 256 to 319. Those are the rows that going back to 128 has to clear.
    Resize(800, 330);
    harness.Command('rec+');
    // The take must reach past place 3200, where the fifth small panel begins; otherwise the rows
    // from 256 on would be white from the start and the test would prove nothing.
    Store(SweepWithNoise(8001 * 128 + 256));
    harness.Command('rec-');
    Position().SetWindowStartToBufferPos(0);
    harness.Command('pan-');
    ASSERT_FALSE(AllWhite(MainImage().copy(0, 256, 800, 64))) << "the smaller panels drew there";
    harness.Command('pan+');
    EXPECT_TRUE(AllWhite(MainImage().copy(0, 256, 800, 74)));
    EXPECT_TRUE(AllWhite(MainWindowContent().copy(0, 256, 800, 74)));
}

// Closing either scale window is the same as toggling the scales off.
class ScaleWindowClose : public MainWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    WindowRef Closed() { return FindWindowNamed(GetParam()); }
};

TEST_P(ScaleWindowClose, HidesBothScalesAndTheKeyShowsThemAgain) {
    harness.Key('s');
    ASSERT_TRUE(Main().GetScalesShown());
    GetWindowFrameWidget(Closed())->close();
    EXPECT_FALSE(Main().GetScalesShown());
    EXPECT_FALSE(IsWindowVisible(Main().GetFreqScaleWindow()));
    EXPECT_FALSE(IsWindowVisible(Main().GetTimeScaleWindow()));
    // One key press must be enough. Had the close hidden the windows but left the switch on, this
    // press would turn the scales off instead.
    harness.Key('s');
    EXPECT_TRUE(Main().GetScalesShown());
    EXPECT_TRUE(IsWindowVisible(Main().GetFreqScaleWindow()));
    EXPECT_TRUE(IsWindowVisible(Main().GetTimeScaleWindow()));
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ScaleWindowClose, ::testing::Values("FreqScale", "TimeScale"),
                         [](const auto& info) { return std::string(info.param); });

struct ResizeCase {
    const char* name;
    int width, height;
};

class ResizedWindow : public MainWindowTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizedWindow, IsRedrawnWholeAtItsNewSize) {
    const ResizeCase& c = GetParam();
    // Only whole panels have places: 1000 * (640 / 128) = 5000, and 300 * (200 / 128) = 300.
    const int places = c.width * (c.height / 128);
    // Stored before the resize, since the resize is what draws them. The extra 1000 samples are
    // there because the last transform reads on past its own start.
    Store(SweepWithNoise(places * 128 + 1000));
    Resize(c.width, c.height);
    const Rect dim = Main().GetGWorld()->GetDim();
    EXPECT_EQ(dim.right, c.width);
    EXPECT_EQ(dim.bottom, c.height);
    const QImage image = MainImage();
    EXPECT_EQ(MainWindowContent(), image);
    const int last = places - 1;
    EXPECT_EQ(ColumnAt(image, 0, 0, 128), ColumnOf(0));
    // Splits the last place into column and panel: 4999 is column 999 of panel 4, and 299 is
    // column 299 of panel 0.
    EXPECT_EQ(ColumnAt(image, last % c.width, last / c.width, 128), ColumnOf(last * 128));
    // Repeating both steps at an unchanged size has to give the same picture.
    Main().ResizeGWorlds();
    Main().RedrawWholeWindow();
    EXPECT_EQ(MainImage(), image);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ResizedWindow,
                         ::testing::Values(ResizeCase{"Larger_1000x640", 1000, 640},
                                           ResizeCase{"Smaller_300x200", 300, 200}),
                         [](const auto& info) { return info.param.name; });

struct OptionClickCase {
    const char* name;
    int width, height;
    Settings settings;
    Point where;
    // Samples from the old window start to the clicked place: the panels above the click times the
    // panel range, plus the column times the hop. Row 200, column 400 gives 102400 + 400 * 128 =
    // 153600; row 10, column 1900 gives 1900 * 2048 = 3891200.
    int moveBy;
};

class OptionClick : public MainWindowTest, public ::testing::WithParamInterface<OptionClickCase> {};

TEST_P(OptionClick, MovesTheWindowStartToTheClickedPlace) {
    const OptionClickCase& c = GetParam();
    Apply(c.settings);
    Resize(c.width, c.height);
    // The take is exactly as long as the move, so the new start is the end of the recording, the
    // furthest position allowed, and nothing is left to draw.
    Store(SweepWithNoise(c.moveBy));
    Main().ProcessOptionClick(c.where);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), c.moveBy);
    EXPECT_TRUE(AllWhite(MainImage())) << "the recording ends there";
}

// One panel spans 102400 samples in the first row and 3932160 in the second.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, OptionClick,
    ::testing::Values(OptionClickCase{"Window800x600_SecondPanelMiddle", 800, 600, {}, Point{200, 400}, 153600},
                      OptionClickCase{"Window1920x1080_Transform1024Bandwidth4_FarRight", 1920, 1080, {3, 1, 0},
                                      Point{10, 1900}, 3891200}),
    [](const auto& info) { return info.param.name; });

enum class Move { kOptionClick, kPageBack, kPageForward, kPanelForward };

struct RepeatedMoveCase {
    const char* name;
    int width, height;
    Settings settings;
    int recorded;
    int start;
    Move move;
    Point where;  // of an option click
    // The option click cases repeat until the sum of the moves, if nothing limited it, would pass
    // the signed 32-bit range: 40 clicks of 60 million samples are about 2.4 billion.
    int count;
    int expected;
};

class RepeatedMoves : public MainWindowTest, public ::testing::WithParamInterface<RepeatedMoveCase> {
protected:
    // Silence straight into the buffer, a few megabytes at a time.
    void StoreSilence(int count) {
        // 4194304 samples, or 8 MB, used again in each round, so a long take needs no second copy
        // of its full size in memory.
        const std::vector<int16_t> silence(1 << 22, 0);
        // The counter moves on by a whole block even when the last one is shorter, which ends the
        // loop. 84672000 samples take 20 full blocks and one of 785920.
        for (int stored = 0; stored < count; stored += int(silence.size())) {
            const int n = std::min(count - stored, int(silence.size()));
            Buffer().StoreBytes(reinterpret_cast<const char*>(silence.data()), n * 2);
        }
        Buffer().SetNewDataFalse();
    }
    void Make(Move move, Point where) {
        switch (move) {
            case Move::kOptionClick: Main().ProcessOptionClick(where); break;
            case Move::kPageBack: Position().PageScroll(WindowBufferPosition::kPageBack, false); break;
            case Move::kPageForward: Position().PageScroll(WindowBufferPosition::kPageForward, false); break;
            case Move::kPanelForward: Position().PageScroll(WindowBufferPosition::kPanelForward, false); break;
        }
    }
};

// Every move redraws the window from the new position, so a position outside
// the recording would read outside the buffer at once.
TEST_P(RepeatedMoves, KeepThePositionWithinTheRecording) {
    const RepeatedMoveCase& c = GetParam();
    Apply(c.settings);
    Resize(c.width, c.height);
    // Makes sure the window really got the wanted size; if 32767 columns had been cut down, the
    // large ranges would go untested.
    ASSERT_EQ(Main().GetGWorld()->GetDim(), MakeRect(0, 0, c.height, c.width));
    StoreSilence(c.recorded);
    Position().SetWindowStartToBufferPos(c.start);
    for (int i = 1; i <= c.count; ++i) {
        Make(c.move, c.where);
        // Looked at after each move, because a later move could bring a stray position back into
        // range. The end itself, equal to the recorded count, is allowed.
        const SInt32 position = Position().GetWindowPositionInBuffer();
        ASSERT_GE(position, 0) << "after move " << i;
        ASSERT_LE(position, c.recorded) << "after move " << i;
    }
    // A page or panel forward that would pass the end brings the window to 0, as both are longer
    // than the 1000000 samples recorded there. An option click stops at the end instead.
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), c.expected);
}

// At 1280 x 720 a click adds 22 * 2621440 + 1279 * 2048 = 60291072 samples, so the second click
// would already pass the end of this take; at 1600 x 1000 the first one would. From then on the
// position has to stay at the end.
constexpr int kFullTake = 84672000;

// At transform 1024, bandwidth 4 and panel 32 a click near the lower right
// moves about 60 million samples at 1280 x 720 and 105 million at 1600 x 1000.
// At 32767 x 1056 the window range itself is 2214524928 samples.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, RepeatedMoves,
    ::testing::Values(
        RepeatedMoveCase{"OptionClicksNearTheLowerRight_1280x720_FullTake", 1280, 720, {3, 1, -2}, kFullTake, 0,
                         Move::kOptionClick, Point{719, 1279}, 40, kFullTake},
        RepeatedMoveCase{"OptionClicksNearTheLowerRight_1600x1000_FullTake", 1600, 1000, {3, 1, -2}, kFullTake, 0,
                         Move::kOptionClick, Point{999, 1599}, 25, kFullTake},
        RepeatedMoveCase{"OptionClicksNearTheLowerRight_32767x1056", 32767, 1056, {3, 1, -2}, 1000000, 0,
                         Move::kOptionClick, Point{1055, 32766}, 2, 1000000},
        RepeatedMoveCase{"PageBack_32767x1056", 32767, 1056, {3, 1, -2}, 1000000, 500000, Move::kPageBack, {}, 1, 0},
        RepeatedMoveCase{"PageForward_32767x1056", 32767, 1056, {3, 1, -2}, 1000000, 500000, Move::kPageForward, {},
                         1, 0},
        RepeatedMoveCase{"PanelForward_32767x1056", 32767, 1056, {3, 1, -2}, 1000000, 500000, Move::kPanelForward,
                         {}, 1, 0}),
    [](const auto& info) { return info.param.name; });

// While recording the click takes the window off the live page, whose
// placement goes on unseen.
TEST_F(MainWindowTest, AnOptionClickWhileRecordingMovesTheWindowWhileTheLivePagesGoOn) {
    Resize(800, 600);
    const int range = 409600;
    harness.Command('rec+');
    // One and a half pages, or 614400 samples, so the live drawing has turned to the second page,
    // which starts at 409600.
    harness.RecordInChunks(SweepWithNoise(range * 3 / 2), 882);
    ASSERT_EQ(Position().GetWindowPositionInBuffer(), range);
    // The clicked place is 153600 samples into the page, at 563200. That is still inside the
    // 614400 recorded, so the end does not cut the move short.
    harness.Click(Main().GetMainWindow(), Point{200, 400}, Qt::AltModifier);
    EXPECT_EQ(harness.Beeps(), 0);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), range + 153600);
    EXPECT_EQ(MainWindowContent(), MainImage());
    const QImage shown = MainWindowContent();
    // Another page brings the take to 1024000 samples, or two and a half pages. The window stays
    // where the click put it, while the live page moves on to 819200.
    harness.RecordInChunks(SweepWithNoise(range), 882);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), range + 153600);
    EXPECT_TRUE(MainWindowContent() == shown);
    EXPECT_EQ(Main().GetLivePagePosition(), 2 * range) << "the live pages go on";
}

struct NoPanelCase {
    const char* name;
    int width, height;
    Settings settings;
};

class NoWholePanel : public MainWindowTest, public ::testing::WithParamInterface<NoPanelCase> {};

// The interface file keeps the window at least 160 x 64; sizes below that are
// reached here by lifting the limit, as a platform without it would allow.
TEST_P(NoWholePanel, PlacesNothingAndRedrawsWithoutFailing) {
    const NoPanelCase& c = GetParam();
    Apply(c.settings);
    // Has to come before the resize, which the minimum would otherwise hold back, so that the two
    // size checks below would fail.
    GetWindowContentWidget(Main().GetMainWindow())->setMinimumSize(0, 0);
    Resize(c.width, c.height);
    const Rect dim = Main().GetGWorld()->GetDim();
    ASSERT_EQ(dim.right, c.width);
    ASSERT_EQ(dim.bottom, c.height);
    harness.Command('rec+');
    harness.RecordInChunks(SweepWithNoise(882 * 10), 882);
    // There is no place to fill, so the index stays 0 and the page does not turn, yet the analyzer
    // still works through the arriving sound.
    EXPECT_EQ(Main().GetTransformWindowIndex(), 0);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), 0);
    EXPECT_GT(Analyzer().GetNextTransformIndex(), 0);
    // The redraw and the click have to cope with zero panels and zero width, where the ranges they
    // work with can be 0.
    Main().RedrawWholeWindow();
    Main().ProcessOptionClick(Point{5, 5});
    harness.Command('rec-');
    EXPECT_TRUE(AllWhite(MainImage()));
    EXPECT_EQ(Main().GetGWorld()->GetDim(), dim);
}

// A height below the panel size leaves no panel, as 511 / 512 is 0. At 0 x 512 four panels fit but
// have no columns.
INSTANTIATE_TEST_SUITE_P(MainWindow, NoWholePanel,
                         ::testing::Values(NoPanelCase{"TheSmallestTheInterfaceAllows_160x64", 160, 64, {}},
                                           NoPanelCase{"ShorterThanPanel512_900x511", 900, 511, {0, 0, 2}},
                                           NoPanelCase{"ShorterThanPanel32_100x20", 100, 20, {0, 0, -2}},
                                           NoPanelCase{"NoWidth_0x512", 0, 512, {}},
                                           NoPanelCase{"NoSize_0x0", 0, 0, {}}),
                         [](const auto& info) { return info.param.name; });

struct PageCase {
    const char* name;
    int width, height;
    Settings settings;
    // Pages that the take fills completely; the comparison is made on the last one.
    int pages;
    bool waveform = false;
};

class LivePages : public MainWindowTest, public ::testing::WithParamInterface<PageCase> {};

// A whole page drawn live from 882-sample chunks shows exactly what a redraw
// from the same window position draws.
TEST_P(LivePages, EqualARedrawFromTheSamePosition) {
    const PageCase& c = GetParam();
    Apply(c.settings);
    Resize(c.width, c.height);
    const int places = c.width * (c.height / Analyzer().GetPanelSize());
    const int reach = int(Main().GetPageGeometry().Reach());
    if (c.waveform) harness.Command('swdp');
    harness.Command('rec+');
    // The last place starts at (pages * places - 1) hops and needs reach samples from there, so
    // the take ends just when that place can be drawn. One hop more would turn the page and leave
    // a single column to compare. At 900 x 512 the last of 3600 places starts at 3599 * 128 =
    // 460672.
    std::vector<int16_t> take = SweepWithNoise((c.pages * places - 1) * Hop() + reach);
    // Louder for the waveform, so neighbouring bars differ in length.
    if (c.waveform) {
        for (int16_t& sample : take) sample = int16_t(sample * 200);
    }
    // 882 is not a multiple of the hops used here (32, 128 and 256), so chunks end between columns
    // and the remainder has to carry over to the next pass.
    harness.RecordInChunks(take, 882);
    ASSERT_EQ(Main().GetTransformWindowIndex(), places);
    // With two pages of 600 places the window starts at 600 * 128 = 76800.
    ASSERT_EQ(Position().GetWindowPositionInBuffer(), (c.pages - 1) * places * Hop());
    // Kept before the redraw, which draws over the same image.
    const QImage live = MainImage();
    Main().RedrawWholeWindow();
    EXPECT_EQ(MainImage(), live);
    EXPECT_EQ(MainWindowContent(), live);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, LivePages,
    ::testing::Values(PageCase{"Defaults_900x512", 900, 512, {}, 1},
                      PageCase{"Defaults_SecondPage_300x256", 300, 256, {}, 2},
                      PageCase{"Transform128Panel64_400x128", 400, 128, {0, 0, -1}, 1},
                      PageCase{"Transform512Bandwidth1Panel64_200x192", 200, 192, {2, -1, -1}, 1},
                      PageCase{"Transform16Bandwidth4Panel32_300x96", 300, 96, {-3, 1, -2}, 1},
                      PageCase{"Waveform_Defaults_SecondPage_300x256", 300, 256, {}, 2, true},
                      PageCase{"Waveform_Transform512Bandwidth1Panel64_200x192", 200, 192, {2, -1, -1}, 1, true}),
    [](const auto& info) { return info.param.name; });

struct ScalesCase {
    const char* name;
    Settings settings;
    // The panel size plus 10: five rows of margin above the panel and five below.
    int freqHeight;
    std::vector<int> labelRows;  // baselines, from 0 kHz upward
    // Read with the same index as labelRows, so the two lists must be equally long.
    std::vector<bool> twoDigits;
    // The columns that 500 ms span, so it shrinks as the hop grows: 172 at a hop of 128, 10 at
    // 2048 and 2756 at 8.
    int timeLength;
    // Fifths of the length counted from column 10 and cut to whole pixels: the fourth tick for 172
    // is at 10 + 3 * 34.4, or 113.
    std::vector<int> timeTicks;
    // Equals the column of the third tick.
    int textLeft;
};

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The leftmost column with a dark pixel in rows top..bottom - 1, or -1.
int LeftmostDark(const QImage& image, int top, int bottom, int right) {
    // Columns form the outer loop, so the first hit is the leftmost. A top above the image is
    // raised to row 0, and the column at right is not searched itself.
    for (int x = 0; x < right; ++x) {
        for (int y = std::max(top, 0); y < bottom; ++y) {
            if (Dark(image, x, y)) return x;
        }
    }
    return -1;
}

class ScaleWindows : public MainWindowTest {
protected:
    WindowRef Freq() { return Main().GetFreqScaleWindow(); }
    WindowRef Time() { return Main().GetTimeScaleWindow(); }
    // The content's top-left relative to the main window's content.
    QPoint PlaceOf(WindowRef window) {
        // Measured between the contents and not the frames, so title bars and borders do not shift
        // the result.
        return GetWindowContentWidget(window)->mapToGlobal(QPoint(0, 0)) -
               GetWindowContentWidget(Main().GetMainWindow())->mapToGlobal(QPoint(0, 0));
    }
};

class Scales : public ScaleWindows, public ::testing::WithParamInterface<ScalesCase> {};

TEST_P(Scales, LabelOnePanelAndTheWidthOf500Milliseconds) {
    const ScalesCase& c = GetParam();
    Apply(c.settings);
    harness.Key('s');
    ASSERT_TRUE(IsWindowVisible(Freq()));
    ASSERT_TRUE(IsWindowVisible(Time()));

    const QImage freq = WindowPixels(Freq());
    ASSERT_EQ(freq.size(), QSize(26, c.freqHeight));
    // Five rows above the main window's content, which cancels the margin: label row 132 lies at
    // row 127 of the main window, the last row of panel 0.
    EXPECT_EQ(PlaceOf(Freq()), QPoint(16, -5));
    const int panelSize = c.freqHeight - 10;
    // The last label row is the highest one, so the axis runs from there down to the 0 kHz row and
    // must not continue above it.
    for (int y = c.labelRows.back(); y <= panelSize + 4; ++y) EXPECT_TRUE(Dark(freq, 23, y)) << "axis at " << y;
    EXPECT_FALSE(Dark(freq, 23, c.labelRows.back() - 1));
    for (std::size_t i = 0; i < c.labelRows.size(); ++i) {
        const int y = c.labelRows[i];
        for (int x = 15; x <= 23; ++x) EXPECT_TRUE(Dark(freq, x, y)) << "tick " << i << " at x " << x;
        EXPECT_FALSE(Dark(freq, 14, y)) << "tick " << i << " starts at 15";
        // A label stands in the seven rows that end at its tick, left of column 15 where the tick
        // starts. If no text is found the result is -1, which fails either branch below.
        const int left = LeftmostDark(freq, y - 6, y + 1, 15);
        // A second digit takes room on the left, so such a label starts in columns 1 to 4 and a
        // single digit at 5 or later.
        if (c.twoDigits[i]) {
            EXPECT_GE(left, 1) << "label " << i;
            EXPECT_LT(left, 5) << "label " << i;
        } else {
            EXPECT_GE(left, 5) << "label " << i;
        }
    }

    const QImage time = WindowPixels(Time());
    // The line runs from column 10 to the length plus 10, so the 20 extra columns leave a margin
    // at both ends.
    ASSERT_EQ(time.size(), QSize(c.timeLength + 20, 25));
    EXPECT_EQ(PlaceOf(Time()), QPoint(65, 10));
    for (int x = 10; x <= c.timeLength + 10; ++x) EXPECT_TRUE(Dark(time, x, 2)) << "line at " << x;
    EXPECT_FALSE(Dark(time, 9, 2));
    for (int x : c.timeTicks) {
        for (int y = 2; y <= 8; ++y) EXPECT_TRUE(Dark(time, x, y)) << "tick at " << x << ", " << y;
    }
    EXPECT_GE(LeftmostDark(time, 12, 21, time.width()), c.textLeft) << "500 ms starts at its place";
    // Two columns of slack allow for blank space at the left of the first digit.
    EXPECT_LE(LeftmostDark(time, 12, 21, time.width()), c.textLeft + 2);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, Scales,
    ::testing::Values(ScalesCase{"Panel128_Bandwidth2_Transform128", {}, 138, {132, 109, 86, 63, 40, 16},
                                 {false, false, false, false, false, true}, 172, {10, 44, 78, 113, 147, 182}, 78},
                      ScalesCase{"Panel32_Bandwidth4_Transform1024", {3, 1, -2}, 42, {36, 31, 25, 19, 13, 7},
                                 {false, false, false, false, false, false}, 10, {10, 12, 14, 16, 18, 20}, 14},
                      ScalesCase{"Panel512_Bandwidth1_Transform16", {-3, -1, 2}, 522, {516, 424, 331, 238, 145, 52},
                                 {false, false, false, true, true, true}, 2756, {10, 561, 1112, 1663, 2214, 2766},
                                 1112}),
    [](const auto& info) { return info.param.name; });

TEST_F(ScaleWindows, AScaleWindowResizedOrMovedReturnsToItsPlace) {
    QCoreApplication::processEvents();  // lets the main window lay out its menu bar first
    harness.Key('s');
    const QImage freq = WindowPixels(Freq()), time = WindowPixels(Time());
    // Neither size fits the scales. The equal pictures afterwards show that both windows went back
    // to their own size with their content intact.
    SizeWindow(Freq(), 60, 60, true);
    SizeWindow(Time(), 30, 90, true);
    EXPECT_EQ(WindowPixels(Freq()), freq);
    EXPECT_EQ(WindowPixels(Time()), time);
    GetWindowFrameWidget(Time())->move(700, 500);  // as the user drags it
    QCoreApplication::processEvents();
    EXPECT_EQ(PlaceOf(Time()), QPoint(65, 10));
}

TEST_F(ScaleWindows, SwitchedOffTheyStayHiddenThroughEveryRedraw) {
    harness.Key('s');
    // The second press switches the scales off. The commands after it change the settings and so
    // redraw the window, which must not bring the scales back.
    harness.Key('s');
    EXPECT_FALSE(IsWindowVisible(Freq()));
    harness.Command('tra+');
    harness.Command('pan+');
    EXPECT_FALSE(IsWindowVisible(Freq()));
    EXPECT_FALSE(IsWindowVisible(Time()));
}

struct ContentClickCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool movesTheWindow;
};

class ContentClick : public MainWindowTest, public ::testing::WithParamInterface<ContentClickCase> {};

// Any modifier makes a click an option click; a plain one starts a selection
// (here one that ends at once, as the button is already up).
TEST_P(ContentClick, WithAModifierMovesTheWindowAndWithoutStartsASelection) {
    Resize(800, 600);
    // Long enough that the clicked place at 153600 lies within the recording.
    Store(SweepWithNoise(2000000));
    harness.Click(Main().GetMainWindow(), Point{200, 400}, GetParam().modifiers);
    EXPECT_EQ(Position().GetWindowPositionInBuffer(), GetParam().movesTheWindow ? 153600 : 0);
    // This holds for the plain click too, because a selection that ends where it began leaves
    // nothing inverted.
    EXPECT_EQ(MainWindowContent(), MainImage());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ContentClick,
                         ::testing::Values(ContentClickCase{"Plain", Qt::NoModifier, false},
                                           ContentClickCase{"Alt", Qt::AltModifier, true},
                                           ContentClickCase{"Shift", Qt::ShiftModifier, true},
                                           ContentClickCase{"Control", Qt::ControlModifier, true}),
                         [](const auto& info) { return info.param.name; });

// The switch redraws the live page at once, and the columns placed after it
// are waveform bars next to the redrawn ones.
TEST_F(MainWindowTest, SwitchingToTheWaveformWhileRecordingRedrawsTheLivePageAtOnce) {
    // Two panels of 400 columns hold 102400 samples, far more than the 17640 of the take. The page
    // therefore does not turn, and the final redraw from the start covers the same stretch as the
    // live drawing.
    Resize(400, 256);
    harness.Command('rec+');
    std::vector<int16_t> take = SweepWithNoise(882 * 20);
    for (int16_t& sample : take) sample = int16_t(sample * 200);
    harness.RecordInChunks(std::vector<int16_t>(take.begin(), take.begin() + 882 * 10), 882);
    // Kept to show that the switch itself changes the window, before more sound arrives.
    const QImage before = MainWindowContent();
    harness.Command('swdp');
    EXPECT_NE(MainWindowContent(), before);
    EXPECT_EQ(MainWindowContent(), MainImage());
    harness.RecordInChunks(std::vector<int16_t>(take.begin() + 882 * 10, take.end()), 882);
    const QImage after = MainWindowContent();
    harness.Command('rec-');  // redraws the whole window from the start
    EXPECT_EQ(after, MainWindowContent());
}

}  // namespace
