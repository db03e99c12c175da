/*
 * Asks about an unfinished take and either starts the take file anew or loads the take and brings
 * the window position, length and progress bar in line with it. The listener is called last on
 * both paths, so it sees the finished state.
 */
#include "TakeRecovery.h"

#include "DataWindow.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"
#include "RecoveryQuestion.h"
#include "TakeFile.h"
#include "WindowBufferPosition.h"

namespace {

QString Explanation(int numShorts) {
    const int seconds = numShorts / RamSoundBuffer::sSampleRate;
    return QString("The last run ended during a take without finishing it. %1:%2 of it were kept. "
                   "If you discard it, it is lost.")
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QChar('0'));
}

}  // namespace

void TakeRecovery::OfferRecovery() {
    // A sample is two bytes, so an odd last byte is dropped: 7 bytes count as 3 samples, and 6
    // bytes are recovered.
    const int numShorts = int(takeFile->GetUnfinishedBytes() / 2);
    if (numShorts == 0) return;
    if (AskToRecoverTake("Recover the unfinished take?", Explanation(numShorts)) == RecoveryAnswer::kDiscard) {
        takeFile->StartTake();
        if (answeredListener) answeredListener(false);
        return;
    }
    ramSoundBuffer->RecoverTake(numShorts * 2);
    ShowTake(numShorts);
    if (answeredListener) answeredListener(true);
}

// As at the end of a recording.
void TakeRecovery::ShowTake(int numShorts) {
    dataWindow->WriteTakeLength(numShorts);
    windowBufferPosition->SetLastRecordedPositionToLowerRight();
    ramSoundBufferProgressBar->FillBarWithBlack();
}
