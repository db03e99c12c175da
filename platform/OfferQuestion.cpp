/*
 * Puts an offer to the script if one is set, otherwise to a two-button question box.
 */
#include "OfferQuestion.h"

#include "QuestionBox.h"

namespace {

std::function<bool(const QString&, const QString&)> gScript;

}  // namespace

bool AskToOpenOffered(const QString& question, const QString& explanation) {
    if (gScript) return gScript(question, explanation);
    // These are positions in the button list below.
    const std::size_t open = 0, notNow = 1;
    return AskQuestion(question, explanation, {{"Open"}, {"Not Now"}}, open, notNow) == open;
}

void SetOfferQuestionScript(std::function<bool(const QString&, const QString&)> script) { gScript = std::move(script); }
