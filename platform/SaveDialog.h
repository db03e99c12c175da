// The save dialog: Qt's file dialog, which asks before replacing a file.
// Tests give a scripted answer instead.
#pragma once

#include <QString>
#include <functional>
#include <optional>

// Asks the user for a file to save to; empty when the user cancelled.
std::optional<QString> AskSaveFileName(const QString& caption, const QString& filter);
// Replaces the dialog; an empty function brings the real dialog back.
void SetSaveDialogScript(std::function<std::optional<QString>()> script);
