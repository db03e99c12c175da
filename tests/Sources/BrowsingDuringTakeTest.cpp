// Browsing a take while it is recorded: the user's moves take the main window
// off the live page, the live placement goes on unseen, and the live page comes
// back whole. Settings changed during the take redraw the page shown at once.
#include "AppHarness.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "Signals.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kEndKey = 4;

// One thing the user does during the take, or sound that arrives.
struct Step {
    enum Kind { kRecord, kKey, kCommand, kLiveButton, kStepButton, kTypedSeconds, kBarClick, kOptionClick };
    Kind kind;
    int value = 0;  // samples, key, command, button ID, seconds, or the bar's h
    Point where{};  // of an option click
};

Step Record(int samples) { return {Step::kRecord, samples}; }
Step Key(char key) { return {Step::kKey, key}; }
Step Command(UInt32 command) { return {Step::kCommand, int(command)}; }
Step LiveButton() { return {Step::kLiveButton}; }
Step StepButton(SInt32 id) { return {Step::kStepButton, id}; }
Step TypedSeconds(int seconds) { return {Step::kTypedSeconds, seconds}; }
Step BarClick(int h) { return {Step::kBarClick, h}; }
Step OptionClick(Point where) { return {Step::kOptionClick, 0, where}; }

// A take in a main window of 300 x 512, which every panel size divides, so
// that every row belongs to a panel. At the defaults: 4 panels, 1200 places,
// a window range of 153600 samples.
class TakeFixture : public ::testing::Test {
public:
    static constexpr int kRange = 153600;

protected:
    void SetUp() override {
        SizeWindow(Main().GetMainWindow(), 300, 512, true);
        ASSERT_EQ(Main().CalculateWindowRangeInBufferShorts(), kRange);
        harness.Command('rec+');
        ASSERT_TRUE(Input().GetIsRecording());
    }

    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    WindowBufferPosition& Position() { return *harness.App().GetWindowBufferPosition(); }
    RamSoundBuffer& Buffer() { return *harness.App().GetRamSoundBuffer(); }
    SoundSourceInterface& Input() { return *harness.App().GetSoundSourceInterface(); }
    WindowRef Nav() { return Position().GetWindow(); }
    SInt32 Where() { return Position().GetWindowPositionInBuffer(); }
    QImage MainPixels() { return WindowPixels(Main().GetMainWindow()); }

    // The next samples of one long signal, in chunks of 1/50 s.
    void RecordMore(int samples) {
        const std::vector<int16_t> more(take.begin() + recorded, take.begin() + recorded + samples);
        recorded += samples;
        harness.RecordInChunks(more, 882);
    }

    void Do(const Step& step) {
        switch (step.kind) {
            case Step::kRecord: RecordMore(step.value); break;
            case Step::kKey: harness.Key(char(step.value)); break;
            case Step::kCommand: harness.Command(UInt32(step.value)); break;
            case Step::kLiveButton: harness.HitControl(Nav(), 'live', 8); break;
            case Step::kStepButton: HitStepButton(step.value); break;
            case Step::kTypedSeconds: TypeTime(step.value); break;
            case Step::kBarClick: harness.Click(Nav(), Point{142, SInt16(step.value)}); break;
            case Step::kOptionClick: harness.Click(Main().GetMainWindow(), step.where, Qt::AltModifier); break;
        }
    }

    void HitStepButton(SInt32 id) {
        static const OSType kSignatures[] = {0, 'pgbk', 'pgfd', 'pnbk', 'pnfd'};
        harness.HitControl(Nav(), kSignatures[id], id);
    }

    void TypeTime(int seconds) {
        for (auto [signature, text] : {std::pair{OSType('min '), std::string("0")},
                                       std::pair{OSType('sec '), std::to_string(seconds)}}) {
            const ControlID id{signature, signature == 'min ' ? 5 : 6};
            ControlRef field;
            ASSERT_EQ(GetControlByID(Nav(), &id, &field), noErr);
            SetControlData(field, kControlEditTextPart, kControlEditTextTextTag, long(text.size()), text.data());
        }
        harness.HitControl(Nav(), 'goto', 7);
    }

    // What the main window shows against a whole redraw from the same position.
    void ExpectAWholeRedrawShowsTheSame(const char* when) {
        const QImage shown = MainPixels();
        Main().RedrawWholeWindow();
        EXPECT_TRUE(shown == MainPixels()) << "the live page differs from a whole redraw " << when;
    }

    AppHarness harness;
    const std::vector<int16_t> take = SweepWithNoise(12 * kRange);
    int recorded = 0;
};

struct ScenarioCase {
    const char* name;
    std::vector<Step> steps;
};

