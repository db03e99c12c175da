#include "SaveQuestion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
std::function<SaveAnswer(const QString&, const QString&)> gScript;
}

SaveAnswer AskToSaveFirst(const QString& question, const QString& explanation) {
    if (gScript) return gScript(question, explanation);
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), question);
    box.setInformativeText(explanation);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* save = box.addButton("Save…", QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton("Discard", QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return SaveAnswer::kSave;
    if (box.clickedButton() == discard) return SaveAnswer::kDiscard;
    return SaveAnswer::kCancel;
}

void SetSaveQuestionScript(std::function<SaveAnswer(const QString&, const QString&)> script) {
    gScript = std::move(script);
}
