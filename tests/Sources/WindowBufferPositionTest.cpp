#include "WindowBufferPosition.h"

#include "AppHarness.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"
#include "Signals.h"
#include "SoundSourceInterface.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>
#include <string>

namespace {

constexpr SInt32 kMinute = 2646000;
constexpr SInt32 kSecond = 44100;

// The navigation window of the whole application, its main window sized to
// 500 x 384 at the default settings: 3 panels, a window range of 192000
// samples and a panel step of 64000.
class Navigation : public ::testing::Test {
public:
    static constexpr SInt32 kRange = 192000;

protected:
    void SetUp() override {
        SizeWindow(Main().GetMainWindow(), 500, 384, true);
        ASSERT_EQ(Main().CalculateWindowRangeInBufferShorts(), kRange);
    }

    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    WindowBufferPosition& Position() { return *harness.App().GetWindowBufferPosition(); }
    RamSoundBuffer& Buffer() { return *harness.App().GetRamSoundBuffer(); }
    WindowRef Nav() { return Position().GetWindow(); }
    SInt32 Where() { return Position().GetWindowPositionInBuffer(); }
    QImage MainPixels() { return WindowPixels(Main().GetMainWindow()); }
    QImage NavPixels() { return WindowPixels(Nav()); }

    // Stores count samples straight into the buffer, as if recorded.
    void Store(int count) {
        const std::vector<int16_t> samples = SweepWithNoise(count);
        Buffer().StoreBytes(reinterpret_cast<const char*>(samples.data()), count * 2);
        Buffer().SetNewDataFalse();
    }

    QPushButton* Button(SInt32 id) {
        for (QPushButton* button : GetWindowContentWidget(Nav())->findChildren<QPushButton*>()) {
            if (button->property("controlID").toInt() == id) return button;
        }
        return nullptr;
    }
    // A press and a release in the middle of the real button.
    void Click(SInt32 id) {
        QPushButton* button = Button(id);
        ASSERT_NE(button, nullptr);
        const QPointF middle = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(middle);
        QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QApplication::sendEvent(button, &release);
    }

    ControlRef Control(OSType signature, SInt32 id) {
        const ControlID controlID{signature, id};
        ControlRef control = nullptr;
        EXPECT_EQ(GetControlByID(Nav(), &controlID, &control), noErr);
        return control;
    }
    void Type(OSType signature, SInt32 id, const std::string& text) {
        SetControlData(Control(signature, id), kControlEditTextPart, kControlEditTextTextTag, long(text.size()),
                       text.data());
    }
    std::string FieldText(OSType signature, SInt32 id) {
        char text[32] = {};
        long size = 0;
        GetControlData(Control(signature, id), kControlEditTextPart, kControlEditTextTextTag, sizeof text - 1, text,
                       &size);
        return std::string(text, std::size_t(size));
    }

    bool NoButtonHighlighted() {
        for (auto [signature, id] : {std::pair{'pgbk', 1}, {'pgfd', 2}, {'pnbk', 3}, {'pnfd', 4}}) {
            const bool highlighted = GetControlHilite(Control(OSType(signature), id)) != kControlNoPart;
            if (highlighted || Button(id)->isDown()) return false;
        }
        return Position().GetUnhiliteButtonTimer() == nullptr;
    }

