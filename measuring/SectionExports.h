// Writes what the Section menu exports: a window's plot as a labelled PNG
// picture, the frequency or time text, and a row of the selection table. A
// failed write is told as a failed save is: a line on the error output, a
// beep and a message; an older file of the name is left whole.
#pragma once

#include "AnalysisWindow.h"

#include <QImage>
#include <QString>

#include <functional>
#include <string>

// The picture of a window's content: its title, status lines and source as
// a caption above the plot, on white, width × height pixels.
QImage AnalysisPicture(const AnalysisContent& content, const QString& source, int width, int height);

// Asks where to save, then writes. False when the write failed; cancelling is not a failure.
bool ExportPicture(const QImage& picture, const QString& caption);
bool ExportText(const std::string& text, const QString& caption);
// Asks for a table to add to (without the question about replacing it) and
// adds the row there.
bool ExportTableRow(const std::function<QString(const QString&)>& append);
