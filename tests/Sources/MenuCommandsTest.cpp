/*
 * Drives a running application through its menu commands, given as four-character codes, and
 * checks what they leave behind in the analyzer, the sound buffer, the menus and the windows. The
 * MenuCommands fixture holds the harness and reaches the application's objects through it; the
 * other fixtures build on it with a snapshot of the state, a search for new windows or a scripted
 * dialog. Many tests record some synthetic sound, take a picture of a window, send commands and
 * compare the pixels, so the picture has to be taken before the command under test. Parameterized
 * suites run one test body over a small table of commands.
 */
#include "AppHarness.h"
#include "DataWindow.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SectionAnalyzer.h"
#include "Signals.h"
#include "SoundAnalyzer.h"
#include "SoundSettingsDialog.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {


// The accessors dereference what the application returns without a null check, so a missing object
// crashes the test instead of failing an expectation.
class MenuCommands : public ::testing::Test {
protected:
    SoundSourceInterface& Input() { return *harness.App().GetSoundSourceInterface(); }
    SoundAnalyzer& Analyzer() { return *harness.App().GetSoundAnalyzer(); }
    RamSoundBuffer& Buffer() { return *harness.App().GetRamSoundBuffer(); }
    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    WindowRef MainWindowRef() { return Main().GetMainWindow(); }
    QImage MainPixels() { return WindowPixels(MainWindowRef()); }
    QImage DataPixels() { return WindowPixels(harness.App().GetDataWindow()->GetWindow()); }

    // Queues the samples and then lets the harness run them through the application. The input has
    // to be recording already: callers send 'rec+' first, and the tests then count the same number
    // of samples in the buffer.
    void Record(int samples) {
        harness.Sound().QueueSamples(ToSamples16(Alternating(std::size_t(samples), 8000)));
        harness.RecordQueuedSound();
    }
    // A short recording that the main window shows, then stopped.
    void RecordAndStop() {
        harness.Command('rec+');
        Record(40 * kChunkSamples);
        harness.Command('rec-');
    }

    // GoogleTest constructs a new fixture for each test, so settings, recordings and counters such
    // as starts and beeps do not carry over through this member.
    AppHarness harness;
};

TEST_F(MenuCommands, RecordWhileRecordingNeitherRestartsNorAddsATimer) {
    harness.Command('rec+');
    Record(3 * kChunkSamples);
    // The handle is kept to tell a replaced timer from the original: the same handle together with
    // a count of one shows that the second 'rec+' neither swapped the timer nor added another.
    EventLoopTimerRef timer = MainObject::GetIdleEventTimer();
    const UInt32 started = Input().GetTimeStartedRecording();
    // Time has to pass here, or a restarted recording could store the same start time and go
    // unnoticed.
    harness.Clock().Advance(2.0);
    harness.Command('rec+');
    EXPECT_EQ(harness.Sound().starts, 1);
    EXPECT_EQ(Input().GetTimeStartedRecording(), started);
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), 3 * kChunkSamples);
    EXPECT_EQ(MainObject::GetIdleEventTimer(), timer);
    EXPECT_EQ(InstalledTimerCount(), 1);
}

TEST_F(MenuCommands, StopWhileNotRecordingOnlyRemovesTheTimer) {
    harness.Command('rec+');
    Record(3 * kChunkSamples);
    harness.Key(' ');  // stopped, the idle timer still running
    // Asserted because the test would prove nothing about 'rec-' if the space key had already
    // removed the timer.
    ASSERT_NE(MainObject::GetIdleEventTimer(), nullptr);
    const QImage main = MainPixels();
    const QImage navigation = WindowPixels(harness.App().GetWindowBufferPosition()->GetWindow());
    harness.Command('rec-');
    EXPECT_EQ(MainObject::GetIdleEventTimer(), nullptr);
    EXPECT_EQ(InstalledTimerCount(), 0);
    // The one stop is the space key's; 'rec-' must not stop the input a second time.
    EXPECT_EQ(harness.Sound().stops, 1);
    EXPECT_EQ(harness.Beeps(), 0);
    EXPECT_EQ(MainPixels(), main);
    EXPECT_EQ(WindowPixels(harness.App().GetWindowBufferPosition()->GetWindow()), navigation);
}

