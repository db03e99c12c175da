/*
 * Turns a path from the open dialog, a drop or a direct call into the take in memory. Each way in
 * ends in OpenFile, which refuses while recording, asks the guard and then the optional check, and
 * reads into a block of its own. Only a finished read goes on to stop the player, replace the
 * take, clear the dropouts and show the result. The setters must have supplied the objects used
 * here before a file is opened; the dropout list and the two callbacks may be left unset.
 */
#include "SoundFileOpener.h"

#include "DataWindow.h"
#include "DropoutList.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"
#include "SoundFileReader.h"
#include "SoundPlayer.h"
#include "SoundSourceInterface.h"
#include "UnsavedTakeGuard.h"
#include "WindowBufferPosition.h"

#include <QFileInfo>
#include <cmath>
#include <cstdio>

namespace {

const EventTypeSpec kDropEvents[] = {{kEventClassWindow, kEventWindowFileDropped}};

const char* const kFileFilter =
    "Sound files (*.wav *.wave *.aif *.aiff *.aifc *.flac *.ogg *.oga *.opus *.mp3);;All files (*)";

QString DisplayName(const QString& path) { return QFileInfo(path).fileName(); }

// Minutes and seconds, as the readouts write them.
QString MinutesSeconds(double seconds) {
    // Floored first, so a part of a second never rounds up: 119.7 gives 119 and reads "1:59".
    const long whole = std::lround(std::floor(seconds));
    // Seconds are padded to two digits and minutes run on past 59: 65 gives "1:05" and 3725 gives
    // "62:05".
    return QString("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QChar('0'));
}

// Frees a block on every way out of the open.
class BlockHolder {
public:
    BlockHolder() : block(RamSoundBuffer::NewBlock()) {}
    ~BlockHolder() { RamSoundBuffer::FreeBlock(block); }
    BlockHolder(const BlockHolder&) = delete;
    BlockHolder& operator=(const BlockHolder&) = delete;
    char* block;
};

}  // namespace

void SoundFileOpener::SetMainWindow(MainWindow* window) {
    mainWindow = window;
    WindowRef theWindow = mainWindow->GetMainWindow();
    // Kept before any file name is put in the title, because ShowTake builds on it and ForgetFile
    // puts it back.
    plainTitle = GetWindowTitle(theWindow);
    AcceptFileDrops(theWindow);
    // The handler gets this object as its user data, so the opener must live as long as files can
    // be dropped on the window.
    InstallEventHandler(GetWindowEventTarget(theWindow), FileDroppedHandler, 1, kDropEvents, this, nullptr);
}

void SoundFileOpener::DoOpenCommand() {
    if (const std::optional<QString> path = AskOpenFileName("Open Sound File", kFileFilter)) OpenFile(*path);
}

void SoundFileOpener::OpenFile(const QString& path) {
    if (soundSourceInterface->GetIsRecording()) {
        SysBeep(1);
        return;
    }
    // The guard and the check come before the second block is allocated and the file is read, so a
    // refusal costs neither.
    if (!unsavedTakeGuard->MayGiveUpTake(UnsavedTakeGuard::kOpeningFile)) return;
    if (mayOpen && !mayOpen()) return;
    BlockHolder staging;
    if (!staging.block) {
        ReportFailure(path, "there is not enough memory for a second take beside this one");
        return;
    }
    SoundFileReader reader;
    SoundFileReader::Outcome outcome;
    {
        // The inner scope takes the progress box down before an alert is shown.
        ProgressBox progress(QString("Opening \"%1\"…").arg(DisplayName(path)));
        // The room is given in 16-bit samples, not bytes. The callback hands the progress box's
        // answer back to the reader.
        outcome = reader.Read(path, reinterpret_cast<int16_t*>(staging.block), ramSoundBuffer->GetBufferSizeShorts(),
                              [&progress](double fraction) { return progress.Update(fraction); });
    }
    // The user chose this, so no alert follows.
    if (outcome == SoundFileReader::kCancelled) return;
    if (outcome == SoundFileReader::kFailed) {
        ReportFailure(path, reader.GetFailure());
        return;
    }
    // The player reads the take in place, and the old one goes now.
    soundPlayer->StopPlaying();
    // The buffer counts bytes and the reader 16-bit samples: 1000 samples make 2000 bytes.
    ramSoundBuffer->ReplaceTake(staging.block, int(reader.GetNumSamples() * 2));
    if (dropoutList) dropoutList->Clear();
    ShowTake(path, int(reader.GetNumSamples()));
    if (reader.GetCutShort()) ReportCutShort(path, reader.GetFileSeconds());
    // Told last, when the new take and title are in place and a notice about a shortened file has
    // been dismissed.
    if (openedListener) openedListener(path);
}

// As at the end of a recording, but from the take's first window.
void SoundFileOpener::ShowTake(const QString& path, int numShorts) {
    dataWindow->WriteInputStatus("");
    dataWindow->WriteTakeLength(numShorts);
    windowBufferPosition->SetWindowStartToBufferPos(0);
    windowBufferPosition->UpdateTimeIndexText();
    mainWindow->GetRamSoundBufferProgressBar()->FillBarWithBlack();
    fileName = DisplayName(path);
    // Built from the plain title and not the current one, so a second file's name replaces the
    // first instead of joining it.
    SetWindowTitle(mainWindow->GetMainWindow(), fileName + " - " + plainTitle);
}

void SoundFileOpener::ForgetFile() {
    fileName.clear();
    SetWindowTitle(mainWindow->GetMainWindow(), plainTitle);
}

// The alert promises an unchanged take, so this may be called only before ReplaceTake.
void SoundFileOpener::ReportFailure(const QString& path, const QString& reason) {
    std::fprintf(stderr, "TarvolinLive: could not open \"%s\": %s\n", qPrintable(path), qPrintable(reason));
    StandardAlert(kAlertStopAlert, QString("The file \"%1\" could not be opened.").arg(path),
                  QString("The reason: %1. The take in memory is unchanged.").arg(reason), nullptr);
}

void SoundFileOpener::ReportCutShort(const QString& path, double fileSeconds) {
    const int minutes = RamSoundBuffer::sBufferNumMinutes;
    // A negative length means that the file's full length is not known, so the text gives no
    // figure.
    const QString length = fileSeconds >= 0.0 ? QString("is %1 long").arg(MinutesSeconds(fileSeconds))
                                              : QString("is longer than that");
    // The path is filled in last, so a "%1" within a file name is not taken for a place to fill.
    StandardAlert(kAlertNoteAlert, QString("Only the first %1 minutes of \"%2\" were opened.").arg(minutes).arg(path),
                  QString("The buffer holds %1 minutes; the file %2.").arg(minutes).arg(length), nullptr);
}

OSStatus SoundFileOpener::FileDroppedHandler(EventHandlerCallRef, EventRef event, void* userData) {
    UInt32 size = 0;
    // The first call asks only for the path's size; the second copies that many bytes into an
    // array made to fit.
    GetEventParameter(event, kEventParamFilePath, typeUTF8Text, nullptr, 0, &size, nullptr);
    QByteArray path(int(size), '\0');
    GetEventParameter(event, kEventParamFilePath, typeUTF8Text, nullptr, size, nullptr, path.data());
    static_cast<SoundFileOpener*>(userData)->OpenFile(QString::fromUtf8(path));
    return noErr;
}
