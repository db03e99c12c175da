// A monkey: long random sequences of what a user can do, from fixed seeds,
// against the whole application headless. After every event the application
// must still answer, keep its window position inside the recording, beep
// exactly when it refuses something, and, after every stop, show the picture
// a whole redraw gives. A failing seed is shrunk to the shortest sequence that
// still fails, which the failure prints.
#include "AppHarness.h"
#include "HeldButton.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "Measuring.h"
#include "Menus.h"
#include "RamSoundBuffer.h"
#include "SectionOfView.h"
#include "SelectionTable.h"
#include "SelectionsMenu.h"
#include "Signals.h"
#include "SoundAnalyzer.h"
#include "SoundPlayer.h"
#include "SoundSettingsDialog.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#endif
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// ---- Events ----

enum class Kind {
    kKey,           // a: character, b: modifiers, c: 1 for an auto-repeat
    kMenuKey,       // a: index of a command that has a key equivalent
    kCommand,       // a: index among all commands
    kClickMain,     // a, b: v, h; c: modifier index
    kDragMain,      // a, b: from; c, d: through; then e, f
    kHeldDrag,      // a, b: from; c, d: to; e: how the drag ends
    kClickBar,      // a, b: v, h in the navigation window; c: modifier index
    kButton,        // a: index of a navigation button
    kTypedTime,     // a, b: indexes of the minutes and seconds texts
    kResize,        // a, b: width, height of the main window
    kSound,         // a: chunks that arrive before the idle passes
    kDevice,        // a: what the input does from now on
    kSaveAnswer,    // a: what the save dialog answers from now on
    kQuit,          // a: how the quit comes
    kQuitInDialog,  // a: which dialog; b: how the quit comes
};

struct Event {
    Kind kind;
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
};

// How a quit request comes; the indexes are the events' numbers.
enum QuitWay { kQuitCommand, kQuitEvent, kSigterm, kCloseMainWindow, kQuitWays };
const char* const kQuitWayNames[] = {"quit command", "quit event of the session", "SIGTERM",
                                     "close of the main window"};

enum DragEnd { kRelease, kDragQuitCommand, kDragQuitEvent, kDragSigterm, kLostRelease, kOtherButtonRelease, kDragEnds };
const char* const kDragEndNames[] = {"release",
                                     "quit command",
                                     "quit event of the session",
                                     "SIGTERM",
                                     "a move without the button",
                                     "release of the right button"};

enum Device { kBreaksDown, kWorksAgain, kRefusesStart, kStarts, kRefusesStop, kStops, kDevices };
const char* const kDeviceNames[] = {"the input breaks down", "the input works again",     "the input refuses to start",
                                    "the input starts",      "the input refuses to stop", "the input stops"};

enum SaveAnswer { kCancel, kFileInTheFolder, kFileInAMissingFolder, kSaveAnswers };
const char* const kSaveAnswerNames[] = {"cancel", "a file in the test's folder", "a file in a missing folder"};

enum Dialog { kAboutBox, kSaveDialog, kSettingsDialog, kDialogs };
const char* const kDialogNames[] = {"the about box", "the save dialog", "the sound settings dialog"};

const Qt::KeyboardModifiers kClickModifiers[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                                 Qt::AltModifier, Qt::MetaModifier};
const char* const kClickModifierNames[] = {"", " +shift", " +control", " +option", " +command"};

struct NavigationButton {
    OSType signature;
    SInt32 id;
};
const NavigationButton kButtons[] = {{'pgbk', 1}, {'pgfd', 2}, {'pnbk', 3}, {'pnfd', 4}, {'goto', 7}, {'live', 8}};
const char* const kTypedTexts[] = {"", "0", "1", "7", "-3", "59", "600", "99999999999", "abc", "2x"};
const char kSingleKeys[] = {' ', 's', '[', ']', '{', '}', '1', 27};
const UInt32 kKeyModifiers[] = {0, controlKey, shiftKey, optionKey, cmdKey, controlKey | shiftKey, alphaLock};

std::string FourCC(UInt32 code) {
    return {'\'', char(code >> 24), char(code >> 16), char(code >> 8), char(code), '\''};
}

UInt32 CommandIDOf(QAction* action) { return StringToFourCC(action->property("commandID").toString().toStdString()); }

// The menu's commands as a running application has them; events name them by
// their index here, so a sequence reads the same after the application ended.
struct MenuCommand {
    UInt32 id;
    QKeySequence keys;
};

std::vector<MenuCommand> gCommands;

