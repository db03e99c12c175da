// The column names the table files share: the columns every selection table
// has, the annotation, and the one a detector adds. The measurement columns
// follow them as the section's selection table writes them.
#pragma once

#include <QString>
#include <QStringList>

namespace columns {
inline const QString kSelection = QStringLiteral("Selection");
inline const QString kView = QStringLiteral("View");
inline const QString kChannel = QStringLiteral("Channel");
inline const QString kBegin = QStringLiteral("Begin Time (s)");
inline const QString kEnd = QStringLiteral("End Time (s)");
inline const QString kLow = QStringLiteral("Low Freq (Hz)");
inline const QString kHigh = QStringLiteral("High Freq (Hz)");
inline const QString kAnnotation = QStringLiteral("Annotation");
inline const QString kPeakSnr = QStringLiteral("Peak SNR (dB)");
}  // namespace columns

// The columns a table file must have to be read.
const QStringList& RequiredColumns();
// The columns of a new table: Selection, View, Channel, the times and band,
// Annotation, then every measurement column.
const QStringList& StandardColumns();
// The columns a table window shows first, in order; the others follow as the
// table file orders them, without View and Channel.
const QStringList& LeadingColumns();
