/*
 * Puts an application object under test by first replacing its clock, sound devices, settings
 * store, dialogs, questions, alerts and modal loop through process-wide hooks, then creating it.
 * The constructors lead to Build, and the destructor quits the application, destroys it and clears
 * the hooks again. Tests then drive it with commands, keys, mouse events and control hits, while
 * time passes only as the fake clock is run, which fires the due timers. Several hooks capture the
 * harness and write what they were asked into its lists, so the harness must outlive the
 * application object.
 */
#include "AppHarness.h"

#include "GWorldWrapper.h"
#include "HelpWindow.h"
#include "OfferQuestion.h"
#include "MainWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <thread>

FakeClock::FakeClock() {
    // The source reads this object's own time through the captured pointer, so a FakeClock must
    // stay where it was constructed.
    SetClockSource([this] { return now; });
}

FakeClock::~FakeClock() { SetClockSource({}); }

void FakeClock::Run(double seconds, double step) {
    // The end is fixed up front and the last step is cut to land on it: Run(0.004) with the
    // default step fires timers at 0.0025 and again at 0.004. A zero or negative duration fires
    // nothing, and step must be positive or the loop would not end.
    const double end = now + seconds;
    while (now < end) {
        now = std::min(end, now + step);
        FireDueTimers();
    }
}

AppHarness::AppHarness() : AppHarness(StartUpAboutBox::kClosesItself) {}

AppHarness::AppHarness(std::function<std::unique_ptr<SoundInputDevice>()> factory,
                       std::function<std::unique_ptr<SoundOutputDevice>()> outputFactory) {
    Build(std::move(factory), std::move(outputFactory), StartUpAboutBox::kClosesItself);
}

AppHarness::AppHarness(StartUpAboutBox aboutBox) {
    // The factory holds a share of the same script that Sound() returns, so samples a test queues
    // later reach the device. The empty second argument makes Build supply the scripted output.
    Build([script = sound] { return std::make_unique<ScriptedSoundInput>(script); }, {}, aboutBox);
}

// A null argument replaces the member's default script, which is how Build knows to leave the
// settings store factory unset.
AppHarness::AppHarness(std::shared_ptr<SettingsScript> settings, bool resetSettings)
    : settings(std::move(settings)), resetSettings(resetSettings) {
    Build([script = sound] { return std::make_unique<ScriptedSoundInput>(script); }, {}, StartUpAboutBox::kClosesItself);
}

// The answer is set before Build runs because start-up may already ask the question;
// ScriptRecoveryAnswer, called on a finished harness, would be too late for that.
AppHarness::AppHarness(RecoveryAnswer answer) : recoveryAnswer(answer) {
    Build([script = sound] { return std::make_unique<ScriptedSoundInput>(script); }, {}, StartUpAboutBox::kClosesItself);
}

void AppHarness::Build(std::function<std::unique_ptr<SoundInputDevice>()> factory,
                       std::function<std::unique_ptr<SoundOutputDevice>()> outputFactory, StartUpAboutBox aboutBox) {
    // Taken before the application exists, so beeps during start-up count too: with 3 beeps before
    // and 5 now, Beeps() gives 2.
    beepsAtStart = BeepCount();
    ResetApplicationQuitRequest();
    SetSoundInputDeviceFactory(std::move(factory));
    if (!outputFactory) outputFactory = [script = output] { return std::make_unique<ScriptedSoundOutput>(script); };
    SetSoundOutputDeviceFactory(std::move(outputFactory));
    SetSettingsStoreFactory({});
    if (settings) {
        SetSettingsStoreFactory([script = settings] { return std::make_unique<ScriptedSettingsStore>(script); });
    }
    SetDialogFolder(QString());
    SetSaveDialogScript([] { return std::nullopt; });
    SetOpenDialogScript([] { return std::nullopt; });
    SetProgressBoxScript([](double) { return true; });
    ScriptTypedValues(std::nullopt);
    // The question hooks read the answer member when asked, so a test can change the answer later
    // without installing the hook again.
    SetSaveQuestionScript([this](const QString& question, const QString&) {
        saveQuestions.push_back(question);
        return saveQuestionAnswer;
    });
    SetRecoveryQuestionScript([this](const QString& question, const QString&) {
        recoveryQuestions.push_back(question);
        return recoveryAnswer;
    });
    SetOfferQuestionScript([this](const QString& question, const QString&) {
        offerQuestions.push_back(question);
        return offerAnswer;
    });
    SetStandardAlertScript([this](AlertType type, const QString& error, const QString& explanation) {
        alerts.push_back(ShownAlert{type, error, explanation});
        return kAlertStdAlertOKButton;
    });
    // The about box at start-up closes itself with its own button.
    SetAppModalLoopScript([](WindowRef window) {
        const ControlID ok{'abok', 1};
        ControlRef button;
        if (GetControlByID(window, &ok, &button) == noErr) SendControlHit(button);
    });
    // Replaces the self-closing script set just above; it has to happen before the application
    // object is made, since the about box appears during start-up.
    if (aboutBox == StartUpAboutBox::kModalLoop) SetAppModalLoopScript({});
    mainObject = std::make_unique<MainObject>(resetSettings);
}

