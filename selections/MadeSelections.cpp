/*
 * Builds selections from plain numbers, a measured section or a detected event, and keeps the
 * numeric members and the text fields in views side by side. The fields are text copies made at
 * construction, so a later change to a member does not reach them. The selections start with
 * number 0 and need Renumber once their place in a list is known.
 */
#include "MadeSelections.h"

#include "NumberText.h"
#include "SelectionColumns.h"
#include "SelectionTable.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ViewFields MadeFields(const Selection& s) {
    return {{columns::kSelection, QString::number(s.number)},
            {columns::kView, QStringLiteral("Spectrogram 1")},
            {columns::kChannel, QStringLiteral("1")},
            {columns::kBegin, Text(SecondsText(s.begin))},
            {columns::kEnd, Text(SecondsText(s.end))},
            {columns::kLow, Text(HertzText(s.low))},
            {columns::kHigh, Text(HertzText(s.high))}};
}

Selection PlainSelection(double begin, double end, double low, double high, const QString& annotation) {
    Selection s;
    s.begin = begin;
    s.end = end;
    s.low = low;
    s.high = high;
    s.annotation = annotation;
    s.views = {MadeFields(s)};
    return s;
}

Selection MeasuredSelection(const SectionMeasurement& measurement) {
    Selection s;
    s.begin = SampleTime(double(measurement.section.time.begin));
    s.end = SampleTime(double(measurement.section.time.end));
    s.low = measurement.section.band.low;
    s.high = measurement.section.band.high;
    const std::vector<std::string>& names = SelectionTableColumns();
    const std::vector<std::string> fields = SelectionTableFields(0, measurement);
    ViewFields view;
    // Names and values are paired by position, stopping at the shorter of the two lists.
    for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i) view[Text(names[i])] = Text(fields[i]);
    s.views = {view};
    return s;
}

Selection DetectedSelection(double begin, double end, double low, double high, double peakSnrDb) {
    Selection s = PlainSelection(begin, end, low, high, QStringLiteral("detected"));
    // PlainSelection has made exactly one view, so front() exists.
    s.views.front()[columns::kPeakSnr] = Text(DecibelText(peakSnrDb));
    return s;
}

void Renumber(Selection& s, int number) {
    s.number = number;
    // A selection read from a file may have several lines, and all of them must carry the same
    // number.
    for (ViewFields& view : s.views) view[columns::kSelection] = QString::number(number);
}