// Everything a menu command could visibly change.
struct AppState {
    // The next two vectors run parallel to this one: pixels[i] and visible[i] belong to
    // windows[i].
    std::vector<WindowRef> windows;
    std::vector<QImage> pixels;
    std::vector<bool> visible;
    WindowRef front;
    int transformSize, bandwidth, panelSize;
    double gain;
    // item11 and item12 hold the check marks of the include and exclude items in the section menu,
    // while include holds the analyzer's own flag, so a menu that drifts from the flag shows up.
    bool color, saveRate22, include, item11, item12, scales, recording;
    SInt32 plotType, position;
    int recorded, timers, beeps;
};

class MenuCommandsState : public MenuCommands {
protected:
    AppState State() {
        // The empty braces zero the scalar members, so a member added later but not filled in
        // below compares equal instead of holding garbage.
        AppState s{};
        s.windows = AllWindows();
        for (WindowRef window : s.windows) {
            s.pixels.push_back(WindowPixels(window));
            s.visible.push_back(IsWindowVisible(window));
        }
        s.front = FrontWindow();
        s.transformSize = Analyzer().GetTransformSize();
        s.bandwidth = Analyzer().GetBandwidth();
        s.panelSize = Analyzer().GetPanelSize();
        s.gain = Analyzer().GetSpectrumGain();
        s.color = Analyzer().GetColorSpectrum();
        s.saveRate22 = Buffer().GetSaveRate();
        s.include = harness.App().GetSectionAnalyzer()->GetIncludeSection();
        MenuRef section = GetMenuHandle(MainObject::kSectionMenuID);
        s.item11 = IsMenuItemChecked(section, MainObject::kIncludeSectionItem);
        s.item12 = IsMenuItemChecked(section, MainObject::kExcludeSectionItem);
        s.scales = Main().GetScalesShown();
        s.recording = Input().GetIsRecording();
        s.plotType = Main().GetPlotType();
        s.position = harness.App().GetWindowBufferPosition()->GetWindowPositionInBuffer();
        s.recorded = Buffer().GetBufferNumRecordedShorts();
        s.timers = InstalledTimerCount();
        // This is a running count, so two equal snapshots mean that nothing beeped between them.
        s.beeps = harness.Beeps();
        return s;
    }

    static void ExpectSame(const AppState& a, const AppState& b) {
        // The lists must match before the loop indexes both snapshots. On a mismatch ASSERT_EQ
        // returns from this helper alone; the calling test goes on, marked as failed.
        ASSERT_EQ(a.windows, b.windows);
        for (std::size_t i = 0; i < a.windows.size(); ++i) {
            // The window's name is added to the message because the failed expression alone does
            // not tell which window differs.
            EXPECT_TRUE(a.pixels[i] == b.pixels[i]) << GetWindowName(a.windows[i]).toStdString();
            EXPECT_EQ(a.visible[i], b.visible[i]) << GetWindowName(a.windows[i]).toStdString();
        }
        EXPECT_EQ(a.front, b.front);
        EXPECT_EQ(a.transformSize, b.transformSize);
        EXPECT_EQ(a.bandwidth, b.bandwidth);
        EXPECT_EQ(a.panelSize, b.panelSize);
        EXPECT_EQ(a.gain, b.gain);
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.saveRate22, b.saveRate22);
        EXPECT_EQ(a.include, b.include);
        EXPECT_EQ(a.item11, b.item11);
        EXPECT_EQ(a.item12, b.item12);
        EXPECT_EQ(a.scales, b.scales);
        EXPECT_EQ(a.recording, b.recording);
        EXPECT_EQ(a.plotType, b.plotType);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.recorded, b.recorded);
        EXPECT_EQ(a.timers, b.timers);
        EXPECT_EQ(a.beeps, b.beeps);
    }
};

