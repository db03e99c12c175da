// What reading a table file gives: the table, or the one fault that kept it
// from being read, naming the line ("line 4: ..."). Both file formats read
// through here; nothing is read from a file that has any fault.
#pragma once

#include "Selection.h"

#include <QByteArray>

#include <optional>

struct TableReading {
    std::optional<SelectionList> table;
    QString fault;  // empty when the table was read
};

// The lines of a text file, without their ends; the file's line end and
// byte-order mark are noted in list. A file with a NUL byte or bytes that are
// not UTF-8 is not text: fault says so and nothing is returned.
std::optional<QStringList> TextLines(const QByteArray& bytes, SelectionList* list, QString* fault);

// A field as a finite number, read with a point for the decimal mark.
std::optional<double> NumberField(const QString& field);

// Why a selection's times and band cannot be taken from a sound soundSeconds
// long: begins after it ends, lies outside the sound, or its low frequency
// is above its high one. Empty when they can.
QString SpanFault(const Selection& s, double soundSeconds);

// "line N: what" for the line at index (0-based).
QString LineFault(qsizetype index, const QString& what);

// Reads either format: a file whose first line starts with a number (or a
// backslash, a label's frequency line) is a label text, an empty one a label
// text of no labels, any other a selection table. For anything that feeds a table
// from outside, such as a fuzz target.
TableReading ReadTableBytes(const QByteArray& bytes, double soundSeconds);
