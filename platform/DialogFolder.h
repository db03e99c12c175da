// The folder the open and save dialogs start in: the folder of the last file
// either of them gave, so the next choice begins where the last one ended.
#pragma once

#include <QString>
#include <optional>

// Empty until a dialog gave a file or the folder was set; the dialogs then
// start in Qt's usual place.
QString GetDialogFolder();
void SetDialogFolder(const QString& folder);
// Takes the folder of the file a dialog gave, if it gave one, and hands the
// answer back unchanged.
std::optional<QString> NoteDialogAnswer(std::optional<QString> answer);
