/*
 * Puts the recovery question in a two-button box, or hands it to the script when one is set.
 */
#include "RecoveryQuestion.h"

#include "QuestionBox.h"

namespace {
std::function<RecoveryAnswer(const QString&, const QString&)> gScript;
}

RecoveryAnswer AskToRecoverTake(const QString& question, const QString& explanation) {
    if (gScript) return gScript(question, explanation);
    const std::size_t recover = 0, discard = 1;
    // Only index 1 means Discard; any other result counts as Recover, the answer that keeps the
    // take.
    const std::size_t chosen = AskQuestion(question, explanation, {{"Recover"}, {"Discard", true}}, recover, recover);
    return chosen == discard ? RecoveryAnswer::kDiscard : RecoveryAnswer::kRecover;
}

void SetRecoveryQuestionScript(std::function<RecoveryAnswer(const QString&, const QString&)> script) {
    gScript = std::move(script);
}
