/*
 * Drives the keyboard handler with synthetic Toolbox events and real Qt key events, and checks
 * what the view, the step buttons, the scales and the recording do. The Keys fixture shrinks the
 * transform, measures one window range and one panel in buffer shorts, and offers access to
 * controls, text fields and modal dialogs. One derived fixture stops the take before the test, the
 * other leaves it running. KeysAt wraps either of them and types into a chosen widget, so one
 * table of targets serves both states. Expected positions are sums of range and panelStep.
 */
#include "AppHarness.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "Signals.h"
#include "SoundPlayer.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <string>

namespace {

struct StepButton {
    OSType signature;
    SInt32 id;
};
constexpr StepButton kPageBackButton{'pgbk', 1};
constexpr StepButton kPageForwardButton{'pgfd', 2};
constexpr StepButton kPanelBackButton{'pnbk', 3};
constexpr StepButton kPanelForwardButton{'pnfd', 4};
constexpr StepButton kStepButtons[] = {kPageBackButton, kPageForwardButton, kPanelBackButton, kPanelForwardButton};

// Drives the application's keys over a recording of several window ranges.
// The smallest transform keeps the recording short.
class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) harness.Command('tra-');
        // Read after the transform commands, since both steps are kept for the whole test and have
        // to match the final window range.
        range = Main().CalculateWindowRangeInBufferShorts();
        panelStep = range / Main().GetNumberOfPanels();
        // With a single panel, panelStep would equal range and the tests could not tell a panel
        // step from a page step.
        ASSERT_GT(Main().GetNumberOfPanels(), 1);
    }

    // Starts or continues a take and feeds it the given number of samples. It does not stop the
    // take; a fixture that needs a finished one sends 'rec-' itself.
    void Record(int samples) {
        harness.Command('rec+');
        harness.Sound().QueueSamples(ToSamples16(Alternating(std::size_t(samples), 8000)));
        harness.RecordQueuedSound();
    }

    SoundSourceInterface& Input() { return *harness.App().GetSoundSourceInterface(); }
    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    WindowBufferPosition& Position() { return *harness.App().GetWindowBufferPosition(); }
    SInt32 Where() { return Position().GetWindowPositionInBuffer(); }

    OSStatus Key(char character, UInt32 modifiers = 0, EventKind kind = kEventRawKeyDown) {
        return harness.Key(character, modifiers, kind);
    }

    ControlRef Control(OSType signature, SInt32 id) {
        const ControlID controlID{signature, id};
        ControlRef control = nullptr;
        // EXPECT rather than ASSERT, because an ASSERT can't be used in a function that returns a
        // value. After a failed lookup the test is marked failed and goes on with the control as
        // the call left it.
        EXPECT_EQ(GetControlByID(Position().GetWindow(), &controlID, &control), noErr);
        return control;
    }
    ControlPartCode Hilite(StepButton button) { return GetControlHilite(Control(button.signature, button.id)); }
    // True when none of the four buttons is lit and the timer that releases them is gone as well,
    // so a timer left pending counts as a failure.
    bool NoButtonHighlighted() {
        for (StepButton button : kStepButtons) {
            if (Hilite(button) != 0) return false;
        }
        return Position().GetUnhiliteButtonTimer() == nullptr;
    }

    std::string FieldText(OSType signature, SInt32 id) {
        char text[32] = {};
        long size = 0;
        GetControlData(Control(signature, id), kControlEditTextPart, kControlEditTextTextTag, sizeof text - 1, text,
                       &size);
        // The length comes from the size the call reports, not from a terminating zero.
        return std::string(text, std::size_t(size));
    }
    void SetFieldText(OSType signature, SInt32 id, const std::string& text) {
        SetControlData(Control(signature, id), kControlEditTextPart, kControlEditTextTextTag, long(text.size()),
                       text.data());
    }

    // Runs action with the modal dialog once its loop runs; action ends it.
    void WhenModal(std::function<void(QDialog*)> action) {
        // Call WhenModal before the command that opens the dialog: the command blocks in the modal
        // loop, and this zero-delay timer fires inside that loop. The action is copied because the
        // parameter is gone by then.
        QTimer::singleShot(0, &context, [action] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            action(dialog);
        });
    }

    AppHarness harness;
    QObject context;  // drops a pending dialog action when the test ends
    SInt32 range = 0;
    SInt32 panelStep = 0;
};

