// The selection table as tab-separated text, as bioacoustics tools and their
// readers in R and Python exchange it: a header of column names, then one
// line per selection and view. Reading keeps every column, known or not, in
// the file's order; lines of several views of one selection (the same
// Selection number) become one selection that keeps each line's fields.
#pragma once

#include "TableReading.h"

// Reads a table for a sound soundSeconds long. A fault is a missing required
// column, a line with another number of fields than the header, a Selection,
// time or frequency that is not a number, a selection that begins after it
// ends or lies past the sound's end, or a file that is not text.
TableReading ReadSelectionTableText(const QByteArray& bytes, double soundSeconds);

// The table as the file it came from would have it: its columns in its
// order, each selection's lines as read, with the annotation and any column
// added since filled in; its line ends and byte-order mark as read.
QByteArray SelectionTableBytes(const SelectionList& list);
