// Playing back through a scripted sound output: what is played, when it
// starts and stops, what is refused, and where the cursor goes.
#include "AppHarness.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "PlayCursor.h"
#include "RamSoundBuffer.h"
#include "Signals.h"
#include "SoundPlayer.h"
#include "SoundSettingsDialog.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

constexpr char kEscape = 27;
// An 800 x 600 window at the default settings: 4 panels of 128 rows, and
// columns one hop of 128 samples apart, so a panel spans 102400 samples and
// the window 409600.
constexpr int kPanelRange = 800 * kDefaultHop;
constexpr int kWindowRange = 4 * kPanelRange;

// The table rows arrange the fixture from outside, so its helpers are public.
class Playing : public ::testing::Test {
public:
    // The panel and window ranges above hold only at this size.
    void SetUp() override { SizeWindow(Main().GetMainWindow(), 800, 600, true); }

    // Keeps the recorded samples in take, so that a test can compare them with what the output was
    // handed.
    void Record(int chunks) {
        take = SweepWithNoise(chunks * kChunkSamples);
        harness.Command('rec+');
        harness.RecordInChunks(take, kChunkSamples);
        harness.Command('rec-');
    }
    // A Point is vertical first, then horizontal: the first number picks the panel and the second
    // the column. Point{300, 500} is in the third panel, as 300 / 128 is 2, at column 500.
    void Select(Point from, Point to) { harness.Drag(Main().GetMainWindow(), from, {to}); }
    // Lets the cursor's timer run once, after the output processed samples.
    void ProcessAndFollow(int64_t samples) {
        // The number is the total processed since the start, not an addition to the last one. It
        // is set before the clock runs, so the timer finds the new position.
        harness.Output().ProcessSamples(samples);
        harness.Clock().Run(0.04);  // one twenty-fifth of a second
    }

    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    SoundPlayer& Player() { return *harness.App().GetSoundPlayer(); }
    PlayCursor& Cursor() { return *harness.App().GetPlayCursor(); }
    SoundOutputScript& Output() { return harness.Output(); }
    SInt32 Where() { return harness.App().GetWindowBufferPosition()->GetWindowPositionInBuffer(); }
    // The end is exclusive, and both positions must lie within the take, as nothing here clips
    // them.
    std::vector<int16_t> Take(int64_t first, int64_t end) {
        return std::vector<int16_t>(take.begin() + first, take.begin() + end);
    }

    AppHarness harness;
    std::vector<int16_t> take;
};

struct RangeCase {
    const char* name;
    int chunks;                    // length of the take
    // Both are set or neither is: the test reads to whenever from is there.
    std::optional<Point> from, to;  // the selection's drag, if any
    int first, end;                // what is played, in samples from the window's position
};

class PlayedRange : public Playing, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PlayedRange, HandsTheOutputExactlyTheTakesSamples) {
    const RangeCase& c = GetParam();
    Record(c.chunks);
    if (c.from) Select(*c.from, *c.to);
    harness.Key(' ');
    ASSERT_TRUE(Player().GetIsPlaying());
    EXPECT_EQ(Output().starts, 1);
    // Comparing the whole vector also catches samples played beyond the range. The window's
    // position is added because a take longer than the window need not be shown from its start.
    EXPECT_EQ(Output().played, Take(Where() + c.first, Where() + c.end));
}