// The quit comes while the loop runs, as it does in the application: a quit
// that finds no loop running stays with Qt and would end the next test's
// dialogs and modal loops at once.
void AppHarness::Quit() {
    ResetApplicationQuitRequest();
    // A zero timer fires only once an event loop is running, which here is the one inside Run().
    QTimer::singleShot(0, qApp, [] { QuitApplicationEventLoop(); });
    mainObject->Run();  // removes the idle timer
}

// Quit needs the application object, so it comes first. The object is destroyed while the scripts
// are still installed, and the clock member goes only after this body, so teardown still runs on
// fake time.
AppHarness::~AppHarness() {
    Quit();
    mainObject.reset();
    RemoveApplicationEventHandlers();
    SetSoundInputDeviceFactory({});
    SetSoundOutputDeviceFactory({});
    SetSettingsStoreFactory({});
    SetDialogFolder(QString());
    SetSaveDialogScript({});
    SetSaveDialogFilterScript(QString());
    SetOpenDialogScript({});
    SetProgressBoxScript({});
    SetTypedValuesScript({});
    SetSaveQuestionScript({});
    SetRecoveryQuestionScript({});
    SetOfferQuestionScript({});
    SetStandardAlertScript({});
    SetAppModalLoopScript({});
    ResetApplicationQuitRequest();
}

void AppHarness::Command(UInt32 commandID) { ProcessHICommand(commandID); }

OSStatus AppHarness::Key(char character, UInt32 modifiers, EventKind kind, WindowRef window) {
    EventRef event;
    CreateEvent(nullptr, kEventClassKeyboard, kind, 0, 0, &event);
    SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, 1, &character);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    const OSStatus result =
        SendEventToEventTarget(event, window ? GetWindowEventTarget(window) : GetApplicationEventTarget());
    ReleaseEvent(event);
    return result;
}

Point LocalToGlobalIn(WindowRef window, Point local) {
    const QPoint global = GetWindowContentWidget(window)->mapToGlobal(QPoint(local.h, local.v));
    // Point stores the vertical coordinate first, QPoint the horizontal: a local point v 20, h 30
    // in content at global x 100, y 50 becomes v 70, h 130.
    return Point{SInt16(global.y()), SInt16(global.x())};
}

WindowRef FindWindowNamed(const QString& name) {
    for (WindowRef window : AllWindows()) {
        if (GetWindowName(window) == name) return window;
    }
    return nullptr;
}

QWidget* ControlWidget(WindowRef window, OSType signature, SInt32 id) {
    // Accepting null lets a caller pass on the result of FindWindowNamed unchecked.
    if (!window) return nullptr;
    for (QWidget* child : GetWindowContentWidget(window)->findChildren<QWidget*>()) {
        const QVariant childSignature = child->property("controlSignature");
        // The signature is kept on the widget as text and must be turned into its four-character
        // code to compare; signature and id must both match.
        if (childSignature.isValid() && StringToFourCC(childSignature.toString().toStdString()) == signature &&
            child->property("controlID").toInt() == id) {
            return child;
        }
    }
    return nullptr;
}

void TypeKeys(QWidget* receiver, const QString& text) {
    for (const QChar character : text) {
        // Qt's key codes of printable characters are their upper-case codes.
        const int key = character.toUpper().unicode();
        // The key code is upper case but the text keeps its case: "a" goes out as key 65 with text
        // "a", and a capital carries no Shift modifier.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(receiver, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(receiver, &release);
    }
}

