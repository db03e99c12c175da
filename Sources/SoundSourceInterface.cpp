#include "SoundSourceInterface.h"

#include "DataWindow.h"
#include "DropoutList.h"
#include "LevelMeter.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"

#include "WindowBufferPosition.h"

#include <cstdio>

SoundSourceInterface::SoundSourceInterface() {
    levelMeter = new LevelMeter();
    Init();
}

SoundSourceInterface::~SoundSourceInterface() {
    grabComp->Stop();
    grabComp.reset();
    delete levelMeter;
}

// The application goes on without sound when the input cannot be opened; the
// beep and the line on the error output say why. The device stays, so a
// later start can find an input that has appeared since.
void SoundSourceInterface::Init() {
    grabComp = CreateSoundInputDevice();
    if (grabComp->Open(RamSoundBuffer::sSampleRate, RamSoundBuffer::sNumChannels,
                       RamSoundBuffer::sSampleSizeBits) != noErr) {
        ReportFailure("cannot open the sound input");
    }
}

void SoundSourceInterface::ReportFailure(const char* what) const {
    SysBeep(1);
    std::fprintf(stderr, "TarvolinLive: %s: %s\n", what, qPrintable(grabComp->LastError()));
}

void SoundSourceInterface::StartRecording() {
    if (isRecording) return;
    timeStartedRecording = TickCount();
    if (grabComp->Start() != noErr) {
        ReportFailure("cannot start recording");
        return;
    }
    isRecording = true;
    dataWindow->WriteInputStatus("");
    if (dropoutList) dropoutList->Clear();
    ramSoundBuffer->ResetToBeginning();
    // The new take shows its live page before the navigation window says so.
    mainWindow->EraseWholeWindow();
    windowBufferPosition->ResetToBeginning();
}

void SoundSourceInterface::StopRecording() {
    if (!isRecording) return;
    if (grabComp->Stop() != noErr) {
        ReportFailure("cannot stop recording");
        return;
    }
    EndRecording();
}

// What the stopped input still holds, the last piece shorter than a chunk, is
// the end of the take. Sound lost on the way is never silent: the take ends
// with a beep and a line on the error output.
void SoundSourceInterface::EndRecording() {
    HandOverArrivedChunks();
    if (dropoutList) dropoutList->Update(grabComp->Dropouts());
    isRecording = false;
    if (const qint64 lost = grabComp->LostBytes(); lost > 0) {
        SysBeep(1);
        std::fprintf(stderr, "TarvolinLive: %lld bytes of sound arrived while the input had no room and were lost\n",
                     static_cast<long long>(lost));
    }
    windowBufferPosition->SetLastRecordedPositionToLowerRight();
    levelMeter->SetLevelToZero();
    windowBufferPosition->WriteTotalTime();
    ramSoundBufferProgressBar->FillBarWithBlack();
}

void SoundSourceInterface::DoIdle() {
    // Asked first, so everything that arrived before a breakdown is handed
    // over below.
    const bool failed = isRecording && grabComp->HasFailed();
    HandOverArrivedChunks();
    if (isRecording && dropoutList) dropoutList->Update(grabComp->Dropouts());
    // An input that went away ends the recording as a stop does, so what was
    // recorded stays and is shown. The device is stopped too, whatever it
    // answers, so nothing it still hands over lands in the buffer after the end.
    if (failed) {
        ReportFailure("the sound input stopped");
        dataWindow->WriteInputStatus("The sound input stopped.");
        grabComp->Stop();
        EndRecording();
    }
}

void SoundSourceInterface::HandOverArrivedChunks() {
    const char* data = nullptr;
    int length = 0;
    short writeType = kSoundWriteAppend;
    while (grabComp->NextChunk(sChunkBytes, &data, &length, &writeType)) {
        RawFrameProc(data, length, writeType, this);
    }
}

OSErr SoundSourceInterface::RawFrameProc(const char* data, int length, short writeType, SoundSourceInterface* self) {
    if (!data || writeType == kSoundWriteReserve) return noErr;
    self->levelMeter->UpdateLevel(data, length);
    self->ramSoundBuffer->StoreBytes(data, length);
    self->dataWindow->WriteElapsedTime();
    return noErr;
}

void SoundSourceInterface::DoSoundSettingsDialog(SoundOutputDevice& output) {
    grabComp->Pause();
    RunSoundSettingsDialog(*grabComp, output);
    grabComp->Resume();
}
