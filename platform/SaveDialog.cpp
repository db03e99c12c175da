#include "SaveDialog.h"

#include "DialogFolder.h"

#include <QFileDialog>

namespace {
std::function<std::optional<QString>()> gScript;
}

std::optional<QString> AskSaveFileName(const QString& caption, const QString& filter) {
    if (gScript) return NoteDialogAnswer(gScript());
    const QString path = QFileDialog::getSaveFileName(nullptr, caption, GetDialogFolder(), filter);
    if (path.isEmpty()) return std::nullopt;
    return NoteDialogAnswer(path);
}

void SetSaveDialogScript(std::function<std::optional<QString>()> script) { gScript = std::move(script); }
