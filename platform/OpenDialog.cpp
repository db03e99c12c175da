/*
 * Gets a path from the script if one is set, otherwise from Qt's dialog.
 */
#include "OpenDialog.h"

#include <QFileDialog>

namespace {
std::function<std::optional<QString>()> gScript;
}

std::optional<QString> AskOpenFileName(const QString& caption, const QString& filter) {
    if (gScript) return gScript();
    const QString path = QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
    // Qt reports a cancelled dialog as an empty path.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void SetOpenDialogScript(std::function<std::optional<QString>()> script) { gScript = std::move(script); }
