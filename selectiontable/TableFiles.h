// Table files on disk: reading one for the sound in memory, writing the
// table in either format through a file renamed over the target, and the
// table that lies beside a sound file.
#pragma once

#include "TableReading.h"

#include <QString>

enum class TableFormat { kSelectionTable, kLabels };

// Reads the file at path for a sound soundSeconds long; a file that cannot
// be read gets its reason as the fault.
TableReading ReadTableFile(const QString& path, double soundSeconds);

// Writes the table; returns why it failed, or an empty text. A failed write
// leaves any older file of the name whole.
QString WriteTableFile(const SelectionList& list, TableFormat format, const QString& path);

// The table file beside the sound file at soundPath: "<name>.Table.1.selections.txt",
// or else a label text "<name>.txt" whose first line starts with a number;
// empty when neither is there.
QString TableBesideSound(const QString& soundPath);
