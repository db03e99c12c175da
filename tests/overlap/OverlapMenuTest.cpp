// The Analysis menu's overlap items, chosen as a user chooses them: the
// analyzer takes the overlap, the window and the scales are redrawn, and the
// check mark follows the overlap in force however it changed.
#include "OverlapMenu.h"

#include "AppHarness.h"
#include "MainWindow.h"
#include "Signals.h"
#include "SoundAnalyzer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The items' overlaps in the order they stand in the menu.
constexpr int kItemOverlaps[] = {2, 4, 8, 16};

class OverlapItems : public ::testing::Test {
protected:
    SoundAnalyzer& Analyzer() { return *harness.App().GetSoundAnalyzer(); }
    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    QImage MainPixels() { return WindowPixels(Main().GetMainWindow()); }
    // The overlaps whose items carry a mark.
    std::vector<int> Marked() {
        MenuRef menu = GetMenuHandle(OverlapMenu::kAnalysisMenuID);
        std::vector<int> marked;
        for (int item = 0; item < 4; ++item) {
            if (IsMenuItemChecked(menu, UInt16(OverlapMenu::kFirstOverlapItem + item))) {
                marked.push_back(kItemOverlaps[item]);
            }
        }
        return marked;
    }
    void RecordAndStop() {
        harness.Command('rec+');
        harness.Sound().QueueSamples(SweepWithNoise(2 * 44100));
        harness.RecordQueuedSound();
        harness.Command('rec-');
    }

    AppHarness harness;
};

TEST_F(OverlapItems, StartWithTwoMarked) {
    EXPECT_EQ(Analyzer().GetTransformOverlapScaler(), 2);
    EXPECT_EQ(Marked(), std::vector<int>{2});
}

struct ChoiceCase {
    const char* name;
    std::vector<UInt32> commands;
    int overlap;
};

class OverlapChoice : public OverlapItems, public ::testing::WithParamInterface<ChoiceCase> {};

// An item chosen again keeps its mark, though a checkable item chosen takes
// its own mark off first.
TEST_P(OverlapChoice, TheLastItemChosenSetsTheOverlapAndCarriesTheOnlyMark) {
    for (UInt32 command : GetParam().commands) harness.Command(command);
    EXPECT_EQ(Analyzer().GetTransformOverlapScaler(), GetParam().overlap);
    EXPECT_EQ(Marked(), std::vector<int>{GetParam().overlap});
}

INSTANTIATE_TEST_SUITE_P(OverlapMenu, OverlapChoice,
                         ::testing::Values(ChoiceCase{"Four", {'ov04'}, 4}, ChoiceCase{"Eight", {'ov08'}, 8},
                                           ChoiceCase{"Sixteen", {'ov16'}, 16},
                                           ChoiceCase{"SixteenThenTwo", {'ov16', 'ov02'}, 2},
                                           ChoiceCase{"TwoAgain", {'ov02'}, 2},
                                           ChoiceCase{"EightTwice", {'ov08', 'ov08'}, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// The page is redrawn with a column every hop of the new overlap, and the
// time scale's 500 ms grow with the columns that now fill them.
TEST_F(OverlapItems, ChoosingRedrawsTheWindowAndTheTimeScale) {
    RecordAndStop();
    harness.Key('s');
    ASSERT_TRUE(Main().GetScalesShown());
    const QImage before = MainPixels();
    const Rect scaleBefore = GetWindowContentBounds(Main().GetTimeScaleWindow());
    harness.Command('ov04');
    EXPECT_NE(MainPixels(), before);
    const Rect scaleAfter = GetWindowContentBounds(Main().GetTimeScaleWindow());
    EXPECT_EQ(scaleAfter.right - scaleAfter.left - 20, 2 * (scaleBefore.right - scaleBefore.left - 20));
    harness.Command('ov02');
    EXPECT_EQ(MainPixels(), before);
}

TEST_F(OverlapItems, RestoreDefaultsMovesTheMarkBackToTwo) {
    harness.Command('ov16');
    harness.Command('rest');
    EXPECT_EQ(Analyzer().GetTransformOverlapScaler(), 2);
    EXPECT_EQ(Marked(), std::vector<int>{2});
}

}  // namespace
