// A warning that asks: a question, its explanation and a row of answers in
// an application-modal box. The questions built on it keep their own
// scripted answers for tests.
#pragma once

#include <QString>
#include <vector>

struct QuestionAnswer {
    QString label;
    bool destructive = false;  // placed and styled as the answer that gives something up
};

// Shows the box and waits; returns the index of the answer chosen. Return
// picks defaultAnswer; Escape and the window's close button pick
// escapeAnswer.
std::size_t AskQuestion(const QString& question, const QString& explanation,
                        const std::vector<QuestionAnswer>& answers, std::size_t defaultAnswer,
                        std::size_t escapeAnswer);
