// The open dialog: Qt's file dialog for an existing file. Tests give a
// scripted answer instead.
#pragma once

#include <QString>
#include <functional>
#include <optional>

// Asks the user for a file to open; empty when the user cancelled.
std::optional<QString> AskOpenFileName(const QString& caption, const QString& filter);
// Replaces the dialog; an empty function brings the real dialog back.
void SetOpenDialogScript(std::function<std::optional<QString>()> script);
