// The real question box, shown headless and answered as a user would.
#include "QuestionBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

namespace {

struct AnswerCase {
    const char* name;
    std::size_t defaultAnswer, escapeAnswer;
    std::function<void(QMessageBox*)> answer;
    std::size_t expected;
};

// Googletest calls this to print a parameter; without it the struct's raw bytes would be shown.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

QAbstractButton* ButtonLabelled(QMessageBox* box, const QString& label) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == label) return button;
    }
    return nullptr;
}

class QuestionBoxAnswers : public ::testing::TestWithParam<AnswerCase> {};

// Runs one way of answering against the real box and compares the index returned, counted in the
// order of the answers: 0 is Save…, 1 is Discard, 2 is Cancel.
TEST_P(QuestionBoxAnswers, GiveTheIndexOfTheAnswerChosen) {
    const AnswerCase& c = GetParam();
    QString shownQuestion, shownExplanation;
    // Queued before the box opens, because AskQuestion does not return until it is answered; the
    // box's own event loop runs this. The texts are copied here, while the box is still up, and
    // the captured locals stay alive throughout.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no box was shown";
        shownQuestion = box->text();
        shownExplanation = box->informativeText();
        c.answer(box);
    });
    const std::size_t chosen = AskQuestion("Keep it?", "It was never saved.",
                                           {{"Save…"}, {"Discard", true}, {"Cancel"}}, c.defaultAnswer,
                                           c.escapeAnswer);
    EXPECT_EQ(chosen, c.expected);
    EXPECT_EQ(shownQuestion, "Keep it?");
    EXPECT_EQ(shownExplanation, "It was never saved.");
}

// Most cases use different default and escape answers, so a mix-up of the two shows.
// EscapeMayPickTheDefault gives both as 0.
INSTANTIATE_TEST_SUITE_P(
    Ways, QuestionBoxAnswers,
    ::testing::Values(
        AnswerCase{"ReturnPicksTheDefault", 0, 2, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, 0},
        AnswerCase{"EscapePicksTheEscapeAnswer", 0, 2, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
                   2},
        AnswerCase{"EscapeMayPickTheDefault", 0, 0, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
                   0},
        AnswerCase{"ClosingTheWindowPicksTheEscapeAnswer", 0, 2, [](QMessageBox* box) { box->close(); }, 2},
        AnswerCase{"AClickPicksThatAnswer", 0, 2,
                   [](QMessageBox* box) {
                       // The label has to match exactly, and the assertion ends only this lambda.
                       QAbstractButton* discard = ButtonLabelled(box, "Discard");
                       ASSERT_NE(discard, nullptr);
                       QTest::mouseClick(discard, Qt::LeftButton);
                   },
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
