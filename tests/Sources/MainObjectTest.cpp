/*
 * Drives the application through a test harness and checks how recording, the sound input and one
 * idle timer start, run and end together. Commands and keys go in through the harness, scripted
 * sound is queued on its input, and a clock moved by the test makes the timer fire; a timer pass
 * then carries the queued sound into the RAM buffer. A test therefore queues sound or sets a fault
 * first and lets time pass afterwards. The last tests cover close requests to four windows and the
 * size of the main window's content.
 */
#include "AppHarness.h"
#include "DataWindow.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "Signals.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>

namespace {

// The remainder keeps values within int16_t for long ramps: sample 19999 is 19999 and sample 20000
// is 0 again. The count must not be negative, as it is cast to an unsigned size.
std::vector<int16_t> Ramp(int count) {
    std::vector<int16_t> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) samples[std::size_t(i)] = int16_t(i % 20000);
    return samples;
}

class IdleCycle : public ::testing::Test {
protected:
    AppHarness harness;
    SoundSourceInterface& Input() { return *harness.App().GetSoundSourceInterface(); }
    RamSoundBuffer& Buffer() { return *harness.App().GetRamSoundBuffer(); }
};

TEST_F(IdleCycle, StartsIdleWithTheWindowsShownAndNoTimer) {
    EXPECT_EQ(MainObject::GetIdleEventTimer(), nullptr);
    EXPECT_FALSE(Input().GetIsRecording());
    EXPECT_TRUE(IsWindowVisible(harness.App().GetMainWindow()->GetMainWindow()));
    // Opening the input is separate from starting it: one open is counted while nothing records.
    EXPECT_EQ(harness.Sound().opens, 1);
}

TEST_F(IdleCycle, RecordStartsTheInputAndOneTimerThatStoresArrivingSound) {
    harness.Sound().QueueSamples(Ramp(882 * 3));
    harness.Command('rec+');
    EXPECT_TRUE(Input().GetIsRecording());
    EventLoopTimerRef timer = MainObject::GetIdleEventTimer();
    ASSERT_NE(timer, nullptr);
    // A second command during recording must change nothing; a second timer would double the idle
    // passes.
    harness.Command('rec+');
    EXPECT_EQ(MainObject::GetIdleEventTimer(), timer);
    EXPECT_EQ(harness.Sound().starts, 1);
    EXPECT_EQ(InstalledTimerCount(), 1);
    harness.RecordQueuedSound();
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), 882 * 3);
    EXPECT_FALSE(Buffer().HasNewUnprocessedData());
}

TEST_F(IdleCycle, FailedStartBeepsButStillInstallsTheTimer) {
    harness.Sound().refuseStart = true;
    harness.Command('rec+');
    EXPECT_FALSE(Input().GetIsRecording());
    EXPECT_NE(MainObject::GetIdleEventTimer(), nullptr);
    EXPECT_EQ(harness.Beeps(), 1);
    // Leaves room for about 20 passes of 2.5 ms, none of which may store a sample from an input
    // that did not start.
    harness.Clock().Run(0.05);
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), 0);
}

TEST_F(IdleCycle, StopCommandStopsAndRemovesTheTimer) {
    harness.Command('rec+');
    harness.Command('rec-');
    EXPECT_FALSE(Input().GetIsRecording());
    EXPECT_EQ(MainObject::GetIdleEventTimer(), nullptr);
    EXPECT_EQ(InstalledTimerCount(), 0);
    harness.Command('rec-');  // not recording: only the timer would go
    EXPECT_EQ(harness.Sound().stops, 1);
}

// The take goes on after a stop the input refused, so its idle passes must
// too: without them the sound would pile up in the input unseen.
TEST_F(IdleCycle, RefusedStopKeepsTheTakeAndItsTimer) {
    harness.Sound().refuseStop = true;
    harness.Command('rec+');
    harness.Command('rec-');
    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_TRUE(Input().GetIsRecording());
    EXPECT_NE(MainObject::GetIdleEventTimer(), nullptr);
    harness.Sound().QueueSamples(Ramp(882 * 2));
    harness.Clock().Run(0.01);
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), 882 * 2);
}

