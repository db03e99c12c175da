// The selection table: one tab-separated row per measured section, in the
// column layout that bioacoustics selection tables use (a header row of named
// columns with units in brackets, a numbered Selection column first), so their
// usual readers load it. UTF-8, "\n" line ends.
//
// Columns: Selection, View, Channel, Begin Time (s), End Time (s), Low Freq (Hz),
// High Freq (Hz) (the section's time range and band), then the measurements.
// View is "Spectrogram 1" and Channel 1, as those tables name a mono sound's
// only view. An undefined measurement (no fundamental found, silence) is an
// empty field.
#pragma once

#include "SectionMeasurement.h"

#include <QString>

#include <string>
#include <vector>

// The fields as one line: separated by tabs, ended by a line end.
std::string JoinedLine(const std::vector<std::string>& fields);

// The header's column names, in order.
const std::vector<std::string>& SelectionTableColumns();

// One row's fields for the given Selection number.
std::vector<std::string> SelectionTableFields(int selection, const SectionMeasurement& measurement);

// The header row and one row numbered 1: what the command line prints.
std::string SelectionTableText(const SectionMeasurement& measurement);

// Adds the measurement as one row to the table at path: a new (or empty) file
// gets the header first; an existing table keeps its rows and the new row is
// numbered one past the largest Selection number in it. The whole file is
// written beside the target and renamed over it, so a failed write leaves the
// old table whole. A file whose first line is not this table's header is left
// alone. Returns why it failed, or an empty text.
QString AppendToSelectionTable(const QString& path, const SectionMeasurement& measurement);

// Writes text to path through a file beside it that is renamed over it.
// Returns why it failed, or an empty text.
QString WriteTextFile(const std::string& text, const QString& path);
