/*
 * Turns tab-separated text into a selection table and back. Reading checks the header first, then
 * takes each line through the field count, the number parsing and the span check, and gives up at
 * the first fault. Every line's fields are kept by column name as a view of its selection, and
 * writing goes through those views again, so columns the program does not interpret survive the
 * round trip.
 */
#include "SelectionTableText.h"

#include "SelectionColumns.h"

#include <cmath>
#include <map>

namespace {

// Far more than any table holds, and within an int.
constexpr double kMostSelections = 1e9;

// A selection from the numbers of one line; fault names what is wrong.
std::optional<Selection> SelectionOfLine(const ViewFields& fields, QString* fault) {
    // The fields are fetched with at(), so the caller must already have checked that the header
    // has the required columns and that the line is as long as the header.
    Selection s;
    const std::optional<double> number = NumberField(fields.at(columns::kSelection));
    // The range is checked before the cast to int below, which would be undefined for a value too
    // large. "1e3" passes as 1000, while "12.5" and "0" are refused.
    if (!number || *number < 1 || *number > kMostSelections || *number != std::floor(*number)) {
        *fault = QString("the Selection \"%1\" is not a whole number from 1 up").arg(fields.at(columns::kSelection));
        return std::nullopt;
    }
    s.number = int(*number);
    double* const targets[] = {&s.begin, &s.end, &s.low, &s.high};
    const QString names[] = {columns::kBegin, columns::kEnd, columns::kLow, columns::kHigh};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> value = NumberField(fields.at(names[i]));
        if (!value) {
            *fault = QString("the %1 \"%2\" is not a number").arg(names[i], fields.at(names[i]));
            return std::nullopt;
        }
        *targets[i] = *value;
    }
    const auto annotation = fields.find(columns::kAnnotation);
    if (annotation != fields.end()) s.annotation = annotation->second;
    return s;
}

QString MissingColumn(const QStringList& header) {
    for (const QString& name : RequiredColumns()) {
        if (!header.contains(name)) return name;
    }
    return {};
}

}  // namespace

TableReading ReadSelectionTableText(const QByteArray& bytes, double soundSeconds) {
    TableReading reading;
    SelectionList list;
    // Besides splitting the text, this notes the byte-order mark and line end in list and sets the
    // fault if it fails.
    const std::optional<QStringList> lines = TextLines(bytes, &list, &reading.fault);
    if (!lines) return reading;
    // Trailing empty lines are already dropped, so a file of nothing but line ends stops here too.
    if (lines->isEmpty()) return {std::nullopt, LineFault(0, "the file is empty: it has no header of columns")};
    list.columns = lines->front().split('\t');
    if (const QString missing = MissingColumn(list.columns); !missing.isEmpty()) {
        return {std::nullopt, LineFault(0, QString("the column \"%1\" is missing from the header").arg(missing))};
    }
    std::map<int, std::size_t> indexOfNumber;
    for (qsizetype i = 1; i < lines->size(); ++i) {
        const QStringList fields = (*lines)[i].split('\t');
        // Equal counts are what let the loop below use one index for both lists.
        if (fields.size() != list.columns.size()) {
            return {std::nullopt, LineFault(i, QString("it has %1 fields where the header has %2")
                                                   .arg(fields.size())
                                                   .arg(list.columns.size()))};
        }
        ViewFields view;
        for (qsizetype c = 0; c < fields.size(); ++c) view.emplace(list.columns[c], fields[c]);
        QString fault;
        std::optional<Selection> s = SelectionOfLine(view, &fault);
        if (s) fault = SpanFault(*s, soundSeconds);
        // A failed parse has always set the fault, so past this line s holds a value.
        if (!fault.isEmpty()) return {std::nullopt, LineFault(i, fault)};
        const auto known = indexOfNumber.find(s->number);
        if (known != indexOfNumber.end()) {
            // A further line of a known number adds only its view; the times, band and annotation
            // of the first line stand. Two lines numbered 3 thus give one selection with two
            // views.
            list.selections[known->second].views.push_back(std::move(view));
            continue;
        }
        s->views.push_back(std::move(view));
        // The size before the push is the index the new selection is about to get.
        indexOfNumber[s->number] = list.selections.size();
        list.selections.push_back(std::move(*s));
    }
    // The table is handed over only after every line has passed, so a fault never leaves part of
    // one.
    reading.table = std::move(list);
    return reading;
}

// The annotation is the selection's own, on every line; a table that had no
// Annotation column gets one as soon as a selection has one.
QByteArray SelectionTableBytes(const SelectionList& list) {
    QStringList header = list.columns;
    for (const Selection& s : list.selections) {
        if (!s.annotation.isEmpty() && !header.contains(columns::kAnnotation)) header << columns::kAnnotation;
    }
    const QString end = list.crlf ? "\r\n" : "\n";
    QString text = (list.byteOrderMark ? QString(QChar(0xFEFF)) : QString()) + header.join('\t') + end;
    for (const Selection& s : list.selections) {
        for (const ViewFields& view : s.views) {
            QStringList fields;
            for (const QString& column : header) {
                const auto found = view.find(column);
                // A column the view lacks gives an empty field rather than none, which keeps every
                // line as long as the header, as reading demands.
                fields << (column == columns::kAnnotation ? s.annotation
                                                          : found == view.end() ? QString() : found->second);
            }
            text += fields.join('\t') + end;
        }
    }
    return text.toUtf8();
}