void NoteMenuCommands() {
    if (!gCommands.empty()) return;
    AppHarness application;
    for (QAction* action : AllMenuCommands()) gCommands.push_back(MenuCommand{CommandIDOf(action), action->shortcut()});
}

std::string Describe(const Event& e) {
    std::ostringstream out;
    switch (e.kind) {
        case Kind::kKey:
            out << "key " << (e.a == 27 ? std::string("Escape") : "'" + std::string(1, char(e.a)) + "'")
                << " modifiers 0x" << std::hex << e.b << std::dec << (e.c ? " (repeat)" : "");
            break;
        case Kind::kMenuKey:
            out << "key equivalent " << gCommands.at(std::size_t(e.a)).keys.toString().toStdString() << " ("
                << FourCC(gCommands.at(std::size_t(e.a)).id) << ")";
            break;
        case Kind::kCommand: out << "menu command " << FourCC(gCommands.at(std::size_t(e.a)).id); break;
        case Kind::kClickMain:
            out << "click main window at (v " << e.a << ", h " << e.b << ")" << kClickModifierNames[e.c];
            break;
        case Kind::kDragMain:
            out << "drag in main window (" << e.a << ", " << e.b << ") -> (" << e.c << ", " << e.d << ") -> (" << e.e
                << ", " << e.f << ")";
            break;
        case Kind::kHeldDrag:
            out << "held drag in main window (" << e.a << ", " << e.b << ") -> (" << e.c << ", " << e.d
                << "), ended by " << kDragEndNames[e.e];
            break;
        case Kind::kClickBar:
            out << "click navigation window at (v " << e.a << ", h " << e.b << ")" << kClickModifierNames[e.c];
            break;
        case Kind::kButton:
            out << "navigation button " << FourCC(kButtons[e.a].signature) << " " << kButtons[e.a].id;
            break;
        case Kind::kTypedTime:
            out << "go to time \"" << kTypedTexts[e.a] << "\" min \"" << kTypedTexts[e.b] << "\" s";
            break;
        case Kind::kResize: out << "resize main window to " << e.a << " x " << e.b; break;
        case Kind::kSound: out << "idle passes after " << e.a << " chunks"; break;
        case Kind::kDevice: out << kDeviceNames[e.a]; break;
        case Kind::kSaveAnswer: out << "save dialog answers " << kSaveAnswerNames[e.a]; break;
        case Kind::kQuit: out << "quit by " << kQuitWayNames[e.a]; break;
        case Kind::kQuitInDialog: out << "quit by " << kQuitWayNames[e.b] << " during " << kDialogNames[e.a]; break;
    }
    return out.str();
}

std::string DescribeAll(const std::vector<Event>& events) {
    std::ostringstream out;
    for (std::size_t i = 0; i < events.size(); ++i) out << "  " << i << ": " << Describe(events[i]) << "\n";
    return out.str();
}

// ---- Generation ----

class Generator {
public:
    explicit Generator(unsigned seed) : random(seed) {}

