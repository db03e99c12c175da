// Drives the whole application headless: builds the application object with a
// scripted sound input, a fake clock, an about box that closes itself,
// scripted save and open dialogs, progress boxes and questions about an
// unsaved take, alerts that are recorded instead of shown, and a scripted
// settings store, and sends it commands, keys, clicks and control hits.
#pragma once

#include "MainObject.h"
#include "RecoveryQuestion.h"
#include "ScriptedSettingsStore.h"
#include "ScriptedSoundInput.h"
#include "ScriptedSoundOutput.h"
#include "Toolbox.h"

#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class GWorldWrapper;

// Samples from one spectrogram column to the next at the default settings.
inline constexpr int kDefaultHop = 128;

// A clock that moves only when told; it starts well past zero, as the
// system's tick count does.
class FakeClock {
public:
    FakeClock();
    ~FakeClock();
    void Advance(double seconds) { now += seconds; }
    // Moves the clock on in steps of at most step seconds, firing due timers
    // after each step.
    void Run(double seconds, double step = 0.0025);
    double Now() const { return now; }

private:
    double now = 10000.0;
};

// What an alert would have shown.
struct ShownAlert {
    AlertType type;
    QString error;
    QString explanation;
};

// What the about box shown at start-up does: close itself with its own button
// at once, or run its real modal loop, which the test ends.
enum class StartUpAboutBox { kClosesItself, kModalLoop };

class AppHarness {
public:
    AppHarness();
    // Builds the application on the sound input that factory makes, and on the
    // sound output that outputFactory makes (the scripted one when empty).
    explicit AppHarness(std::function<std::unique_ptr<SoundInputDevice>()> factory,
                        std::function<std::unique_ptr<SoundOutputDevice>()> outputFactory = {});
    explicit AppHarness(StartUpAboutBox aboutBox);
    // Builds the application on a settings store that holds settings's values
    // (what an earlier run stored), or on the real per-user store when
    // settings is null (the test points QSettings at a temporary folder
    // first); it starts with the defaults instead when resetSettings is set.
    explicit AppHarness(std::shared_ptr<SettingsScript> settings, bool resetSettings = false);
    // Builds the application with answer scripted for the question about a
    // take the last run did not finish, which start-up asks.
    explicit AppHarness(RecoveryAnswer answer);
    ~AppHarness();

    MainObject& App() { return *mainObject; }
    SoundInputScript& Sound() { return *sound; }
    std::shared_ptr<SoundInputScript> SoundScript() { return sound; }
    SoundOutputScript& Output() { return *output; }
    FakeClock& Clock() { return clock; }
    // Runs the timers and events in real time until done says so, for tests
    // of the real sound path; false when it did not within the limit.
    bool RunInRealTimeUntil(const std::function<bool()>& done, double limitSeconds);
    // Ends the event loop as a quit does, which stores the settings.
    void Quit();

    void Command(UInt32 commandID);
    // A raw key event with the Carbon modifier bits, sent to the application
    // (or to a window, which passes it on).
    OSStatus Key(char character, UInt32 modifiers = 0, EventKind kind = kEventRawKeyDown,
                 WindowRef window = nullptr);
    // A click in window at a window-local point, through Qt's mouse events.
    void Click(WindowRef window, Point where, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // A drag from one window-local point through the others; released at the last.
    void Drag(WindowRef window, Point from, const std::vector<Point>& through);
    void HitControl(WindowRef window, OSType signature, SInt32 id);
    // Runs idle passes until the queued sound is used up.
    void RecordQueuedSound();
    // Delivers the samples through the sound input, one idle pass per chunk.
    void RecordInChunks(const std::vector<int16_t>& samples, int chunkSamples);
    int Beeps() const { return BeepCount() - beepsAtStart; }
    // The save dialog's answer, with the filter it reports as chosen (empty:
    // the one it showed first).
    void ScriptSaveAnswer(std::optional<QString> path, const QString& filter = QString());
    void ScriptOpenAnswer(std::optional<QString> path);
    // The answer to the question about an unsaved take: Discard unless told.
    void ScriptSaveQuestionAnswer(SaveAnswer answer) { saveQuestionAnswer = answer; }
    // The questions about an unsaved take asked so far.
    const std::vector<QString>& SaveQuestions() const { return saveQuestions; }
    // The answer to the question about a take the last run did not finish:
    // Discard unless told.
    void ScriptRecoveryAnswer(RecoveryAnswer answer) { recoveryAnswer = answer; }
    // The questions about an unfinished take asked so far.
    const std::vector<QString>& RecoveryQuestions() const { return recoveryQuestions; }
    // The answer to the offer of a table found beside an opened sound file:
    // Not Now unless told.
    void ScriptOfferAnswer(bool open) { offerAnswer = open; }
    // The offers asked so far.
    const std::vector<QString>& OfferQuestions() const { return offerQuestions; }
    // The texts a dialog of typed values answers with, one per field, or
    // none for Cancel (which it answers unless told).
    void ScriptTypedValues(std::optional<std::vector<QString>> texts);
    // The titles of the dialogs of typed values shown so far.
    const std::vector<QString>& TypedValueTitles() const { return typedValueTitles; }
    // Told each fraction a progress box shows; false cancels. Goes on unless told.
    void ScriptProgress(std::function<bool(double)> script);
    const std::vector<ShownAlert>& Alerts() const { return alerts; }

private:
    void Build(std::function<std::unique_ptr<SoundInputDevice>()> factory,
               std::function<std::unique_ptr<SoundOutputDevice>()> outputFactory, StartUpAboutBox aboutBox);

    FakeClock clock;
    std::shared_ptr<SoundInputScript> sound = std::make_shared<SoundInputScript>();
    std::shared_ptr<SoundOutputScript> output = std::make_shared<SoundOutputScript>();
    std::shared_ptr<SettingsScript> settings = std::make_shared<SettingsScript>();
    bool resetSettings = false;
    std::unique_ptr<MainObject> mainObject;
    int beepsAtStart = 0;
    std::vector<ShownAlert> alerts;
    SaveAnswer saveQuestionAnswer = SaveAnswer::kDiscard;
    std::vector<QString> saveQuestions;
    RecoveryAnswer recoveryAnswer = RecoveryAnswer::kDiscard;
    std::vector<QString> recoveryQuestions;
    bool offerAnswer = false;
    std::vector<QString> offerQuestions;
    std::vector<QString> typedValueTitles;
};

// Pixels of a window's content or of an offscreen image.
QImage WindowPixels(WindowRef window);
QImage ImagePixels(GWorldWrapper* image);
// Converts a window-local point to global pixels.
Point LocalToGlobalIn(WindowRef window, Point local);
// A new window from the named entry of the interface file "main", or null.
WindowRef NewWindowFromInterfaceFile(const char* name);
// The window created from the named entry, or null when there is none.
WindowRef FindWindowNamed(const QString& name);
// The widget of a window's control, or null.
QWidget* ControlWidget(WindowRef window, OSType signature, SInt32 id);
// Types text into receiver as real Qt key presses and releases, one per
// character, through the application's event delivery.
void TypeKeys(QWidget* receiver, const QString& text);