// A drag to the left gives the same range as one to the right: columns 500 to 20 of the third
// panel play from 204800 + 20 * 128 = 207360 up to 204800 + 500 * 128 = 268800. In the two rows
// with 200 chunks the range stops at the take's end, although the window or the drag goes further.
INSTANTIATE_TEST_SUITE_P(
    Playing, PlayedRange,
    ::testing::Values(RangeCase{"Window", 600, {}, {}, 0, kWindowRange},
                      RangeCase{"SelectionInTheFirstPanel", 600, Point{40, 100}, Point{100, 300}, 100 * kDefaultHop,
                                300 * kDefaultHop},
                      RangeCase{"SelectionDraggedLeftInTheThirdPanel", 600, Point{300, 500}, Point{350, 20},
                                2 * kPanelRange + 20 * kDefaultHop, 2 * kPanelRange + 500 * kDefaultHop},
                      RangeCase{"WindowLongerThanTheTake", 200, {}, {}, 0, 200 * kChunkSamples},
                      RangeCase{"SelectionOverTheTakesEnd", 200, Point{140, 500}, Point{200, 700},
                                kPanelRange + 500 * kDefaultHop, 200 * kChunkSamples}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playing, StartsFromTheWindowsFirstSampleAfterAMove) {
    Record(600);
    harness.Key('1', controlKey);
    // Makes sure that the key moved the window to the buffer's start, which the expected range
    // relies on.
    ASSERT_EQ(Where(), 0);
    harness.Key(' ');
    EXPECT_EQ(Output().played, Take(0, kWindowRange));
}

struct StopKeyCase {
    const char* name;
    char key;
};

class StopKey : public Playing, public ::testing::WithParamInterface<StopKeyCase> {};

TEST_P(StopKey, StopsThePlayingAndTakesTheCursorAway) {
    Record(600);
    harness.Key(' ');
    // The cursor appears once its timer has run, so there is something to take away.
    ProcessAndFollow(1000);
    ASSERT_TRUE(Cursor().IsShown());
    harness.Key(GetParam().key);
    EXPECT_FALSE(Player().GetIsPlaying());
    EXPECT_FALSE(Output().playing);
    EXPECT_FALSE(Cursor().IsShown());
    // A timer left behind would go on firing after the stop.
    EXPECT_EQ(Player().GetPlayTimer(), nullptr);
    EXPECT_EQ(harness.Beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Playing, StopKey,
                         ::testing::Values(StopKeyCase{"Space", ' '}, StopKeyCase{"Escape", kEscape}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playing, StopsByItselfAtTheEnd) {
    Record(600);
    Select(Point{40, 100}, Point{100, 110});
    harness.Key(' ');
    // Columns 100 to 110 are 10 hops, 1280 samples. With 1279 processed the playing must go on,
    // and at 1280 it ends.
    ProcessAndFollow(10 * kDefaultHop - 1);
    ASSERT_TRUE(Player().GetIsPlaying()) << "the last sample is still to come";
    ProcessAndFollow(10 * kDefaultHop);
    EXPECT_FALSE(Player().GetIsPlaying());
    EXPECT_FALSE(Cursor().IsShown());
    // The player stops the output itself at the end, and does so once.
    EXPECT_EQ(Output().stops, 1);
    EXPECT_EQ(harness.Beeps(), 0);
    harness.Key(' ');
    EXPECT_TRUE(Player().GetIsPlaying()) << "space plays again";
}

TEST_F(Playing, TheMenuCommandStartsAndStops) {
    Record(600);
    harness.Command('play');
    EXPECT_TRUE(Player().GetIsPlaying());
    harness.Command('play');
    EXPECT_FALSE(Player().GetIsPlaying());
}

TEST_F(Playing, StartingARecordingStopsThePlaying) {
    Record(600);
    harness.Key(' ');
    ProcessAndFollow(1000);
    harness.Command('rec+');
    EXPECT_FALSE(Player().GetIsPlaying());
    EXPECT_FALSE(Output().playing);
    EXPECT_FALSE(Cursor().IsShown());
    EXPECT_TRUE(harness.App().GetSoundSourceInterface()->GetIsRecording());
}

// Space ends a take when pressed; held on, its repeats must not play the take.
TEST_F(Playing, SpaceHeldToEndATakeDoesNotPlayIt) {
    harness.Command('rec+');
    harness.RecordInChunks(SweepWithNoise(20 * kChunkSamples), kChunkSamples);
    harness.Key(' ');
    ASSERT_FALSE(harness.App().GetSoundSourceInterface()->GetIsRecording());
    // The take has ended by now, so a repeat treated as a fresh press would start the playing.
    harness.Key(' ', 0, kEventRawKeyRepeat);
    harness.Key(' ', 0, kEventRawKeyRepeat);
    EXPECT_FALSE(Player().GetIsPlaying());
    // Counts starts as well, since a start followed by a stop would also leave nothing playing.
    EXPECT_EQ(Output().starts, 0);
}

struct RefusalCase {
    const char* name;
    std::function<void(Playing&)> arrange;
    // Tells a request refused before it reaches the output, 0, from one that the output itself
    // turned down, 1.
    int starts;            // the output was asked to start this often
    const char* errorLine;  // what the error output says, if anything
};

class Refusal : public Playing, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, BeepsAndPlaysNothing) {
    const RefusalCase& c = GetParam();
    c.arrange(*this);
    // Taken after arrange, so that beeps from the preparation do not count.
    const int beeps = harness.Beeps();
    ::testing::internal::CaptureStderr();
    harness.Command('play');
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(harness.Beeps(), beeps + 1);
    EXPECT_FALSE(Player().GetIsPlaying());
    EXPECT_EQ(Player().GetPlayTimer(), nullptr);
    EXPECT_EQ(Output().starts, c.starts);
    // An exact match: with an empty errorLine the refusal must print nothing.
    EXPECT_EQ(errors, c.errorLine);
}

// The empty selection is 60 rows high but starts and ends in column 100, so it spans no samples.
// The one after the take's end begins at 2 * 102400 + 10 * 128 = 206080, beyond 200 chunks. Only
// the last row gets as far as the output, and so it alone expects a start and an error line.
INSTANTIATE_TEST_SUITE_P(
    Playing, Refusal,
    ::testing::Values(
        RefusalCase{"WhileRecording",
                    [](Playing& t) {
                        t.Record(600);
                        t.harness.Command('rec+');
                    },
                    0, ""},
        RefusalCase{"WithoutATake", [](Playing&) {}, 0, ""},
        RefusalCase{"EmptySelection", [](Playing& t) {
                        t.Record(600);
                        t.Select(Point{40, 100}, Point{100, 100});
                    },
                    0, ""},
        RefusalCase{"SelectionAfterTheTakesEnd", [](Playing& t) {
                        t.Record(200);
                        t.Select(Point{300, 10}, Point{310, 400});
                    },
                    0, ""},
        RefusalCase{"WithoutAnOutputDevice", [](Playing& t) {
                        t.Record(600);
                        t.harness.Output().refuseStart = true;
                    },
                    1, "TarvolinLive: cannot play: scripted failure\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playing, AnOutputThatBreaksDownEndsThePlayingWithABeepAndAReason) {
    Record(600);
    harness.Key(' ');
    ProcessAndFollow(1000);
    // The player learns of this when its timer next runs, so the error output is captured around
    // that step.
    Output().brokeDown = true;
    ::testing::internal::CaptureStderr();
    harness.Clock().Run(0.04);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "TarvolinLive: the sound output stopped: scripted failure\n");
    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_FALSE(Player().GetIsPlaying());
    EXPECT_FALSE(Cursor().IsShown());
}

// The cursor stands on the column whose transform the processed sound has
// reached, and moves within a twenty-fifth of a second.
TEST_F(Playing, TheCursorFollowsTheProcessedSound) {
    Record(600);
    // From the buffer's start, column 0 of the first panel is the first sample played.
    harness.Key('1', controlKey);
    harness.Key(' ');
    harness.Clock().Run(0.0);
    struct Stop {
        int64_t processed;
        Rect line;
    };
    // The column is the processed count divided by the hop, rounded down: 127 samples are still in
    // column 0 and 128 reach column 1. After 800 columns the line goes on in the next panel, 128
    // rows down. The last row is 358656 / 128 = 2802, which is three panels of 800 and column 402.
    for (const Stop& s : {Stop{0, MakeRect(0, 0, 128, 1)}, Stop{kDefaultHop - 1, MakeRect(0, 0, 128, 1)},
                          Stop{kDefaultHop, MakeRect(0, 1, 128, 2)}, Stop{799 * kDefaultHop + 5, MakeRect(0, 799, 128, 800)},
                          Stop{kPanelRange, MakeRect(128, 0, 256, 1)},
                          Stop{3 * kPanelRange + 402 * kDefaultHop, MakeRect(384, 402, 512, 403)}}) {
        ProcessAndFollow(s.processed);
        EXPECT_EQ(Cursor().GetLineRect(), s.line) << "after " << s.processed << " samples";
    }
}

TEST_F(Playing, TheSoundSettingsOfferTheOutput) {
    SetSoundSettingsDialogScript([](SoundInputDevice&, SoundOutputDevice& output) { output.SelectOutput("speakers"); });
    harness.Command('sett');
    // The script is set through a free function, not on the harness, so it is cleared here to keep
    // it from later tests.
    SetSoundSettingsDialogScript({});
    EXPECT_EQ(Player().GetOutputDevice()->SelectedOutput(), "speakers");
}

}  // namespace
