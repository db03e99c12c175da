/*
 * Decides whether the take in memory may be given up. A saved take passes without a question;
 * otherwise the user's answer decides, and after a save the buffer is asked again whether the take
 * is now kept.
 */
#include "UnsavedTakeGuard.h"

#include "RamSoundBuffer.h"
#include "Toolbox.h"

namespace {

QString Question(UnsavedTakeGuard::Reason reason) {
    switch (reason) {
        case UnsavedTakeGuard::kQuitting: return "Save the take before quitting?";
        case UnsavedTakeGuard::kOpeningFile: return "Save the take before opening another file?";
        case UnsavedTakeGuard::kRecording: return "Save the take before recording a new one?";
    }
    return QString();
}

}  // namespace

// A save that is cancelled or fails keeps the take, as Cancel does.
bool UnsavedTakeGuard::MayGiveUpTake(Reason reason) {
    if (ramSoundBuffer->GetTakeSaved()) return true;
    switch (AskToSaveFirst(Question(reason), "The take has not been saved. If you discard it, it is lost.")) {
        case SaveAnswer::kDiscard: return true;
        case SaveAnswer::kCancel: return false;
        case SaveAnswer::kSave:
            // Must run before the save, so that a take still going has ended when the file is
            // written.
            if (beforeSaving) beforeSaving();
            ramSoundBuffer->SaveAIFF();
            return ramSoundBuffer->GetTakeSaved();
    }
    return false;
}
