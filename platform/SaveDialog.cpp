#include "SaveDialog.h"

#include <QFileDialog>

namespace {
std::function<std::optional<QString>()> gScript;
}

std::optional<QString> AskSaveFileName(const QString& caption, const QString& filter) {
    if (gScript) return gScript();
    const QString path = QFileDialog::getSaveFileName(nullptr, caption, QString(), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void SetSaveDialogScript(std::function<std::optional<QString>()> script) { gScript = std::move(script); }