// Stopped after three window ranges, with the view one range in, so that
// every step has room both ways.
class KeysWhileStopped : public Keys {
protected:
    void SetUp() override {
        Keys::SetUp();
        // With the view at range, a page back lands on 0 and a page forward on 2 * range. That
        // last window ends at 3 * range, which still leaves 1000 recorded samples beyond it.
        Record(3 * range + 1000);
        harness.Command('rec-');
        Position().SetWindowStartToBufferPos(range);
    }
};

// One key and its effect: pages and panels are signed multiples of range and panelStep, so
// PanelBack with 0 and -1 expects range - panelStep.
struct StepCase {
    const char* name;
    char key;
    int pages;
    int panels;
    StepButton button;
};

class KeyStep : public KeysWhileStopped, public ::testing::WithParamInterface<StepCase> {};

TEST_P(KeyStep, MovesTheViewAndHighlightsItsButtonUntilTheTimerFires) {
    const StepCase& step = GetParam();
    // The handler reports eventNotHandledErr even for keys it acts on, so the result can't show
    // whether a step happened; the position and the buttons must.
    EXPECT_EQ(Key(step.key), eventNotHandledErr);
    EXPECT_EQ(Where(), range + step.pages * range + step.panels * panelStep);
    for (StepButton button : kStepButtons) {
        // The signature alone identifies a button, as the four differ in it.
        const bool matching = button.signature == step.button.signature;
        EXPECT_EQ(Hilite(button), matching ? kControlButtonPart : kControlNoPart);
    }
    // Checked before firing, so that the release below is known to come from a timer that was
    // pending.
    ASSERT_NE(Position().GetUnhiliteButtonTimer(), nullptr);
    FireDueTimers();
    EXPECT_TRUE(NoButtonHighlighted());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KeyStep,
    ::testing::Values(StepCase{"PageBack", '{', -1, 0, kPageBackButton},
                      StepCase{"PanelBack", '[', 0, -1, kPanelBackButton},
                      StepCase{"PageForward", '}', 1, 0, kPageForwardButton},
                      StepCase{"PanelForward", ']', 0, 1, kPanelForwardButton}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeysWhileStopped, SeveralStepsShareOneTimerThatReleasesAllFourButtons) {
    Key('[');
    EventLoopTimerRef timer = Position().GetUnhiliteButtonTimer();
    Key('}');
    // The second step must reuse the pending timer. A second timer would make the count 2 and
    // could outlast the first release.
    EXPECT_EQ(Position().GetUnhiliteButtonTimer(), timer);
    EXPECT_EQ(InstalledTimerCount(), 1);
    EXPECT_EQ(Hilite(kPanelBackButton), kControlButtonPart);
    EXPECT_EQ(Hilite(kPageForwardButton), kControlButtonPart);
    FireDueTimers();
    EXPECT_TRUE(NoButtonHighlighted());
    EXPECT_EQ(InstalledTimerCount(), 0);
}

TEST_F(KeysWhileStopped, AutoRepeatRepeatsTheStep) {
    Key(']');
    EXPECT_EQ(Key(']', 0, kEventRawKeyRepeat), eventNotHandledErr);
    // One press and one repeat make two panels forward. The three steps back that follow end one
    // panel before the start: range + 2 * panelStep - 3 * panelStep = range - panelStep.
    EXPECT_EQ(Where(), range + 2 * panelStep);
    Key('[');
    Key('[', 0, kEventRawKeyRepeat);
    Key('[', 0, kEventRawKeyRepeat);
    EXPECT_EQ(Where(), range - panelStep);
}

// Covers the release of step keys, of 's' and of Control-1. If a release acted too, a normal
// keystroke would step twice, or show the scales and hide them again.
TEST_F(KeysWhileStopped, KeyUpDoesNothing) {
    for (char key : {'[', ']', '{', '}', 's'}) EXPECT_EQ(Key(key, 0, kEventRawKeyUp), eventNotHandledErr);
    EXPECT_EQ(Key('1', controlKey, kEventRawKeyUp), eventNotHandledErr);
    EXPECT_EQ(Where(), range);
    EXPECT_TRUE(NoButtonHighlighted());
    EXPECT_FALSE(Main().GetScalesShown());
}

TEST_F(KeysWhileStopped, STogglesTheScales) {
    EXPECT_EQ(Key('s'), eventNotHandledErr);
    EXPECT_TRUE(Main().GetScalesShown());
    EXPECT_TRUE(IsWindowVisible(Main().GetFreqScaleWindow()));
    Key('s');
    EXPECT_FALSE(Main().GetScalesShown());
    EXPECT_FALSE(IsWindowVisible(Main().GetFreqScaleWindow()));
    EXPECT_EQ(Where(), range);
}

TEST_F(KeysWhileStopped, ControlOneReturnsToTheStartAndWritesTheTimeFields) {
    Position().SetWindowStartToBufferPos(0);
    // The reference picture is taken at position 0 before the view moves away, so the later
    // comparison shows that the window was redrawn and not only the position reset.
    const QImage atStart = WindowPixels(Main().GetMainWindow());
    Position().SetWindowStartToBufferPos(range);
    // Values other than zero, so that the "0" read back below must have been written by the key.
    SetFieldText('min ', 5, "7");
    SetFieldText('sec ', 6, "9");
    EXPECT_EQ(Key('1', controlKey), eventNotHandledErr);
    EXPECT_EQ(Where(), 0);
    EXPECT_EQ(WindowPixels(Main().GetMainWindow()), atStart);
    EXPECT_EQ(FieldText('min ', 5), "0");
    EXPECT_EQ(FieldText('sec ', 6), "0");
    EXPECT_TRUE(NoButtonHighlighted());
}

// Only the Control key, and no other modifier or lock, makes '1' act.
struct ModifierCase {
    const char* name;
    UInt32 modifiers;
};

class ControlOneWithOtherModifiers : public KeysWhileStopped, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(ControlOneWithOtherModifiers, DoesNothing) {
    // The view stands at range and the field holds 7, so a return to the start would show in both.
    SetFieldText('min ', 5, "7");
    EXPECT_EQ(Key('1', GetParam().modifiers), eventNotHandledErr);
    EXPECT_EQ(Where(), range);
    EXPECT_EQ(FieldText('min ', 5), "7");
}

// Four cases add one more modifier to Control, so a handler that tested just the Control bit would
// fail them. The last two leave Control out.
INSTANTIATE_TEST_SUITE_P(Modifiers, ControlOneWithOtherModifiers,
                         ::testing::Values(ModifierCase{"CapsLock", controlKey | alphaLock},
                                           ModifierCase{"Shift", controlKey | shiftKey},
                                           ModifierCase{"Option", controlKey | optionKey},
                                           ModifierCase{"Command", controlKey | cmdKey},
                                           ModifierCase{"CommandAlone", cmdKey},
                                           ModifierCase{"NoModifier", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Space plays what the window shows; it neither records nor moves the view.
TEST_F(KeysWhileStopped, SpacePlaysWithoutRecordingOrMoving) {
    EXPECT_EQ(Key(' '), eventNotHandledErr);
    EXPECT_TRUE(harness.App().GetSoundPlayer()->GetIsPlaying());
    // Exactly one window range is played, though the recording is more than three ranges long.
    EXPECT_EQ(harness.Output().played.size(), std::size_t(range));
    EXPECT_FALSE(Input().GetIsRecording());
    // The one start and one stop come from the fixture's own take; a recording begun by the space
    // key would raise the starts to 2.
    EXPECT_EQ(harness.Sound().starts, 1);
    EXPECT_EQ(harness.Sound().stops, 1);
    EXPECT_EQ(MainObject::GetIdleEventTimer(), nullptr);
    EXPECT_EQ(Where(), range);
}

// Characters are signed bytes: the keys' codes with the high bit set match none.
TEST_F(KeysWhileStopped, CharactersFromHex80OnMatchNothing) {
    for (char key : {'[', ']', '{', '}', 's', ' '}) {
        // For example '[' is 0x5B and becomes 0xDB, which is -37 as a signed char. A handler that
        // masked off the high bit would take it for '['.
        EXPECT_EQ(Key(char(key | 0x80)), eventNotHandledErr);
    }
    Key(char('1' | 0x80), controlKey);
    EXPECT_EQ(Where(), range);
    EXPECT_TRUE(NoButtonHighlighted());
    EXPECT_FALSE(Main().GetScalesShown());
}

TEST_F(KeysWhileStopped, AKeyPressedInTheMainWindowReachesTheKeyboardHandler) {
    // Goes through the widget instead of the harness, so the translation from a Qt event to a
    // Toolbox key is tested too. sendEvent delivers synchronously, which lets the event live on
    // the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_BracketRight, Qt::NoModifier, "]");
    QApplication::sendEvent(GetWindowContentWidget(Main().GetMainWindow()), &press);
    EXPECT_EQ(Where(), range + panelStep);
    EXPECT_EQ(Hilite(kPanelForwardButton), kControlButtonPart);
}

// ---- Where real Qt key events go ----

enum class Target { kSettingsDialog, kSaveDialogName, kMinutesField, kSecondsField, kMainWindow };

struct TargetCase {
    const char* name;
    Target target;
    bool singleKeysAct;  // the application's own keys ([ ] { } s space) act there
    bool menuKeysAct;    // the menu's key equivalents act there
    const char* typedText;  // what typing "[[[s" leaves in the widget, a text field
};

// Text fields in a Toolbox window keep plain characters for themselves but let menu equivalents
// through; a modal dialog blocks both. Targets that are not text fields expect an empty string,
// since TypeAt reads text from a QLineEdit alone.
const TargetCase kTargets[] = {
    {"SettingsDialog", Target::kSettingsDialog, false, false, ""},
    {"SaveDialogName", Target::kSaveDialogName, false, false, "[[[s"},
    {"MinutesField", Target::kMinutesField, false, true, "[[[s"},
    {"SecondsField", Target::kSecondsField, false, true, "[[[s"},
    {"MainWindow", Target::kMainWindow, true, true, ""},
};

// Hands type the widget that the target's keys go to: a dialog is opened
// through its command, typed into while its modal loop runs, and cancelled.
// Returns the widget's text afterwards when it is a text field.
template <class Base>
class KeysAt : public Base, public ::testing::WithParamInterface<TargetCase> {
protected:
    QString TypeAt(const std::function<void(QWidget*)>& type) {
        QString text;
        // A failed ASSERT leaves just this lambda, so the callers below still reach reject() and
        // the modal loop ends instead of hanging the test.
        auto typeAndRead = [&](QWidget* receiver) {
            ASSERT_NE(receiver, nullptr);
            type(receiver);
            // The text is copied at once, while the dialog that owns the field is still open.
            if (auto* field = qobject_cast<QLineEdit*>(receiver)) text = field->text();
        };
        WindowRef navigation = this->Position().GetWindow();
        switch (GetParam().target) {
            case Target::kSettingsDialog:
                // Capturing locals by reference works because the command below returns after the
                // dialog has closed, when the action has already run.
                this->WhenModal([&](QDialog* dialog) {
                    typeAndRead(dialog);
                    dialog->reject();
                });
                // Members of Base need this-> here: Base depends on the template parameter, so an
                // unqualified name would not be looked up in it.
                this->harness.Command('sett');
                break;
            case Target::kSaveDialogName:
                SetSaveDialogScript({});
                this->WhenModal([&](QDialog* dialog) {
                    typeAndRead(dialog->findChild<QLineEdit*>("fileNameEdit"));
                    dialog->reject();
                });
                this->harness.Command('svaf');
                break;
            case Target::kMinutesField:
                // Emptied first, so that the text read back is just what was typed.
                this->SetFieldText('min ', 5, "");
                typeAndRead(ControlWidget(navigation, 'min ', 5));
                break;
            case Target::kSecondsField:
                this->SetFieldText('sec ', 6, "");
                typeAndRead(ControlWidget(navigation, 'sec ', 6));
                break;
            case Target::kMainWindow:
                typeAndRead(GetWindowContentWidget(this->Main().GetMainWindow()));
                break;
        }
        return text;
    }
};

std::string TargetName(const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; }

using TypingWhileStopped = KeysAt<KeysWhileStopped>;

TEST_P(TypingWhileStopped, PagesAndShowsTheScalesOnlyFromAToolboxWindowWithoutATextField) {
    const QString typed = TypeAt([](QWidget* receiver) { TypeKeys(receiver, "[[[s"); });
    const bool acts = GetParam().singleKeysAct;
    // The three '[' keys move the view back three panels where single keys act; elsewhere it stays
    // at range.
    EXPECT_EQ(Where(), range - (acts ? 3 : 0) * panelStep);
    EXPECT_EQ(Main().GetScalesShown(), acts);
    EXPECT_EQ(typed, GetParam().typedText);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypingWhileStopped, ::testing::ValuesIn(kTargets), TargetName);

using MenuKeyEquivalent = KeysAt<KeysWhileStopped>;

TEST_P(MenuKeyEquivalent, WorksFromEveryToolboxWindowButNotInsideAModalDialog) {
    TypeAt([](QWidget* receiver) {
        // Shortcuts follow the active window, so the receiver's window is made active first.
        receiver->window()->activateWindow();
        QCoreApplication::processEvents();
        // Without an active window the shortcut would go nowhere, and the dialog cases, which
        // expect no recording, would pass for the wrong reason.
        ASSERT_EQ(QApplication::activeWindow(), receiver->window());
        QTest::keyClick(receiver, Qt::Key_R, Qt::ControlModifier);
    });
    // The fixture has stopped its take, so a recording in progress here can only come from the
    // shortcut.
    EXPECT_EQ(Input().GetIsRecording(), GetParam().menuKeysAct);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuKeyEquivalent, ::testing::ValuesIn(kTargets), TargetName);

// Recording on its third window: the view could move both ways.
class KeysWhileRecording : public Keys {
protected:
    void SetUp() override {
        Keys::SetUp();
        // Two and a half ranges: with a range of 1000 that is 2500 samples, which puts the end of
        // the take halfway through the third window.
        Record(5 * range / 2);
        ASSERT_TRUE(Input().GetIsRecording());
        ASSERT_GT(Where(), 0);
        // The live page differs from the last possible position, so a test can tell whether
        // stopping the take moved the view.
        ASSERT_NE(Where(), Position().CalcLastPossibleWindowPosition());
    }
};

// The steps browse the take, a forward step reaching the live page shows it
// again, and Control-1 does nothing; none of them beeps.
TEST_F(KeysWhileRecording, StepsBrowseTheTakeAndControlOneDoesNothing) {
    // All positions below are relative to the live page: back a page, back a panel, forward a
    // panel, then forward a page to land on it exactly.
    const SInt32 live = Where();
    EXPECT_EQ(Key('{'), eventNotHandledErr);
    EXPECT_EQ(Where(), live - range);
    EXPECT_EQ(Key('[', 0, kEventRawKeyRepeat), eventNotHandledErr);
    EXPECT_EQ(Where(), live - range - panelStep);
    EXPECT_EQ(Key(']'), eventNotHandledErr);
    EXPECT_EQ(Where(), live - range);
    EXPECT_EQ(Key('1', controlKey), eventNotHandledErr);
    // Control-1 is tried while the view is away from the live page, so neither a jump to the start
    // nor a return to the live page would go unnoticed.
    EXPECT_EQ(Where(), live - range);
    EXPECT_FALSE(Main().GetShowsLivePage());
    EXPECT_EQ(Key('}'), eventNotHandledErr);
    EXPECT_EQ(Where(), live);
    EXPECT_TRUE(Main().GetShowsLivePage());
    EXPECT_TRUE(Input().GetIsRecording());
    EXPECT_EQ(harness.Beeps(), 0);
}

TEST_F(KeysWhileRecording, STogglesTheScales) {
    Key('s');
    EXPECT_TRUE(Main().GetScalesShown());
    EXPECT_TRUE(Input().GetIsRecording());
}

using SpaceWhileRecording = KeysAt<KeysWhileRecording>;

TEST_P(SpaceWhileRecording, StopsTheTakeOnlyFromAToolboxWindowWithoutATextField) {
    TypeAt([](QWidget* receiver) { TypeKeys(receiver, " "); });
    const bool stops = GetParam().singleKeysAct;
    EXPECT_EQ(Input().GetIsRecording(), !stops);
    // This fixture never sends 'rec-', so the count starts at 0 and a stop can only come from the
    // space key.
    EXPECT_EQ(harness.Sound().stops, stops ? 1 : 0);
    if (stops) return;
    const SInt32 recorded = harness.App().GetRamSoundBuffer()->GetBufferNumRecordedShorts();
    // Record sends 'rec+' again during the running take. Growth by exactly 882 shows that the take
    // went on and was not begun anew.
    Record(882);
    EXPECT_EQ(harness.App().GetRamSoundBuffer()->GetBufferNumRecordedShorts(), recorded + 882)
        << "the take goes on";
}

INSTANTIATE_TEST_SUITE_P(Keys, SpaceWhileRecording, ::testing::ValuesIn(kTargets), TargetName);

TEST_F(KeysWhileRecording, SpaceStopsRecordingAndLeavesTheIdleTimer) {
    // Held for comparison: stopping must leave this same timer in place, neither removing nor
    // replacing it.
    EventLoopTimerRef timer = MainObject::GetIdleEventTimer();
    EXPECT_EQ(Key(' '), eventNotHandledErr);
    EXPECT_FALSE(Input().GetIsRecording());
    EXPECT_EQ(harness.Sound().stops, 1);
    EXPECT_EQ(MainObject::GetIdleEventTimer(), timer);
    // Stopping moves the view from the live page to the last possible position, which SetUp made
    // sure is a different place.
    EXPECT_EQ(Where(), Position().CalcLastPossibleWindowPosition());
}

}  // namespace
