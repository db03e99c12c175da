/*
 * Asks for a file name with Qt's save dialog, or takes the script's answer when one is set; a
 * cancelled dialog gives an empty optional. The single-filter forms start in the shared dialog
 * folder and pass their answer through NoteDialogAnswer.
 */
#include "SaveDialog.h"

#include "DialogFolder.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace {

std::function<std::optional<QString>()> gScript;
QString gScriptedFilter;

// The first extension a filter names: "wav" of "WAV sound (*.wav)".
QString FirstSuffix(const QString& filter) {
    // Captures the word after the first "*.", so "Sound (*.wav *.aif)" gives "wav"; a filter such
    // as "*.*" gives an empty suffix.
    static const QRegularExpression pattern(R"(\*\.(\w+))");
    return pattern.match(filter).captured(1);
}

}  // namespace

std::optional<QString> AskSaveFileName(const QString& caption, const QString& filter) {
    if (gScript) return NoteDialogAnswer(gScript());
    const QString path = QFileDialog::getSaveFileName(nullptr, caption, GetDialogFolder(), filter);
    if (path.isEmpty()) return std::nullopt;
    return NoteDialogAnswer(path);
}

std::optional<QString> AskAppendFileName(const QString& caption, const QString& filter) {
    if (gScript) return NoteDialogAnswer(gScript());
    const QString path = QFileDialog::getSaveFileName(nullptr, caption, GetDialogFolder(), filter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return std::nullopt;
    return NoteDialogAnswer(path);
}

std::optional<QString> AskSaveFileName(const QString& caption, const QStringList& filters, QString* chosenFilter) {
    if (gScript) {
        if (!gScriptedFilter.isEmpty()) *chosenFilter = gScriptedFilter;
        return gScript();
    }
    QFileDialog dialog(nullptr, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(*chosenFilter);
    // Set once here because the signal connected below only reports later changes of the filter.
    dialog.setDefaultSuffix(FirstSuffix(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(FirstSuffix(filter)); });
    // Leaves before chosenFilter is written, so cancelling keeps the caller's filter.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

void SetSaveDialogScript(std::function<std::optional<QString>()> script) { gScript = std::move(script); }

void SetSaveDialogFilterScript(const QString& filter) { gScriptedFilter = filter; }
