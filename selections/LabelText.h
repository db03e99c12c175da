// The label text of audio editors: one line per label, its begin and end in
// seconds and its text, tab-separated, each optionally followed by a line of
// a backslash, the label's low and its high frequency. A label becomes a
// selection, numbered in the file's order, its text the annotation; a label
// without a frequency line spans the whole band.
#pragma once

#include "TableReading.h"

// The top of the band a label without frequencies spans: the take's half rate.
inline constexpr double kWholeBandTop = 22050.0;

// Reads labels for a sound soundSeconds long. A fault is a line with fewer
// than two fields, a frequency line without a label before it or without two
// frequencies, a time or frequency that is not a number, a label that begins
// after it ends or lies past the sound's end, or a file that is not text.
TableReading ReadLabelText(const QByteArray& bytes, double soundSeconds);

// Six decimals, as the editors write them; the frequency line only for a
// selection with a band. Tabs and line ends in an annotation cannot occur
// (the table replaces them), so every label stays one line.
QByteArray LabelBytes(const SelectionList& list);
