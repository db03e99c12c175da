/*
 * Keeps one folder for the whole process; a missing or empty answer leaves the last one in place.
 */
#include "DialogFolder.h"

#include <QFileInfo>

namespace {
QString gFolder;
}

QString GetDialogFolder() { return gFolder; }

void SetDialogFolder(const QString& folder) { gFolder = folder; }

std::optional<QString> NoteDialogAnswer(std::optional<QString> answer) {
    if (answer && !answer->isEmpty()) gFolder = QFileInfo(*answer).absolutePath();
    return answer;
}