void AppHarness::Click(WindowRef window, Point where, Qt::KeyboardModifiers modifiers) {
    QWidget* view = GetWindowContentWidget(window);
    const QPointF local(where.h, where.v);
    QMouseEvent press(QEvent::MouseButtonPress, local, view->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    // Only a press is sent, and it is handled before this returns; a release comes from the mouse
    // tracking queue, as Drag fills it.
    QApplication::sendEvent(view, &press);
}

void AppHarness::Drag(WindowRef window, Point from, const std::vector<Point>& through) {
    // The moves are queued before the press because tracking happens while Click is still
    // delivering it. Through B and C, the queue holds dragged B, dragged C, up C; with no points
    // it holds just an up at the start.
    for (const Point& p : through) QueueMouseTracking(LocalToGlobalIn(window, p), kMouseTrackingMouseDragged);
    QueueMouseTracking(LocalToGlobalIn(window, through.empty() ? from : through.back()), kMouseTrackingMouseUp);
    Click(window, from);
}

void AppHarness::HitControl(WindowRef window, OSType signature, SInt32 id) {
    const ControlID controlID{signature, id};
    ControlRef control;
    if (GetControlByID(window, &controlID, &control) == noErr) SendControlHit(control);
}

// Also stops when the idle timer is gone, since nothing would then drain the queue and the loop
// would never end.
void AppHarness::RecordQueuedSound() {
    while (!sound->queue.empty() && MainObject::GetIdleEventTimer()) clock.Run(0.0025);
    clock.Run(0.01);
}

void AppHarness::RecordInChunks(const std::vector<int16_t>& samples, int chunkSamples) {
    // 300 samples in chunks of 128 go in as 128, 128 and 44. chunkSamples must be positive, or
    // first would never advance.
    for (std::size_t first = 0; first < samples.size(); first += std::size_t(chunkSamples)) {
        const std::size_t last = std::min(samples.size(), first + std::size_t(chunkSamples));
        sound->QueueSamples(std::vector<int16_t>(samples.begin() + long(first), samples.begin() + long(last)),
                            chunkSamples);
        RecordQueuedSound();
    }
}

void AppHarness::ScriptSaveAnswer(std::optional<QString> path, const QString& filter) {
    // The answer stays in force for later save dialogs too, until another is scripted.
    SetSaveDialogScript([path] { return path; });
    SetSaveDialogFilterScript(filter);
}

void AppHarness::ScriptOpenAnswer(std::optional<QString> path) {
    SetOpenDialogScript([path] { return path; });
}

void AppHarness::ScriptTypedValues(std::optional<std::vector<QString>> texts) {
    SetTypedValuesScript([this, texts = std::move(texts)](const QString& title, const std::vector<TypedField>&) {
        typedValueTitles.push_back(title);
        return texts;
    });
}

void AppHarness::ScriptProgress(std::function<bool(double)> script) { SetProgressBoxScript(std::move(script)); }

QImage WindowPixels(WindowRef window) {
    CGrafPtr port = GetWindowPort(window);
    return PortToImage(*port, port->Bounds());
}

QImage ImagePixels(GWorldWrapper* image) {
    PixMapHandle pixels = image->GetSrcPixMap();
    return PortToImage(*pixels, pixels->Bounds());
}

WindowRef NewWindowFromInterfaceFile(const char* name) {
    IBNibRef nib;
    if (CreateNibReference("main", &nib) != noErr) return nullptr;
    WindowRef window = nullptr;
    CreateWindowFromNib(nib, name, &window);
    // The window outlives the reference it was created from, so the reference can be released
    // here.
    DisposeNibReference(nib);
    return window;
}

bool AppHarness::RunInRealTimeUntil(const std::function<bool()>& done, double limitSeconds) {
    // The limit is measured in real time, while each pass moves the fake clock 2.5 ms and sleeps
    // at least as long, so one second allows about 400 passes at most. done is tested before the
    // limit, so a condition that already holds succeeds even with a limit of zero.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        clock.Run(0.0025);
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::microseconds(2500));
    }
    return true;
}
