/*
 * Puts the save question in a three-button box and turns the chosen index into an answer, unless a
 * script is set to answer instead.
 */
#include "SaveQuestion.h"

#include "QuestionBox.h"

namespace {
std::function<SaveAnswer(const QString&, const QString&)> gScript;
}

SaveAnswer AskToSaveFirst(const QString& question, const QString& explanation) {
    if (gScript) return gScript(question, explanation);
    const std::size_t save = 0, discard = 1, cancel = 2;
    const std::size_t chosen =
        AskQuestion(question, explanation, {{"Save…"}, {"Discard", true}, {"Cancel"}}, save, cancel);
    if (chosen == save) return SaveAnswer::kSave;
    if (chosen == discard) return SaveAnswer::kDiscard;
    // Any index other than 0 or 1 ends here, so nothing is discarded without that choice.
    return SaveAnswer::kCancel;
}

void SetSaveQuestionScript(std::function<SaveAnswer(const QString&, const QString&)> script) {
    gScript = std::move(script);
}