struct InertCase {
    const char* name;
    UInt32 command;
};

// WithParamInterface supplies GetParam() to a fixture that already derives from ::testing::Test;
// TestWithParam would bring in a second Test base.
class InertCommand : public MenuCommandsState, public ::testing::WithParamInterface<InertCase> {};

// Commands the menu does not define are accepted and change nothing.
TEST_P(InertCommand, IsAcceptedAndChangesNothing) {
    // With a recording present, a command that wrongly cleared, moved or redrew something has
    // something to spoil.
    RecordAndStop();
    const AppState before = State();
    // The command goes straight to ProcessHICommand so that its result code can be checked.
    EXPECT_EQ(ProcessHICommand(GetParam().command), noErr);
    ExpectSame(before, State());
}

// The case name becomes part of the test name, so it must be unique within the suite and contain
// no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Commands, InertCommand,
    ::testing::Values(InertCase{"UnknownCommand", 'zzzz'}, InertCase{"ZeroCommand", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuCommands, RestoreReturnsTheAnalysisDefaultsAndRedrawsEverything) {
    RecordAndStop();
    const QImage main = MainPixels();
    const QImage data = DataPixels();
    for (UInt32 step : {'tra+', 'tra+', 'ov08', 'bdw-', 'pan+', 'gan+', 'gan+'}) harness.Command(step);
    // Both pictures must differ by now, or their equality after 'rest' would not show that
    // anything was redrawn.
    ASSERT_NE(MainPixels(), main);
    ASSERT_NE(DataPixels(), data);

    harness.Command('rest');
    EXPECT_EQ(Analyzer().GetTransformSize(), 128);
    EXPECT_EQ(Analyzer().GetTransformOverlapScaler(), 2);
    EXPECT_EQ(Analyzer().GetBandwidth(), 2);
    EXPECT_EQ(Analyzer().GetPanelSize(), 128);
    // The value is 1/16384, a power of two that a double holds exactly, so an exact comparison
    // works.
    EXPECT_EQ(Analyzer().GetSpectrumGain(), 6.103515625e-05);
    EXPECT_EQ(MainPixels(), main);
    EXPECT_EQ(DataPixels(), data);

    // A further step proves that the restored size is the one the commands continue from: 128
    // becomes 256, not a multiple of the size before 'rest'.
    harness.Command('tra+');
    EXPECT_EQ(Analyzer().GetTransformSize(), 256);
    EXPECT_NE(DataPixels(), data);
}

// The step keys' commands double the transform size up to 16384 points and
// halve it down to 16, redrawing at every step but the last at each end;
// back at 128 the window and the data window are what they were.
TEST_F(MenuCommands, TransformStepsRunPast1024To16384AndBack) {
    RecordAndStop();
    const QImage main = MainPixels();
    const QImage data = DataPixels();
    int expected = 128;
    // Seven doublings lead from 128 to 16384 (steps 0 to 6); step 7 meets the upper limit, so size
    // and picture must stay as they are.
    for (int step = 0; step < 8; ++step) {
        const QImage before = MainPixels();
        harness.Command('tra+');
        expected = std::min(expected * 2, 16384);
        ASSERT_EQ(Analyzer().GetTransformSize(), expected) << "step " << step;
        EXPECT_EQ(MainPixels() != before, step < 7) << "step " << step;
    }
    // Ten halvings lead from 16384 to 16, and the eleventh meets the lower limit.
    for (int step = 0; step < 11; ++step) {
        harness.Command('tra-');
        expected = std::max(expected / 2, 16);
        ASSERT_EQ(Analyzer().GetTransformSize(), expected) << "step " << step;
    }
    // Three doublings from 16 give 32, 64 and 128, the size at which the pictures were taken.
    for (int step = 0; step < 3; ++step) harness.Command('tra+');
    ASSERT_EQ(Analyzer().GetTransformSize(), 128);
    EXPECT_EQ(MainPixels(), main);
    EXPECT_EQ(DataPixels(), data);
}

TEST_F(MenuCommands, RestoreKeepsTheColourChoiceAndTheSaveRate) {
    harness.Command('colr');
    harness.Command('sv22');
    // The colour setting is read after 'colr' instead of being assumed, so the test holds
    // whichever value the command leaves. The save rate starts false, so one 'sv22' makes it true.
    const bool color = Analyzer().GetColorSpectrum();
    harness.Command('rest');
    EXPECT_EQ(Analyzer().GetColorSpectrum(), color);
    EXPECT_TRUE(Buffer().GetSaveRate());
}

TEST_F(MenuCommands, SaveRateTogglesAndShowsInTheDataWindow) {
    const QImage data = DataPixels();
    EXPECT_FALSE(Buffer().GetSaveRate());
    harness.Command('sv22');
    EXPECT_TRUE(Buffer().GetSaveRate());
    EXPECT_NE(DataPixels(), data);
    harness.Command('sv22');
    EXPECT_FALSE(Buffer().GetSaveRate());
    EXPECT_EQ(DataPixels(), data);
}

TEST_F(MenuCommands, SwitchTogglesBetweenSpectrumAndWaveform) {
    RecordAndStop();
    const QImage spectrum = MainPixels();
    EXPECT_EQ(Main().GetPlotType(), MainWindow::kSpectrum);
    harness.Command('swdp');
    EXPECT_EQ(Main().GetPlotType(), MainWindow::kWaveForm);
    EXPECT_NE(MainPixels(), spectrum);
    harness.Command('swdp');
    EXPECT_EQ(Main().GetPlotType(), MainWindow::kSpectrum);
    EXPECT_EQ(MainPixels(), spectrum);
}

TEST_F(MenuCommands, TheSectionStartsIncluded) {
    MenuRef section = GetMenuHandle(MainObject::kSectionMenuID);
    EXPECT_TRUE(harness.App().GetSectionAnalyzer()->GetIncludeSection());
    EXPECT_TRUE(IsMenuItemChecked(section, MainObject::kIncludeSectionItem));
    EXPECT_FALSE(IsMenuItemChecked(section, MainObject::kExcludeSectionItem));
}

// included is the expected flag after both commands. It is also the expected check mark of the
// include item, and its opposite that of the exclude item.
struct SectionCase {
    const char* name;
    UInt32 first, second;
    bool included;
};

class SectionCommands : public MenuCommands, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(SectionCommands, TheLastOneSetsTheFlagAndTheOnlyCheckMark) {
    harness.Command(GetParam().first);
    harness.Command(GetParam().second);
    MenuRef section = GetMenuHandle(MainObject::kSectionMenuID);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(harness.App().GetSectionAnalyzer()->GetIncludeSection(), GetParam().included);
    EXPECT_EQ(IsMenuItemChecked(section, MainObject::kIncludeSectionItem), GetParam().included);
    EXPECT_EQ(IsMenuItemChecked(section, MainObject::kExcludeSectionItem), !GetParam().included);
}

// ExcludeTwice tells setting from toggling: if 'exsc' toggled, the second one would include the
// section again.
INSTANTIATE_TEST_SUITE_P(Orders, SectionCommands,
                         ::testing::Values(SectionCase{"IncludeThenExclude", 'insc', 'exsc', false},
                                           SectionCase{"ExcludeThenInclude", 'exsc', 'insc', true},
                                           SectionCase{"ExcludeTwice", 'exsc', 'exsc', false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HelpCase {
    const char* name;
    UInt32 command;
    const char* window;
};

// window in the case is the expected name of the window, which the test compares with
// GetWindowName.
class HelpCommand : public MenuCommands, public ::testing::WithParamInterface<HelpCase> {
protected:
    // The windows the command created.
    std::vector<WindowRef> ShowHelp() {
        // New windows are found as the difference between the lists before and after the command.
        // A page that was put away must still be listed while hidden, or showing it again would
        // count as creating it.
        const std::vector<WindowRef> before = AllWindows();
        harness.Command(GetParam().command);
        std::vector<WindowRef> created;
        for (WindowRef window : AllWindows()) {
            if (std::find(before.begin(), before.end(), window) == before.end()) created.push_back(window);
        }
        return created;
    }
};

TEST_P(HelpCommand, ShowsItsPageInFrontThatAKeyOrAClickPutsAway) {
    const std::vector<WindowRef> created = ShowHelp();
    // Asserted because front() on an empty vector is undefined.
    ASSERT_EQ(created.size(), 1u);
    WindowRef page = created.front();
    EXPECT_EQ(GetWindowName(page), GetParam().window);
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_EQ(FrontWindow(), page);
    // The key is sent to the page itself, not to the main window; afterwards the main window must
    // be in front again.
    harness.Key('x', 0, kEventRawKeyDown, page);
    EXPECT_FALSE(IsWindowVisible(page));
    EXPECT_EQ(FrontWindow(), MainWindowRef());

    EXPECT_TRUE(ShowHelp().empty()) << "the page is shown again, not made anew";
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_EQ(FrontWindow(), page);
    harness.Click(page, Point{20, 20});
    EXPECT_FALSE(IsWindowVisible(page));
    EXPECT_EQ(FrontWindow(), MainWindowRef());
}

INSTANTIATE_TEST_SUITE_P(Pages, HelpCommand,
                         ::testing::Values(HelpCase{"GettingStarted", 'hsta', "HelpGettingStarted"},
                                           HelpCase{"Parameters", 'hpar', "HelpParameters"},
                                           HelpCase{"Moving", 'hmov', "HelpMoving"}),
                         [](const auto& info) { return std::string(info.param.name); });

class SoundSettings : public MenuCommands {
protected:
    // The script is set through a free function, not through the fixture's harness, so it is
    // cleared here. Otherwise a script holding references to a finished test's local variables
    // could still be called.
    void TearDown() override { SetSoundSettingsDialogScript({}); }
};

// The input is paused for as long as the dialog is open, and recording goes on
// afterwards.
TEST_F(SoundSettings, PausesTheInputAroundTheDialogAndKeepsTheChoice) {
    harness.Command('rec+');
    // No real count is -1, so the expectations below also fail if the script never runs.
    int pausesDuringDialog = -1, resumesDuringDialog = -1;
    // The script runs while 'sett' is being handled, so it sees the counters in the middle of the
    // command: one pause and no resume yet. The matching resume is checked after the command
    // returns.
    SetSoundSettingsDialogScript([&](SoundInputDevice& device, SoundOutputDevice&) {
        pausesDuringDialog = harness.Sound().pauses;
        resumesDuringDialog = harness.Sound().resumes;
        device.SelectInput("usb-microphone");
    });
    harness.Command('sett');
    EXPECT_EQ(pausesDuringDialog, 1);
    EXPECT_EQ(resumesDuringDialog, 0);
    EXPECT_EQ(harness.Sound().resumes, 1);
    EXPECT_TRUE(Input().GetIsRecording());
    Record(2 * kChunkSamples);
    // Nothing was recorded before the dialog, so the total equals what arrived after the input
    // resumed.
    EXPECT_EQ(Buffer().GetBufferNumRecordedShorts(), 2 * kChunkSamples);

    SetSoundSettingsDialogScript([](SoundInputDevice&, SoundOutputDevice&) {});  // dismissed without a choice
    harness.Command('sett');
    // Stopping and starting again checks that the chosen input survives both a dismissed dialog
    // and a new recording.
    harness.Command('rec-');
    harness.Command('rec+');
    EXPECT_EQ(Input().GetGrabComp()->SelectedInput(), "usb-microphone");
    // Two dialogs make two pauses and two resumes; the stop and start in between add to neither
    // count.
    EXPECT_EQ(harness.Sound().pauses, 2);
    EXPECT_EQ(harness.Sound().resumes, 2);
}

}  // namespace
