// One selection of the table and the table itself. A selection is a stretch of
// the sound and a band of frequencies, numbered, with an annotation; it keeps
// the fields of every line a table file gave it (one per view of the tool that
// wrote it), so that a table read from another tool is written back as it was.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// A selection's fields of one line of a table file, by column name.
using ViewFields = std::map<QString, QString>;

struct Selection {
    int number = 0;          // the Selection column: 1, 2, ... in the order they were made
    double begin = 0.0;      // seconds from the sound's start
    double end = 0.0;
    double low = 0.0;        // Hz
    double high = 0.0;
    bool bandKnown = true;   // false for a label that gave no frequencies
    QString annotation;
    // Its lines in a table file: the first is the one shown; a selection
    // made here has one, holding every column it has a value for.
    std::vector<ViewFields> views;

    // The shown line's field of a column; empty when it has none.
    QString Field(const QString& column) const;
};

struct SelectionList {
    // The columns of the table file, in its order; a new table has the
    // standard ones (SelectionColumns.h).
    QStringList columns;
    std::vector<Selection> selections;
    // How the file ended its lines and whether it began with a byte-order
    // mark, so that it is written back the same.
    bool crlf = false;
    bool byteOrderMark = false;

    // One past the largest Selection number: the next selection's.
    int NextNumber() const;
};
