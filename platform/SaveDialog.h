// The save dialog: Qt's file dialog, which asks before replacing a file.
// Tests give a scripted answer instead.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Asks the user for a file to save to; empty when the user cancelled.
std::optional<QString> AskSaveFileName(const QString& caption, const QString& filter);
// Asks for a file to add to: choosing an existing file is the point, so the
// dialog does not ask about replacing it.
std::optional<QString> AskAppendFileName(const QString& caption, const QString& filter);
// Asks the same with a choice of filters. chosenFilter names the filter shown
// first and receives the one the user left chosen. While a filter is chosen,
// a name typed without an extension gets the filter's first one, so the
// dialog's question about replacing a file is about the file that is written.
std::optional<QString> AskSaveFileName(const QString& caption, const QStringList& filters, QString* chosenFilter);
// Replaces the dialog; an empty function brings the real dialog back.
void SetSaveDialogScript(std::function<std::optional<QString>()> script);
// The filter scripted answers report as chosen; empty leaves the one shown
// first, as a user who does not touch the filter does.
void SetSaveDialogFilterScript(const QString& filter);