// The input hands over its last chunks and breaks down in the same pass: the
// take keeps them, and the window shows what a whole redraw of the end of the
// take shows, though the live picture had paged elsewhere.
TEST_F(IdleCycle, BreakdownWithTheLastChunksShowsTheWholeRedraw) {
    MainWindow& main = *harness.App().GetMainWindow();
    // The size comes first because the range follows from it: 100 columns of one panel at a hop of
    // 128 give 12800 samples, so the take has 19200 + 100 = 19300 and ends between columns 150 and
    // 151.
    SizeWindow(main.GetMainWindow(), 100, 128, true);
    // The end of the take then lies between two live columns.
    const int samples = int(main.CalculateWindowRangeInBufferShorts() * 3 / 2) + 100;
    harness.Command('rec+');
    harness.Sound().QueueSamples(SweepWithNoise(samples));
    // The queue and the fault must both be in place before the clock moves, so that one pass meets
    // them together.
    harness.Sound().failed = true;
    harness.Clock().Run(0.01);
    ASSERT_FALSE(Input().GetIsRecording());
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), samples);
    const QImage shown = WindowPixels(main.GetMainWindow());
    main.RedrawWholeWindow();
    EXPECT_EQ(shown, WindowPixels(main.GetMainWindow()));
}

// The space key ends the take but, unlike 'rec-', leaves the timer in place, so the next take must
// reuse it and not install another.
TEST_F(IdleCycle, SpaceStopsRecordingButTheTimerKeepsRunning) {
    harness.Command('rec+');
    harness.Key(' ');
    EXPECT_FALSE(Input().GetIsRecording());
    EventLoopTimerRef timer = MainObject::GetIdleEventTimer();
    ASSERT_NE(timer, nullptr);
    harness.Clock().Run(0.02);
    EXPECT_EQ(MainObject::GetIdleEventTimer(), timer);
    harness.Command('rec+');  // records again on the same timer
    EXPECT_TRUE(Input().GetIsRecording());
    EXPECT_EQ(MainObject::GetIdleEventTimer(), timer);
    harness.Command('rec-');
    EXPECT_EQ(MainObject::GetIdleEventTimer(), nullptr);
}

TEST_F(IdleCycle, IdlePassesFollowEachOtherAtTheIdleRate) {
    harness.Command('rec+');
    // Each chunk is 1764 bytes, or 882 samples of two bytes. A single pass must take all four, not
    // one chunk per pass.
    for (int i = 0; i < 4; ++i) harness.Sound().QueueBytes(std::vector<char>(1764, 0));
    FireDueTimers();  // the first pass is due at once
    EXPECT_EQ(harness.Sound().deliveredLengths.size(), 4u);
    harness.Sound().QueueBytes(std::vector<char>(1764, 0));
    // Nothing may be delivered 2.4 ms after the first pass; the next 0.2 ms bring the total to 2.6
    // ms, past the 2.5 ms period.
    harness.Clock().Advance(0.0024);
    FireDueTimers();
    EXPECT_EQ(harness.Sound().deliveredLengths.size(), 4u) << "a pass came before 2.5 ms had passed";
    harness.Clock().Advance(0.0002);
    FireDueTimers();
    EXPECT_EQ(harness.Sound().deliveredLengths.size(), 5u);
}