    std::vector<Event> Sequence(int count) {
        std::vector<Event> events;
        for (int i = 0; i < count; ++i) events.push_back(Next());
        return events;
    }

private:
    int Pick(int n) { return int(random() % unsigned(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }
    int Between(int low, int high) { return low + Pick(high - low + 1); }

    Event Next() {
        // Weights of the kinds, in the order of Kind. Quits are rare, so that
        // most applications live through a few takes.
        static constexpr std::array<int, 15> kWeights{96, 32, 56, 24, 16, 12, 24, 24, 12, 12, 88, 20, 8, 1, 1};
        int roll = Pick(std::accumulate(kWeights.begin(), kWeights.end(), 0));
        std::size_t kind = 0;
        while (roll >= kWeights[kind]) roll -= kWeights[kind++];
        return Make(Kind(kind));
    }

    Event Make(Kind kind) {
        switch (kind) {
            case Kind::kKey: {
                const char key = kSingleKeys[Pick(std::size(kSingleKeys))];
                const UInt32 modifiers = key == '1' ? (Chance(70) ? controlKey : kKeyModifiers[Pick(7)])
                                                    : (Chance(85) ? 0 : kKeyModifiers[Pick(7)]);
                return {kind, key, int(modifiers), Chance(15)};
            }
            case Kind::kMenuKey: return {kind, CommandWithKeysIndex()};
            case Kind::kCommand: return {kind, CommandIndex()};
            case Kind::kClickMain: return {kind, Between(-10, 620), Between(-10, 1010), Chance(50) ? 0 : Between(1, 4)};
            case Kind::kDragMain:
                return {kind,
                        Between(0, 600),
                        Between(0, 1000),
                        Between(-40, 640),
                        Between(-40, 1040),
                        Between(-40, 640),
                        Between(-40, 1040)};
            case Kind::kHeldDrag:
                return {kind,
                        Between(0, 600),
                        Between(0, 1000),
                        Between(-40, 640),
                        Between(-40, 1040),
                        Chance(80) ? kRelease : Pick(kDragEnds)};
            case Kind::kClickBar:
                // Most clicks go to the bar (rows 135 to 149), some near it or anywhere.
                return {kind, Chance(70) ? Between(130, 155) : Between(0, 159), Between(0, 899),
                        Chance(70) ? 0 : Between(1, 4)};
            case Kind::kButton: return {kind, Pick(std::size(kButtons))};
            case Kind::kTypedTime: return {kind, Pick(std::size(kTypedTexts)), Pick(std::size(kTypedTexts))};
            case Kind::kResize: return {kind, Chance(15) ? 0 : Between(1, 1000), Chance(15) ? 0 : Between(1, 640)};
            case Kind::kSound: return {kind, Chance(20) ? 0 : Between(1, 25)};
            case Kind::kDevice: return {kind, Pick(kDevices)};
            case Kind::kSaveAnswer: return {kind, Pick(kSaveAnswers)};
            case Kind::kQuit: return {kind, Pick(kQuitWays)};
            case Kind::kQuitInDialog: return {kind, Pick(kDialogs), Pick(kSigterm + 1)};
        }
        return {kind};
    }

    // Starts and stops come more often than the other commands, so that much
    // of a sequence runs while recording.
    int CommandIndex() {
        if (Chance(40)) {
            const UInt32 wanted = Chance(55) ? 'rec+' : 'rec-';
            for (std::size_t i = 0; i < gCommands.size(); ++i) {
                if (gCommands[i].id == wanted) return int(i);
            }
        }
        return Pick(int(gCommands.size()));
    }

    int CommandWithKeysIndex() {
        std::vector<int> withKeys;
        for (std::size_t i = 0; i < gCommands.size(); ++i) {
            if (!gCommands[i].keys.isEmpty()) withKeys.push_back(int(i));
        }
        return withKeys.at(std::size_t(Pick(int(withKeys.size()))));
    }

    std::mt19937 random;
};

// ---- The watchdog ----

// Aborts the program when one event takes longer than the limit: a hang would
// otherwise stop the whole test run without saying where.
class Watchdog {
public:
    Watchdog() : thread([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex);
            ending = true;
        }
        wake.notify_all();
        thread.join();
    }
    // what: the event under way; sequence: what led up to it, which is
    // printed only when the event hangs.
    void Arm(std::string what, std::string sequence = {}) {
        std::lock_guard lock(mutex);
        label = std::move(what);
        leadingUp = std::move(sequence);
        deadline = std::chrono::steady_clock::now() + kLimit;
        armed = true;
    }
    void Disarm() {
        std::lock_guard lock(mutex);
        armed = false;
    }

private:
    static constexpr std::chrono::seconds kLimit{30};

    void Watch() {
        std::unique_lock lock(mutex);
        while (!ending) {
            wake.wait_for(lock, std::chrono::milliseconds(200));
            if (armed && std::chrono::steady_clock::now() > deadline) {
                std::fprintf(stderr,
                             "monkey: no answer for %lld s at %s\nthe events since the application started:\n%s",
                             static_cast<long long>(kLimit.count()), label.c_str(), leadingUp.c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::string label;
    std::string leadingUp;
    std::chrono::steady_clock::time_point deadline;
    bool armed = false;
    bool ending = false;
    std::thread thread;
};

// ---- Crashes ----

// A crash inside the application prints the events that led to it; then the
// handler that was there before (the default, or a sanitizer's) takes over.
class CrashReport {
public:
    CrashReport() {
        struct sigaction action {};
        action.sa_handler = OnCrash;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous[i]);
#ifdef __SANITIZE_ADDRESS__
        __sanitizer_set_death_callback(Print);
#endif
    }
    ~CrashReport() {
#ifdef __SANITIZE_ADDRESS__
        __sanitizer_set_death_callback(nullptr);
#endif
        for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous[i], nullptr);
        text = nullptr;
    }
    // The text stays unchanged while an event runs.
    static void Note(const std::string* events) { text = events; }

private:
    static constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

    static void Print() {
        const std::string* events = text;
        if (!events) return;
        constexpr char kHeading[] = "monkey: the application crashed after these events since it started:\n";
        [[maybe_unused]] auto n = write(STDERR_FILENO, kHeading, sizeof kHeading - 1);
        n = write(STDERR_FILENO, events->data(), events->size());
    }
    // A fault repeats when the handler returns and then meets the previous
    // handler; an abort raises its signal again by itself.
    static void OnCrash(int signal) {
        Print();
        text = nullptr;
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            if (kSignals[i] == signal) sigaction(signal, &previous[i], nullptr);
        }
    }

    static inline std::atomic<const std::string*> text = nullptr;
    static inline struct sigaction previous[std::size(kSignals)] = {};
};

// ---- Running a sequence ----

struct Failure {
    std::string invariant;  // what broke; shrinking keeps it
    std::string detail;
    std::size_t step = 0;
};

// What a run went through, printed so a reader sees what the seed covered.
struct Coverage {
    int whileRecording = 0, starts = 0, stops = 0, beeps = 0, applications = 0;
};

// What the invariants compare with after an event.
struct Before {
    bool recording;
    int beeps;
};

class Monkey {
public:
    Monkey(Watchdog& watchdog, std::string seedName, const QString& folder)
        : watchdog(watchdog), seedName(std::move(seedName)), folder(folder), sweep(SweepWithNoise(88200)) {}

    std::optional<Failure> Run(const std::vector<Event>& events) {
        coverage = {};
        Start();
        std::optional<Failure> failure;
        std::string leadingUp;
        for (std::size_t step = 0; step < events.size() && !failure; ++step) {
            const std::string event = Describe(events[step]);
            leadingUp += "  " + std::to_string(step) + ": " + event + "\n";
            watchdog.Arm(seedName + ", step " + std::to_string(step) + ": " + event, leadingUp);
            CrashReport::Note(&leadingUp);
            failure = Apply(events[step]);
            if (failure) failure->step = step;
            // The application ends; the next events meet a new one, and a
            // hang or crash report lists the events since it started.
            if (ApplicationQuitRequested()) {
                Start();
                leadingUp.clear();
            }
        }
        watchdog.Arm(seedName + ": closing the application");
        harness.reset();
        CrashReport::Note(nullptr);
        watchdog.Disarm();
        return failure;
    }

    const Coverage& Covered() const { return coverage; }

private:
    MainWindow& Main() { return *harness->App().GetMainWindow(); }
    SoundSourceInterface& Input() { return *harness->App().GetSoundSourceInterface(); }
    RamSoundBuffer& Buffer() { return *harness->App().GetRamSoundBuffer(); }
    WindowBufferPosition& Position() { return *harness->App().GetWindowBufferPosition(); }
    WindowRef MainWindowRef() { return Main().GetMainWindow(); }
    WindowRef NavigationWindow() { return Position().GetWindow(); }

    void Start() {
        ++coverage.applications;
        harness.reset();
        harness = std::make_unique<AppHarness>();
        // Sizes below the interface's minimum are reached as a platform without it would allow.
        GetWindowContentWidget(MainWindowRef())->setMinimumSize(0, 0);
        saveAnswer = kCancel;
        ScriptSave();
        SetSoundSettingsDialogScript([](SoundInputDevice& device, SoundOutputDevice&) { device.SetInputLevel(0.5); });
    }

    std::optional<QString> SaveAnswerPath() const {
        switch (saveAnswer) {
            case kFileInTheFolder: return folder + "/take.aiff";
            case kFileInAMissingFolder: return folder + "/missing/take.aiff";
            default: return std::nullopt;
        }
    }
    void ScriptSave() { harness->ScriptSaveAnswer(SaveAnswerPath()); }

    std::optional<Failure> Apply(const Event& e) {
        const Before before{Input().GetIsRecording(), BeepCount()};
        const int expectedBeeps = ExpectedBeeps(e);
        keyEquivalentIgnored = false;
        Perform(e);
        if (keyEquivalentIgnored) return Failure{"key equivalent", "the key equivalent did not choose its command"};
        return Check(before, expectedBeeps, !ApplicationQuitRequested());
    }

    // Exactly the refusals beep: an input that does not start or stop, an
    // input that breaks down during a take, a save that fails, and playing
    // while recording or with nothing to play. Moves of the view browse a take
    // without a beep. Refused keys are silent.
    int ExpectedBeeps(const Event& e) {
        const bool recording = Input().GetIsRecording();
        const SoundInputScript& device = harness->Sound();
        switch (e.kind) {
            case Kind::kKey:
                if (e.a == ' ' && recording) return device.refuseStop ? 1 : 0;
                return e.a == ' ' && !e.c ? PlayBeeps() : 0;
            case Kind::kMenuKey:
            case Kind::kCommand: return CommandBeeps(gCommands.at(std::size_t(e.a)).id);
            case Kind::kSound: return recording && device.failed && MainObject::GetIdleEventTimer() ? 1 : 0;
            default: return 0;
        }
    }

    int CommandBeeps(UInt32 id) {
        const bool recording = Input().GetIsRecording();
        switch (id) {
            case 'rec+': return !recording && harness->Sound().refuseStart ? 1 : 0;
            case 'rec-': return recording && harness->Sound().refuseStop ? 1 : 0;
            case 'svaf':
                return Buffer().GetBufferNumRecordedShorts() > 0 && saveAnswer == kFileInAMissingFolder ? 1 : 0;
            case 'svsl': return SaveSelectionBeeps();
            case 'play': return PlayBeeps();
            case 'expp':
                return harness->App().GetMainWindow()->GetNumberOfPanels() == 0 || saveAnswer == kFileInAMissingFolder
                           ? 1
                           : 0;
            case 'rfqv': case 'nfqv': case 'fqbw': case 'fqhm': return LiveSpectrumShown() ? 0 : SectionRefused();
            case 'rtmv': case 'ntmv': case 'tmit': return SectionRefused();
            case 'svfp': case 'svtp': case 'svft': case 'svtt':
                return SectionRefused() || saveAnswer == kFileInAMissingFolder ? 1 : 0;
            case 'svst': return SectionRefused() || saveAnswer == kFileInAMissingFolder || !IsTableOrEmpty() ? 1 : 0;
            case 'bdsl': return ZoomBeeps();
            case 'sadd': return NoSelectionRecorded() ? 1 : 0;
            case 'snxt': case 'sprv': return SelectionTableEmpty() ? 1 : 0;
            case 'ssav': return saveAnswer == kFileInAMissingFolder ? 1 : 0;
            default: return 0;
        }
    }

    // The analyses refuse a section they cannot measure, with a beep; while
    // recording with no selection the frequency window shows the live spectrum.
    int SectionRefused() {
        Measuring& measuring = *harness->App().GetCapabilities()->GetMeasuring();
        const SoundSection section = measuring.Section();
        return CheckSection(section, measuring.GetSettings()) ? 1 : 0;
    }
    bool LiveSpectrumShown() {
        return Input().GetIsRecording() && !harness->App().GetMainWindow()->GetMainWindowSelection()->HasSelection();
    }
    // A selection table is added to only where the file is missing, empty,
    // or a table with the same columns: one the Selections menu saved, with
    // its Annotation and other columns, is refused.
    bool IsTableOrEmpty() const {
        const std::optional<QString> path = SaveAnswerPath();
        QFile file(path.value_or(QString()));
        if (!path || !file.open(QIODevice::ReadOnly)) return true;
        const QByteArray first = file.readLine();
        const bool blank = first.trimmed().isEmpty() && file.readAll().trimmed().isEmpty();
        return blank || first.trimmed() == QByteArray::fromStdString(JoinedLine(SelectionTableColumns())).trimmed();
    }

    // Adding the selection to the table beeps when it holds none of the take.
    bool NoSelectionRecorded() {
        int64_t first = 0, count = 0;
        MainWindowSelection& selection = *harness->App().GetMainWindow()->GetMainWindowSelection();
        return !selection.CalculateSampleRange(Buffer().GetBufferNumRecordedShorts(), &first, &count);
    }
    bool SelectionTableEmpty() {
        return harness->App().GetCapabilities()->GetSelectionsMenu()->GetModel().rowCount() == 0;
    }

    // Saving the selection beeps when the selection holds none of the take,
    // and when the save fails.
    int SaveSelectionBeeps() {
        int64_t first = 0, count = 0;
        MainWindowSelection& selection = *harness->App().GetMainWindow()->GetMainWindowSelection();
        if (!selection.CalculateSampleRange(Buffer().GetBufferNumRecordedShorts(), &first, &count)) return 1;
        return saveAnswer == kFileInAMissingFolder ? 1 : 0;
    }

    // Zooming to the selection's band beeps without a selection, and for a
    // band the view cannot show (the dialogs of typed values are cancelled).
    int ZoomBeeps() {
        MainWindow& main = *harness->App().GetMainWindow();
        const MainWindowSelection& selection = *main.GetMainWindowSelection();
        if (!selection.HasSelection()) return 1;
        const FrequencyBand band = BandOfSelection(main.GetPageGeometry(), selection.GetSelectionRect());
        const SoundAnalyzer& analyzer = *harness->App().GetSoundAnalyzer();
        return BandRefusal(analyzer.GetView().scale, band.low, band.high, analyzer.GetTopFrequency(),
                           analyzer.GetTransformSize() / 2)
                   ? 1
                   : 0;
    }

    // A start of playing beeps while recording, or when the selection or the
    // window holds none of the take; a stop never does.
    int PlayBeeps() {
        SoundPlayer& player = *harness->App().GetSoundPlayer();
        if (player.GetIsPlaying()) return 0;
        int64_t first = 0, count = 0;
        return Input().GetIsRecording() || !player.CalculatePlayRange(&first, &count) ? 1 : 0;
    }

    std::optional<Failure> Check(const Before& before, int expectedBeeps, bool running) {
        const int beeps = BeepCount() - before.beeps;
        coverage.beeps += beeps;
        coverage.whileRecording += before.recording ? 1 : 0;
        coverage.starts += running && !before.recording && Input().GetIsRecording() ? 1 : 0;
        coverage.stops += running && before.recording && !Input().GetIsRecording() ? 1 : 0;
        if (beeps != expectedBeeps) {
            return Failure{"beeps",
                           std::to_string(beeps) + " beeps where " + std::to_string(expectedBeeps) + " were due"};
        }
        if (!running) return std::nullopt;
        const SInt32 position = Position().GetWindowPositionInBuffer();
        const int recorded = Buffer().GetBufferNumRecordedShorts();
        if (position < 0 || position > recorded) {
            return Failure{"position", "window position " + std::to_string(position) + " outside [0, " +
                                           std::to_string(recorded) + "]"};
        }
        if (Input().GetIsRecording() && !MainObject::GetIdleEventTimer()) {
            return Failure{"idle", "recording, but no idle pass takes the sound"};
        }
        if (before.recording && !Input().GetIsRecording()) return CheckPictureAfterStop();
        return std::nullopt;
    }

    std::optional<Failure> CheckPictureAfterStop() {
        const QImage shown = WindowPixels(MainWindowRef());
        Main().RedrawWholeWindow();
        if (shown != WindowPixels(MainWindowRef())) {
            return Failure{"picture", "after the stop the window differs from a whole redraw at position " +
                                          std::to_string(Position().GetWindowPositionInBuffer())};
        }
        return std::nullopt;
    }

    void Perform(const Event& e) {
        switch (e.kind) {
            case Kind::kKey: harness->Key(char(e.a), UInt32(e.b), e.c ? kEventRawKeyRepeat : kEventRawKeyDown); break;
            case Kind::kMenuKey: PressKeyEquivalent(FindMenuCommand(gCommands.at(std::size_t(e.a)).id)); break;
            case Kind::kCommand: harness->Command(gCommands.at(std::size_t(e.a)).id); break;
            case Kind::kClickMain:
                harness->Click(MainWindowRef(), Point{SInt16(e.a), SInt16(e.b)}, kClickModifiers[e.c]);
                break;
            case Kind::kDragMain:
                harness->Drag(MainWindowRef(), Point{SInt16(e.a), SInt16(e.b)},
                              {Point{SInt16(e.c), SInt16(e.d)}, Point{SInt16(e.e), SInt16(e.f)}});
                break;
            case Kind::kHeldDrag: HeldDrag(e); break;
            case Kind::kClickBar:
                harness->Click(NavigationWindow(), Point{SInt16(e.a), SInt16(e.b)}, kClickModifiers[e.c]);
                break;
            case Kind::kButton:
                QTest::mouseClick(ControlWidget(NavigationWindow(), kButtons[e.a].signature, kButtons[e.a].id),
                                  Qt::LeftButton);
                break;
            case Kind::kTypedTime: TypeTime(kTypedTexts[e.a], kTypedTexts[e.b]); break;
            case Kind::kResize: SizeWindow(MainWindowRef(), SInt16(e.a), SInt16(e.b), true); break;
            case Kind::kSound: DeliverSound(e.a); break;
            case Kind::kDevice: SetDevice(Device(e.a)); break;
            case Kind::kSaveAnswer:
                saveAnswer = SaveAnswer(e.a);
                ScriptSave();
                break;
            case Kind::kQuit: Quit(QuitWay(e.a)); break;
            case Kind::kQuitInDialog: QuitInDialog(Dialog(e.a), QuitWay(e.b)); break;
        }
    }

    // Key equivalents act from the active window, so a window is made active
    // first, as the user's click on it would: the main window, or the
    // navigation window while the main window is too small to be shown.
    void PressKeyEquivalent(QAction* action) {
        QWidget* receiver = GetWindowContentWidget(MainWindowRef());
        if (!Activate(receiver->window())) {
            receiver = GetWindowContentWidget(NavigationWindow());
            Activate(receiver->window());
        }
        const QKeyCombination key = action->shortcut()[0];
        int chosen = 0;
        const QMetaObject::Connection counting = QObject::connect(action, &QAction::triggered, [&] { ++chosen; });
        QTest::keyClick(receiver, key.key(), key.keyboardModifiers());
        QObject::disconnect(counting);
        keyEquivalentIgnored = chosen != 1;
    }

    static bool Activate(QWidget* window) {
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            QCoreApplication::processEvents();
        }
        return QApplication::activeWindow() == window;
    }

    // The press and the move without the button come inside the window: the
    // window system tells the application of a move outside its windows only
    // while a button holds the mouse for it. Qt drops a move to where the
    // mouse already is, so the held move goes elsewhere. An empty window takes
    // no press.
    void HeldDrag(const Event& e) {
        Rect bounds;
        GetPortBounds(GetWindowPort(MainWindowRef()), &bounds);
        if (bounds.right == 0 || bounds.bottom == 0) return;
        auto inside = [&](int v, int h) {
            return Point{SInt16(std::clamp(v, 0, bounds.bottom - 1)), SInt16(std::clamp(h, 0, bounds.right - 1))};
        };
        HeldButton mouse(MainWindowRef());
        const Point lost = inside(e.c, e.d);
        const bool lostIsTo = lost.v == e.c && lost.h == e.d;
        const Point to{SInt16(lostIsTo ? e.c + 1 : e.c), SInt16(e.d)};
        std::function<void()> end;
        switch (DragEnd(e.e)) {
            case kRelease:
                end = [&] { mouse.Send(to, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease); };
                break;
            case kDragQuitCommand: end = [this] { Quit(kQuitCommand); }; break;
            case kDragQuitEvent: end = [this] { Quit(kQuitEvent); }; break;
            case kDragSigterm: end = [] { std::raise(SIGTERM); }; break;
            case kLostRelease: end = [&] { mouse.Send(lost, Qt::NoButton, Qt::NoButton, QEvent::MouseMove); }; break;
            default: end = [&] { mouse.Send(to, Qt::NoButton, Qt::RightButton, QEvent::MouseButtonRelease); }; break;
        }
        mouse.Press(inside(e.a, e.b), {[&] { mouse.Send(to, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove); }, end});
    }

    void TypeTime(const char* minutes, const char* seconds) {
        for (auto [signature, id, text] : {std::tuple{'min ', 5, minutes}, std::tuple{'sec ', 6, seconds}}) {
            const ControlID controlID{OSType(signature), id};
            ControlRef field;
            if (GetControlByID(NavigationWindow(), &controlID, &field) != noErr) continue;
            SetControlData(field, kControlEditTextPart, kControlEditTextTextTag, long(std::strlen(text)), text);
        }
        QTest::mouseClick(ControlWidget(NavigationWindow(), 'goto', 7), Qt::LeftButton);
    }

    // Chunks of 1/50 s arrive, then the clock runs on for a few idle passes.
    // The input hands sound over only while started; what it could not hand
    // over is dropped, so no chunk waits for a later take.
    void DeliverSound(int chunks) {
        for (int i = 0; i < chunks; ++i) {
            const auto first = sweep.begin() + long(soundOffset);
            harness->Sound().QueueSamples(std::vector<int16_t>(first, first + 882), 882);
            soundOffset = (soundOffset + 882) % (sweep.size() - 882);
        }
        harness->Clock().Run(0.0125);
        harness->Sound().queue.clear();
    }

    void SetDevice(Device device) {
        SoundInputScript& script = harness->Sound();
        switch (device) {
            case kBreaksDown: script.failed = true; break;
            case kWorksAgain: script.failed = false; break;
            case kRefusesStart: script.refuseStart = true; break;
            case kStarts: script.refuseStart = false; break;
            case kRefusesStop: script.refuseStop = true; break;
            default: script.refuseStop = false; break;
        }
    }

    void Quit(QuitWay way) {
        switch (way) {
            case kQuitCommand: harness->Command(kHICommandQuit); break;
            case kQuitEvent: SendQuitAppleEvent(); break;
            case kSigterm: RaiseSigterm(); break;
            default: CloseMainWindow(); break;
        }
    }

    // The signal arrives through the event loop; outside one, the test runs
    // the loop until it has.
    static void RaiseSigterm() {
        std::raise(SIGTERM);
        for (int i = 0; i < 100 && !ApplicationQuitRequested(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    void CloseMainWindow() { GetWindowContentWidget(MainWindowRef())->window()->close(); }

    // The about box runs its real modal loop, which the quit must end; the
    // other dialogs are scripted, and the quit comes while they are asked.
    void QuitInDialog(Dialog dialog, QuitWay way) {
        switch (dialog) {
            case kAboutBox: {
                QObject context;
                SetAppModalLoopScript({});
                QTimer::singleShot(0, &context, [this, way] { Quit(way); });
                harness->Command('abou');
                SetAppModalLoopScript([](WindowRef window) {
                    const ControlID ok{'abok', 1};
                    ControlRef button;
                    if (GetControlByID(window, &ok, &button) == noErr) SendControlHit(button);
                });
                break;
            }
            case kSaveDialog:
                SetSaveDialogScript([this, way]() -> std::optional<QString> {
                    Quit(way);
                    return std::nullopt;
                });
                harness->Command('svaf');
                ScriptSave();
                break;
            default:
                SetSoundSettingsDialogScript([this, way](SoundInputDevice&, SoundOutputDevice&) { Quit(way); });
                harness->Command('sett');
                SetSoundSettingsDialogScript([](SoundInputDevice& device, SoundOutputDevice&) { device.SetInputLevel(0.5); });
                break;
        }
    }

    Watchdog& watchdog;
    std::string seedName;
    QString folder;
    std::vector<int16_t> sweep;
    std::size_t soundOffset = 0;
    SaveAnswer saveAnswer = kCancel;
    Coverage coverage;
    bool keyEquivalentIgnored = false;
    std::unique_ptr<AppHarness> harness;
};

// ---- Shrinking ----

// Delta debugging: removes ever smaller runs of events while the same
// invariant still breaks. Each try reruns from a new application; the tries
// stop after a minute, leaving the shortest sequence found by then.
std::vector<Event> Shrink(Monkey& monkey, std::vector<Event> events, const std::string& invariant) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    auto inTime = [&] { return std::chrono::steady_clock::now() < deadline; };
    auto stillFails = [&](const std::vector<Event>& candidate) {
        const std::optional<Failure> failure = monkey.Run(candidate);
        return failure && failure->invariant == invariant;
    };
    for (std::size_t chunk = events.size() / 2; chunk >= 1 && inTime(); chunk /= 2) {
        for (std::size_t first = 0; first < events.size() && inTime();) {
            std::vector<Event> candidate(events.begin(), events.begin() + long(first));
            candidate.insert(candidate.end(), events.begin() + long(std::min(events.size(), first + chunk)),
                             events.end());
            if (stillFails(candidate)) {
                events = std::move(candidate);
            } else {
                first += chunk;
            }
        }
    }
    return events;
}

// ---- The seeds ----

struct SeedCase {
    const char* name;
    unsigned seed;
    int events;
};

void PrintTo(const SeedCase& c, std::ostream* out) { *out << c.name; }

class Monkeys : public ::testing::TestWithParam<SeedCase> {};

TEST_P(Monkeys, KeepTheInvariantsAfterEveryEvent) {
    const SeedCase& c = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    NoteMenuCommands();
    Watchdog watchdog;
    CrashReport crashReport;
    Monkey monkey(watchdog, std::string("seed ") + c.name, folder.path());
    std::vector<Event> events = Generator(c.seed).Sequence(c.events);
    const std::optional<Failure> failure = monkey.Run(events);
    const Coverage& covered = monkey.Covered();
    std::printf("seed %s: %zu events, %d while recording, %d starts, %d stops, %d beeps, %d applications\n", c.name,
                events.size(), covered.whileRecording, covered.starts, covered.stops, covered.beeps,
                covered.applications);
    if (failure) {
        events.resize(failure->step + 1);
        const std::vector<Event> shortest = Shrink(monkey, events, failure->invariant);
        const std::optional<Failure> last = monkey.Run(shortest);
        ADD_FAILURE() << "seed " << c.name << " (" << c.seed << "): " << failure->invariant << " at step "
                      << failure->step << ": " << failure->detail << "\nshortest failing sequence (" << shortest.size()
                      << " events, ends with: " << (last ? last->detail : "no failure") << "):\n"
                      << DescribeAll(shortest);
    }
    SetSoundSettingsDialogScript({});
    SetSaveDialogScript({});
}

INSTANTIATE_TEST_SUITE_P(Monkey, Monkeys,
                         ::testing::Values(SeedCase{"Seed1", 1, 3000}, SeedCase{"Seed7", 7, 3000},
                                           SeedCase{"Seed42", 42, 3000}, SeedCase{"Seed1234", 1234, 3000},
                                           SeedCase{"Seed90210", 90210, 3000}, SeedCase{"Seed271828", 271828, 3000}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
