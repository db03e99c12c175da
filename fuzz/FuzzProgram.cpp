#include "FuzzProgram.h"

#include "Alerts.h"
#include "Application.h"
#include "OfferQuestion.h"
#include "OpenDialog.h"
#include "ProgressBox.h"
#include "SaveDialog.h"
#include "SaveQuestion.h"
#include "ScriptedSoundInput.h"
#include "ScriptedSoundOutput.h"
#include "SettingsStore.h"
#include "ValuesDialog.h"
#include "Toolbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <utility>

namespace fuzzing {

namespace {

ToolboxApplication* gApplication = nullptr;
QTemporaryDir* gFolder = nullptr;
std::vector<ShownAlert> gAlerts;
RecoveryAnswer gRecoveryAnswer = RecoveryAnswer::kRecover;
bool gAskedToRecover = false;
int gSettingsFolders = 0;

// The offscreen platform warns about window operations it cannot perform;
// those warnings say nothing about the input.
QtMessageHandler gStandardHandler = nullptr;

void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    gStandardHandler(type, context, message);
}

void PutScriptsInPlace() {
    SetSoundInputDeviceFactory(
        [] { return std::make_unique<ScriptedSoundInput>(std::make_shared<SoundInputScript>()); });
    SetSoundOutputDeviceFactory(
        [] { return std::make_unique<ScriptedSoundOutput>(std::make_shared<SoundOutputScript>()); });
    SetSaveDialogScript([] { return std::nullopt; });
    SetOpenDialogScript([] { return std::nullopt; });
    SetProgressBoxScript([](double) { return true; });
    SetTypedValuesScript([](const QString&, const std::vector<TypedField>&) -> std::optional<std::vector<QString>> {
        return std::nullopt;
    });
    // A take given up for an opened file is what the user chose to do.
    SetSaveQuestionScript([](const QString&, const QString&) { return SaveAnswer::kDiscard; });
    SetRecoveryQuestionScript([](const QString&, const QString&) {
        gAskedToRecover = true;
        return gRecoveryAnswer;
    });
    // A table found beside an opened file is another reader's input.
    SetOfferQuestionScript([](const QString&, const QString&) { return false; });
    SetStandardAlertScript([](AlertType type, const QString& error, const QString& explanation) {
        gAlerts.push_back(ShownAlert{type, error, explanation});
        return kAlertStdAlertOKButton;
    });
    // The about box at start-up closes itself with its own button.
    SetAppModalLoopScript([](WindowRef window) {
        const ControlID ok{'abok', 1};
        ControlRef button;
        if (GetControlByID(window, &ok, &button) == noErr) SendControlHit(button);
    });
}

}  // namespace

void StartApplication(int* argc, char*** argv) {
    if (gApplication) return;
    gStandardHandler = qInstallMessageHandler(QuietMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gFolder = new QTemporaryDir();
    if (!gFolder->isValid()) Require(false, "a temporary folder for the run");
    // libFuzzer ends the process with exit(), past every object of main's.
    std::atexit([] { delete gFolder; });
    qputenv("XDG_STATE_HOME", gFolder->filePath("state").toUtf8());
    QDir().mkpath(gFolder->filePath("scratch"));
    FreshSettingsFile();
    gApplication = new ToolboxApplication(*argc, *argv);
    PutScriptsInPlace();
}

std::vector<ShownAlert> TakeAlerts() { return std::exchange(gAlerts, {}); }

QString ScratchFolder() { return gFolder->filePath("scratch"); }

QString FirstTakeFilePath() { return gFolder->filePath("state/TarvolinLive/take-1"); }

QString FreshSettingsFile() {
    const QString previous = gFolder->filePath(QString("settings-%1").arg(gSettingsFolders));
    QDir(previous).removeRecursively();
    const QString folder = gFolder->filePath(QString("settings-%1").arg(++gSettingsFolders));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    return folder + "/TarvolinLive/TarvolinLive.conf";
}

void WriteFileOrDie(const QString& path, const uint8_t* data, std::size_t size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    if (!written) Require(false, qPrintable("the input written to " + path));
}

ProgramRun::ProgramRun(RecoveryAnswer recoveryAnswer) {
    gRecoveryAnswer = recoveryAnswer;
    gAskedToRecover = false;
    // The dialogs' folder is the one thing a run keeps outside its objects.
    SetDialogFolder(QString());
    ResetApplicationQuitRequest();
    mainObject = std::make_unique<MainObject>();
    askedToRecover = gAskedToRecover;
}

// The quit comes while the event loop runs, as it does in the program, and
// stores the settings.
ProgramRun::~ProgramRun() {
    ResetApplicationQuitRequest();
    QTimer::singleShot(0, qApp, [] { QuitApplicationEventLoop(); });
    mainObject->Run();
    mainObject.reset();
    RemoveApplicationEventHandlers();
    ResetApplicationQuitRequest();
}

}  // namespace fuzzing