TEST_F(IdleCycle, AFullBufferStopsRecordingAndANewRecordingStartsAtTheBeginning) {
    harness.Command('rec+');
    // Fill the buffer to one chunk below capacity without going through the input.
    const int capacityBytes = RamSoundBuffer::sBufferNumBytes;
    // Leaves 1000 bytes free, less than the 1764 of the next chunk. That chunk is turned away
    // whole: the count stays at the filler's bytes divided by two, and the take ends together with
    // its timer.
    std::vector<char> block(std::size_t(capacityBytes - 1000), 0);
    Buffer().StoreBytes(block.data(), int(block.size()));
    // Marks the filler as handled, so the next pass does not take it for newly arrived sound.
    Buffer().SetNewDataFalse();
    harness.Sound().QueueBytes(std::vector<char>(1764, 1));
    harness.RecordQueuedSound();
    EXPECT_FALSE(Input().GetIsRecording());
    EXPECT_EQ(MainObject::GetIdleEventTimer(), nullptr);
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), (capacityBytes - 1000) / 2);
    harness.Command('rec+');
    EXPECT_TRUE(Input().GetIsRecording());
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), 0);
    EXPECT_NE(MainObject::GetIdleEventTimer(), nullptr);
}

TEST_F(IdleCycle, QuitWhileRecordingEndsTheLoopAndTheTimer) {
    harness.Command('rec+');
    harness.Command('quit');
    EXPECT_TRUE(ApplicationQuitRequested());
    // The quit is already requested, so the loop must return by itself; if it missed the request,
    // the test would hang here.
    harness.App().Run();
    EXPECT_EQ(MainObject::GetIdleEventTimer(), nullptr);
    EXPECT_EQ(InstalledTimerCount(), 0);
}

TEST_F(IdleCycle, TheQuitEventEndsTheLoopLikeTheQuitCommand) {
    SendQuitAppleEvent();
    EXPECT_TRUE(ApplicationQuitRequested());
}

TEST(IdleCycleEnd, DestroyingTheApplicationWhileRecordingStopsTheInput) {
    // Held by pointer so that the test can destroy the application in the middle of a take.
    auto harness = std::make_unique<AppHarness>();
    harness->Command('rec+');
    // This second owner keeps the script alive after the harness is gone, so its state can still
    // be read.
    std::shared_ptr<SoundInputScript> sound = harness->SoundScript();
    EXPECT_TRUE(sound->started);
    harness.reset();
    EXPECT_FALSE(sound->started);
    EXPECT_EQ(InstalledTimerCount(), 0);
}

}  // namespace

namespace {

// A close request from the window manager, as the title bar's close button sends it.
struct CloseCase {
    const char* name;
    const char* window;
    bool quits;
    bool closeButton;  // whether the window manager is asked to show one
};

class CloseRequest : public IdleCycle, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequest, QuitsFromTheMainWindowAndLeavesTheOthersOpen) {
    QWidget* frame = GetWindowFrameWidget(FindWindowNamed(GetParam().window));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isVisible());
    // The frame must stay visible in each case: the main window turns the request into a quit
    // request, and the other windows stay open without one.
    frame->close();
    EXPECT_EQ(ApplicationQuitRequested(), GetParam().quits);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowFlags().testFlag(Qt::WindowCloseButtonHint), GetParam().closeButton);
}

INSTANTIATE_TEST_SUITE_P(MainObject, CloseRequest,
                         ::testing::Values(CloseCase{"MainWindow", "MainWindow", true, true},
                                           CloseCase{"Navigation", "WindBuffPos", false, false},
                                           CloseCase{"Data", "DataWindow", false, false},
                                           CloseCase{"LevelMeter", "LevelsWindow", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindowLayout, KeepsTheContentSizeOfTheInterfaceFileWithTheMenuBarInPlace) {
    AppHarness harness;
    // Two rounds of event handling let the menu bar take its place, including events that the
    // first round posts.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    Rect bounds;
    GetPortBounds(GetWindowPort(harness.App().GetMainWindow()->GetMainWindow()), &bounds);
    EXPECT_EQ(bounds.right, 900);
    EXPECT_EQ(bounds.bottom, 512);
}

}  // namespace
