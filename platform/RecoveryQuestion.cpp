#include "RecoveryQuestion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
std::function<RecoveryAnswer(const QString&, const QString&)> gScript;
}

RecoveryAnswer AskToRecoverTake(const QString& question, const QString& explanation) {
    if (gScript) return gScript(question, explanation);
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), question);
    box.setInformativeText(explanation);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* recover = box.addButton("Recover", QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton("Discard", QMessageBox::DestructiveRole);
    box.setDefaultButton(recover);
    box.setEscapeButton(recover);
    box.exec();
    return box.clickedButton() == discard ? RecoveryAnswer::kDiscard : RecoveryAnswer::kRecover;
}

void SetRecoveryQuestionScript(std::function<RecoveryAnswer(const QString&, const QString&)> script) {
    gScript = std::move(script);
}
