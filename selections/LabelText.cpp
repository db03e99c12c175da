/*
 * Converts between label text and a selection list. Reading goes line by line: a label line
 * appends a selection, and a frequency line changes the band of the one appended last. The first
 * fault ends the reading without a table, so a caller never gets part of a file. Writing reverses
 * this from the selections' own numbers, not from their table fields.
 */
#include "LabelText.h"

#include "MadeSelections.h"
#include "SelectionColumns.h"

namespace {

QString Six(double value) { return QString::number(value, 'f', 6); }

// Reads fields[first] and fields[first + 1] into a and b; fault names the one
// that is not a number.
bool TwoNumbers(const QStringList& fields, int first, double* a, double* b, QString* fault) {
    for (int i = 0; i < 2; ++i) {
        const std::optional<double> value = NumberField(fields[first + i]);
        if (!value) {
            *fault = QString("\"%1\" is not a number").arg(fields[first + i]);
            return false;
        }
        *(i == 0 ? a : b) = *value;
    }
    return true;
}

// A frequency line: a backslash, the low and the high frequency. The editors
// write -1 for a frequency the label does not have.
QString ReadBand(const QStringList& fields, Selection* s) {
    if (fields.size() != 3) return QString("a frequency line has 3 fields, this one %1").arg(fields.size());
    QString fault;
    if (!TwoNumbers(fields, 1, &s->low, &s->high, &fault)) return fault;
    // One negative frequency is enough to drop both: -1 and 8000 become the whole band, 0 to
    // 22050, marked as not known.
    s->bandKnown = s->low >= 0.0 && s->high >= 0.0;
    if (!s->bandKnown) {
        s->low = 0.0;
        s->high = kWholeBandTop;
    }
    return {};
}

}  // namespace

TableReading ReadLabelText(const QByteArray& bytes, double soundSeconds) {
    TableReading reading;
    SelectionList list;
    list.columns = StandardColumns();
    const std::optional<QStringList> lines = TextLines(bytes, &list, &reading.fault);
    if (!lines) return reading;
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const QStringList fields = (*lines)[i].split('\t');
        QString fault;
        // Splitting gives at least one field even for an empty line, so front() is valid here.
        if (fields.front().trimmed() == "\\") {
            if (list.selections.empty()) return {std::nullopt, LineFault(i, "a frequency line comes before any label")};
            fault = ReadBand(fields, &list.selections.back());
        } else if (fields.size() < 2) {
            fault = QString("a label line has its begin, end and text, this one %1 field").arg(fields.size());
        } else {
            Selection s;
            s.number = int(list.selections.size()) + 1;
            s.low = 0.0;
            s.high = kWholeBandTop;
            s.bandKnown = false;
            // Text that itself holds tabs is split too; its parts are joined again with spaces. A
            // line with just two times gets an empty annotation.
            s.annotation = fields.mid(2).join(' ');
            if (TwoNumbers(fields, 0, &s.begin, &s.end, &fault)) list.selections.push_back(std::move(s));
        }
        // After a frequency line this checks the same selection again, now with its band.
        if (fault.isEmpty() && !list.selections.empty()) fault = SpanFault(list.selections.back(), soundSeconds);
        if (!fault.isEmpty()) return {std::nullopt, LineFault(i, fault)};
    }
    // The fields are made last because a frequency line may still change the band after its label
    // was appended.
    for (Selection& s : list.selections) s.views = {MadeFields(s)};
    reading.table = std::move(list);
    return reading;
}

QByteArray LabelBytes(const SelectionList& list) {
    QString text;
    for (const Selection& s : list.selections) {
        text += Six(s.begin) + '\t' + Six(s.end) + '\t' + s.annotation + '\n';
        if (s.bandKnown) text += "\\\t" + Six(s.low) + '\t' + Six(s.high) + '\n';
    }
    return text.toUtf8();
}