class Scenario : public TakeFixture, public ::testing::WithParamInterface<ScenarioCase> {};

// Whatever was done, the page shown at the end is the live one, it equals a
// whole redraw of its position, and it goes on doing so as more sound comes
// in over a page boundary. Nothing beeped, and the take is every sample sent.
TEST_P(Scenario, EndsOnALivePageThatEqualsAWholeRedrawAndKeepsEverySample) {
    for (const Step& step : GetParam().steps) Do(step);
    ASSERT_TRUE(Input().GetIsRecording());
    EXPECT_TRUE(Main().GetShowsLivePage());
    EXPECT_EQ(Where(), Main().GetLivePagePosition());
    EXPECT_EQ(Position().ShownPageText(), "Live");
    ExpectAWholeRedrawShowsTheSame("at the end of the steps");
    const SInt32 page = Where();
    RecordMore(int(Main().CalculateWindowRangeInBufferShorts()) + 882 * 7);
    EXPECT_GT(Where(), page) << "the live page moved on";
    ExpectAWholeRedrawShowsTheSame("a page later");
    EXPECT_EQ(harness.Beeps(), 0);
    harness.Command('rec-');
    ASSERT_EQ(Buffer().GetBufferNumRecordedShorts(), recorded);
    EXPECT_TRUE(std::equal(take.begin(), take.begin() + recorded, Buffer().GetStart()));
}

constexpr int kHalf = TakeFixture::kRange / 2;

INSTANTIATE_TEST_SUITE_P(
    BrowsingDuringTake, Scenario,
    ::testing::Values(
        ScenarioCase{"PageBackKeyThenEndKey", {Record(5 * kHalf), Key('{'), Record(2 * kHalf), Key(kEndKey),
                                               Record(4410)}},
        ScenarioCase{"PanelBackKeysThenForwardKeysPastTheLastPage",
                     {Record(5 * kHalf), Key('['), Key('['), Record(kHalf), Key(']'), Key(']'), Key(']'),
                      Key(']'), Record(4410)}},
        ScenarioCase{"StepButtonsBothWaysThenPageForwardButton",
                     {Record(5 * kHalf), StepButton(1), StepButton(3), StepButton(4), Record(kHalf),
                      StepButton(2), StepButton(2), Record(882)}},
        ScenarioCase{"TypedTimeThenLiveButton", {Record(3 * kHalf), TypedSeconds(1), Record(3 * kHalf),
                                                 LiveButton(), Record(4410)}},
        ScenarioCase{"BarClickThenPageForwardKeys",
                     {Record(7 * kHalf), BarClick(11), Record(kHalf), Key('}'), Key('}'), Key('}'), Key('}'),
                      Key('}')}},
        ScenarioCase{"OptionClickOnTheLivePageThenEnd",
                     {Record(3 * kHalf), OptionClick(Point{200, 100}), Record(2 * kHalf), Key(kEndKey)}},
        ScenarioCase{"LargerTransformOnTheLivePage", {Record(5 * kHalf), Command('tra+'), Record(kHalf)}},
        ScenarioCase{"SmallerTransformsOnTheLivePage",
                     {Record(5 * kHalf), Command('tra-'), Record(8820), Command('tra-'), Record(882)}},
        ScenarioCase{"BandwidthBothWaysOnTheLivePage",
                     {Record(3 * kHalf), Command('bdw+'), Record(4410), Command('bdw-'), Command('bdw-'),
                      Record(4410)}},
        ScenarioCase{"PanelSizeBothWaysOnTheLivePage",
                     {Record(3 * kHalf), Command('pan+'), Record(4410), Command('pan-'), Command('pan-'),
                      Command('pan-'), Record(4410)}},
        ScenarioCase{"GainColourAndWaveformOnTheLivePage",
                     {Record(kHalf), Command('gan+'), Record(882), Command('colr'), Record(882), Command('swdp'),
                      Record(4410)}},
        ScenarioCase{"RestoreAfterChangesOnTheLivePage",
                     {Record(3 * kHalf), Command('tra-'), Command('bdw-'), Command('pan+'), Record(4410),
                      Command('rest'), Record(882)}},
        ScenarioCase{"SettingsWhileBrowsingThenEnd",
                     {Record(5 * kHalf), Key('{'), Command('tra-'), Command('pan-'), Record(3 * kHalf),
                      Command('bdw+'), Key(kEndKey), Record(882)}},
        ScenarioCase{"EverythingMixed",
                     {Record(3 * kHalf), Key('['), Command('tra+'), Record(kHalf), BarClick(10), Command('colr'),
                      Key(kEndKey), Command('pan-'), Record(4410), OptionClick(Point{40, 30}), Command('bdw-'),
                      Key('}'), Key('}'), Key('}'), Record(kHalf), Command('tra-'), Command('tra-'), LiveButton(),
                      Command('swdp'), Record(882)}}),
    [](const auto& info) { return std::string(info.param.name); });