    AppHarness harness;
};

struct TypedTimeCase {
    const char* name;
    int recorded;
    const char* minutes;
    const char* seconds;
    SInt32 expected;
};

class TypedTime : public Navigation, public ::testing::WithParamInterface<TypedTimeCase> {};

// The view starts 10 seconds in wherever the recording allows it.
TEST_P(TypedTime, GoesToTheTypedTimeWithinTheRecordingAndLeavesTheFieldsAsTyped) {
    const TypedTimeCase& c = GetParam();
    Store(c.recorded);
    Position().SetWindowStartToBufferPos(10 * kSecond);
    Type('min ', 5, c.minutes);
    Type('sec ', 6, c.seconds);
    Click(7);
    EXPECT_EQ(Where(), c.expected);
    EXPECT_EQ(FieldText('min ', 5), c.minutes);
    EXPECT_EQ(FieldText('sec ', 6), c.seconds);
}

constexpr int kFourMinutes = 4 * kMinute;

INSTANTIATE_TEST_SUITE_P(
    Navigation, TypedTime,
    ::testing::Values(TypedTimeCase{"TwoMinutesSeventyFiveSeconds", kFourMinutes, "2", "75", 8599500},
                      TypedTimeCase{"MinusOneMinute", kFourMinutes, "-1", "0", 0},
                      TypedTimeCase{"ThousandMinutesGoesToTheLastPossiblePosition", kFourMinutes, "1000", "0",
                                    kFourMinutes - 192000},
                      TypedTimeCase{"LettersCountAsZero", kFourMinutes, "abc", "abc", 0},
                      TypedTimeCase{"ANumberFollowedByOtherTextCountsAsTheNumber", kFourMinutes, "1:30", "", kMinute},
                      TypedTimeCase{"EmptyRecording", 0, "2", "0", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
    const char* name;
    int recorded;
    SInt32 start;
    SInt32 buttonID;
    SInt32 expected;
};

class ButtonStep : public Navigation, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ButtonStep, MovesWithoutHighlightAndRedrawsTheMainWindow) {
    const StepCase& c = GetParam();
    Store(c.recorded);
    Position().SetWindowStartToBufferPos(c.expected);
    const QImage expectedPicture = MainPixels();
    Position().SetWindowStartToBufferPos(c.start);
    ASSERT_EQ(Where(), c.start);
    Click(c.buttonID);
    EXPECT_EQ(Where(), c.expected);
    EXPECT_EQ(MainPixels(), expectedPicture);
    EXPECT_TRUE(NoButtonHighlighted());
    EXPECT_EQ(harness.Beeps(), 0);
}

// One million samples recorded leave 808000 as the last possible position,
// two million 1808000.
INSTANTIATE_TEST_SUITE_P(
    Navigation, ButtonStep,
    ::testing::Values(StepCase{"PageBack", 2000000, 1000000, 1, 1000000 - 192000},
                      StepCase{"PageForward", 2000000, 1000000, 2, 1000000 + 192000},
                      StepCase{"PanelBack", 2000000, 1000000, 3, 1000000 - 64000},
                      StepCase{"PanelForward", 2000000, 1000000, 4, 1000000 + 64000},
                      StepCase{"PageBackAtZeroStaysAtZero", 2000000, 0, 1, 0},
                      StepCase{"PanelBackStopsAtZero", 2000000, 30000, 3, 0},
                      StepCase{"PageForwardWithLessThanOneWindowRecorded", 100000, 0, 2, 0},
                      StepCase{"PanelForwardWithLessThanOneWindowRecorded", 100000, 0, 4, 0},
                      StepCase{"PageForwardLandsExactlyOnTheLastPossiblePosition", 1000000, 700000, 2, 808000},
                      StepCase{"PanelForwardLandsExactlyOnTheLastPossiblePosition", 1000000, 780000, 4, 808000},
                      StepCase{"PageForwardFromBeyondTheLastGoesBackToIt", 1000000, 900000, 2, 808000},
                      StepCase{"PanelBackFromBeyondTheLastSubtractsAsUsual", 1000000, 900000, 3, 836000}),
    [](const auto& info) { return std::string(info.param.name); });

// The interface file keeps the main window at least 64 high; a platform
// without that limit allows a window without a whole panel.
TEST_F(Navigation, APanelStepWithoutAWholePanelStaysPut) {
    Store(1000000);
    GetWindowContentWidget(Main().GetMainWindow())->setMinimumSize(0, 0);
    SizeWindow(Main().GetMainWindow(), 500, 100, true);
    ASSERT_EQ(Main().GetNumberOfPanels(), 0);
    Position().SetWindowStartToBufferPos(500000);
    Click(4);
    EXPECT_EQ(Where(), 500000);
    Click(3);
    EXPECT_EQ(Where(), 500000);
}

class Readouts : public Navigation {
protected:
    static constexpr int kRecorded = 26684027;

    void SetUp() override {
        Navigation::SetUp();
        const std::vector<int16_t> silence(kRecorded);
        Buffer().StoreBytes(reinterpret_cast<const char*>(silence.data()), kRecorded * 2);
        Buffer().SetNewDataFalse();
    }
    // The band of the readouts, text and baseline with a little room around it.
    static QImage Band(const QImage& window) { return window.copy(0, 100, 360, 20); }
    // The two readouts alone, 10 point, at their places on a white port of
    // the window's size, away from the window and whatever it holds: every
    // other pixel of the band must be white. Each number of a time is its own
    // piece, and so is its leading zero: the pen moves by whole pixels after
    // each piece, as it does for the readouts.
    QImage Expected(std::initializer_list<const char*> total, std::initializer_list<const char*> start) {
        const Rect bounds = GetWindowPort(Nav())->Bounds();
        GrafPort reference(bounds.right, bounds.bottom);
        GrafPtr saved;
        GetPort(&saved);
        SetPort(&reference);
        ForeColor(blackColor);
        TextSize(10);
        MoveTo(10, 115);
        DrawString(PString("Total time recorded: "));
        for (const char* piece : total) DrawString(PString(piece));
        MoveTo(180, 115);
        DrawString(PString("Start of window: "));
        for (const char* piece : start) DrawString(PString(piece));
        SetPort(saved);
        return Band(PortToImage(reference, reference.Bounds()));
    }
};

// 26684027 samples are 10:05.07; 2690100 are 01:01.00.
TEST_F(Readouts, ShowMinutesSecondsAndHundredthsWithLeadingZeros) {
    Position().SetWindowStartToBufferPos(2690100);
    const QImage drawn = Band(NavPixels());
    EXPECT_EQ(drawn, Expected({"10", ":", "0", "5", ".", "0", "7"}, {"0", "1", ":", "0", "1", ".", "0", "0"}));
    EXPECT_NE(drawn, Expected({"10", ":", "0", "5", ".", "0", "8"}, {"0", "1", ":", "0", "1", ".", "0", "0"}))
        << "a hundredth more shows";
}

TEST_F(Readouts, UpdateTimeIndexTextWritesWholeMinutesAndSeconds) {
    Position().SetWindowStartToBufferPos(2690100);
    Position().UpdateTimeIndexText();
    EXPECT_EQ(FieldText('min ', 5), "1");
    EXPECT_EQ(FieldText('sec ', 6), "1");
}

// Recording on its third page: the window could move both ways.
class NavigationWhileRecording : public Navigation {
protected:
    void SetUp() override {
        Navigation::SetUp();
        harness.Command('rec+');
        Record(5 * kRange / 2);
        ASSERT_TRUE(harness.App().GetSoundSourceInterface()->GetIsRecording());
        ASSERT_EQ(Where(), 2 * kRange);
    }
    void Record(int samples) {
        harness.Sound().QueueSamples(SweepWithNoise(samples));
        harness.RecordQueuedSound();
    }
};

// A click on one of the window's controls, or at a point of the window when
// the control ID is 0, and where the window then starts.
struct BrowseCase {
    const char* name;
    SInt32 controlID;
    Point where;
    SInt32 shown;
    bool live;
};

class BrowsingWhileRecording : public NavigationWhileRecording,
                               public ::testing::WithParamInterface<BrowseCase> {};

// A forward step from the live page stays on it; every other move shows its
// place and stays there while the live page goes on unseen. Nothing beeps.
TEST_P(BrowsingWhileRecording, MovesWithoutABeepWhileLivePagingGoesOn) {
    const BrowseCase& c = GetParam();
    Type('min ', 5, "0");
    Type('sec ', 6, "1");
    c.controlID != 0 ? Click(c.controlID) : harness.Click(Nav(), c.where);
    EXPECT_EQ(harness.Beeps(), 0);
    EXPECT_EQ(Where(), c.shown);
    EXPECT_EQ(Main().GetShowsLivePage(), c.live);
    const QImage shown = MainPixels();
    Record(kRange);
    EXPECT_EQ(Main().GetLivePagePosition(), 3 * kRange) << "the live page still pages by itself";
    EXPECT_EQ(Where(), c.live ? 3 * kRange : c.shown);
    if (!c.live) {
        EXPECT_TRUE(MainPixels() == shown) << "the page looked at stays as it is";
    }
    EXPECT_EQ(harness.Beeps(), 0);
}

// The bar spans h 10 to 889 and v 135 to 149 of the navigation window; its
// click at h 100 lies beyond the recording and goes to the last possible position.
constexpr SInt32 kRange = Navigation::kRange;

INSTANTIATE_TEST_SUITE_P(
    Navigation, BrowsingWhileRecording,
    ::testing::Values(BrowseCase{"PageBackButton", 1, {}, kRange, false},
                      BrowseCase{"PageForwardButtonStaysLive", 2, {}, 2 * kRange, true},
                      BrowseCase{"PanelBackButton", 3, {}, 2 * kRange - kRange / 3, false},
                      BrowseCase{"PanelForwardButtonStaysLive", 4, {}, 2 * kRange, true},
                      BrowseCase{"GoToTimeButton", 7, {}, kSecond, false},
                      BrowseCase{"LiveButtonStaysLive", 8, {}, 2 * kRange, true},
                      BrowseCase{"ProgressBarClick", 0, Point{142, 100}, 5 * kRange / 2 - kRange, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
