/*
 * Builds a message box whose buttons follow the order of the answers, runs it modally, and turns
 * the clicked button back into that answer's index.
 */
#include "QuestionBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

std::size_t AskQuestion(const QString& question, const QString& explanation,
                        const std::vector<QuestionAnswer>& answers, std::size_t defaultAnswer,
                        std::size_t escapeAnswer) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), question);
    box.setInformativeText(explanation);
    box.setWindowModality(Qt::ApplicationModal);
    std::vector<QPushButton*> buttons;
    for (const QuestionAnswer& answer : answers) {
        const bool first = buttons.empty();
        // Among answers that give nothing up, just the one listed first accepts; later ones
        // reject.
        const auto role = answer.destructive ? QMessageBox::DestructiveRole
                          : first            ? QMessageBox::AcceptRole
                                             : QMessageBox::RejectRole;
        buttons.push_back(box.addButton(answer.label, role));
    }
    // Both indexes must lie within answers, since at() throws otherwise.
    box.setDefaultButton(buttons.at(defaultAnswer));
    box.setEscapeButton(buttons.at(escapeAnswer));
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) return i;
    }
    // Reached when the clicked button is none of those added here.
    return escapeAnswer;
}