class Browsing : public TakeFixture {};

// A page looked at during a take stays as drawn while the live placement
// pages on unseen; the live page then comes back with every column since.
TEST_F(Browsing, LeavesTheShownPageAloneWhileTheLivePlacementPagesOn) {
    RecordMore(5 * kHalf);
    ASSERT_EQ(Where(), 2 * kRange);
    harness.Key('{');
    ASSERT_EQ(Where(), kRange);
    const QImage browsed = MainPixels();
    RecordMore(2 * kHalf);
    EXPECT_EQ(Where(), kRange);
    EXPECT_TRUE(MainPixels() == browsed);
    EXPECT_EQ(Main().GetLivePagePosition(), 3 * kRange) << "the live page went on to the next page";
    harness.Key(kEndKey);
    EXPECT_EQ(Where(), 3 * kRange);
    ExpectAWholeRedrawShowsTheSame("on returning");
    RecordMore(882);
    // Transforms of 256 samples, whole with the 128 the filter reads past them.
    EXPECT_EQ(Main().GetTransformWindowIndex(), (recorded - 3 * kRange - 384) / 128 + 1);
    ExpectAWholeRedrawShowsTheSame("after the next chunk");
}

struct TextCase {
    const char* name;
    std::vector<Step> steps;
    bool stop;
    const char* text;
};

class ShownPageText : public TakeFixture, public ::testing::WithParamInterface<TextCase> {};

// The navigation window says plainly which page the main window shows, in
// bold right of the window's start.
TEST_P(ShownPageText, SaysLiveOrTheTimeShownWithRecordingGoingOn) {
    const TextCase& c = GetParam();
    for (const Step& step : c.steps) Do(step);
    if (c.stop) harness.Command('rec-');
    EXPECT_EQ(Position().ShownPageText(), c.text);
    const QImage drawn = WindowPixels(Nav()).copy(380, 100, 510, 20);
    SetPortWindowPort(Nav());
    const Rect band = MakeRect(100, 380, 120, 890);
    EraseRect(&band);
    ForeColor(blackColor);
    TextSize(10);
    TextFace(bold);
    MoveTo(400, 115);
    DrawString(PString(c.text));
    TextFace(normal);
    EXPECT_EQ(drawn, WindowPixels(Nav()).copy(380, 100, 510, 20));
}

// 153600 samples are 00:03.48.
INSTANTIATE_TEST_SUITE_P(
    BrowsingDuringTake, ShownPageText,
    ::testing::Values(TextCase{"LiveAtTheStart", {}, false, "Live"},
                      TextCase{"LiveOnAPageItTurnedTo", {Record(5 * kHalf)}, false, "Live"},
                      TextCase{"PageBack", {Record(5 * kHalf), Key('{')}, false,
                               "Viewing 00:03.48, recording goes on"},
                      TextCase{"BackToLive", {Record(5 * kHalf), Key('{'), LiveButton()}, false, "Live"},
                      TextCase{"NothingOnceTheTakeStopped", {Record(5 * kHalf), Key('{')}, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The End key, typed as a real key into the main window, shows the live page.
TEST_F(Browsing, TheEndKeyFromTheKeyboardReturnsToLive) {
    RecordMore(5 * kHalf);
    harness.Key('[');
    ASSERT_FALSE(Main().GetShowsLivePage());
    QWidget* view = GetWindowContentWidget(Main().GetMainWindow());
    view->window()->activateWindow();
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_TRUE(Main().GetShowsLivePage());
    EXPECT_EQ(Where(), 2 * kRange);
}

// Without a take there is no live page: End and the Live button leave the
// window where it is, without a beep.
TEST(BrowsingAfterTake, EndAndTheLiveButtonDoNothingWithoutATake) {
    AppHarness harness;
    MainWindow& main = *harness.App().GetMainWindow();
    WindowBufferPosition& position = *harness.App().GetWindowBufferPosition();
    harness.Command('rec+');
    harness.RecordInChunks(SweepWithNoise(400000), 882);
    harness.Command('rec-');
    position.SetWindowStartToBufferPos(0);
    const QImage before = WindowPixels(main.GetMainWindow());
    harness.Key(kEndKey);
    harness.HitControl(position.GetWindow(), 'live', 8);
    EXPECT_EQ(position.GetWindowPositionInBuffer(), 0);
    EXPECT_EQ(WindowPixels(main.GetMainWindow()), before);
    EXPECT_EQ(harness.Beeps(), 0);
}

}  // namespace
