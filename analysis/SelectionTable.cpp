/*
 * Builds the rows of the selection table and adds them to a file. Names and values are matched by
 * position alone: the 7 section fields and 25 measures must stay in the order of the 32 column
 * names. Appending reads the whole old table, checks its header, numbers the new row and passes
 * the complete text to WriteTextFile, so the target is replaced in one step.
 */
#include "SelectionTable.h"

#include "MeasurementText.h"
#include "NumberText.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

const char* const kView = "Spectrogram 1";
const char* const kChannel = "1";

// These are the selection's own limits, also in Exclude mode, where the measured samples lie
// outside them. Samples 22050 to 44100 read 0.500000 and 1.000000.
std::vector<std::string> SectionFields(int selection, const SoundSection& s) {
    return {std::to_string(selection),
            kView,
            kChannel,
            SecondsText(SampleTime(double(s.time.begin))),
            SecondsText(SampleTime(double(s.time.end))),
            HertzText(s.band.low),
            HertzText(s.band.high)};
}

// NaN becomes an empty field, so a missing fundamental still holds its two columns. The pulse
// count is a plain integer and reads 0 when there are none.
std::vector<std::string> MeasureFields(const SectionMeasurement& m) {
    const SpectrumMeasures& f = m.frequency.measures;
    const EnvelopeMeasures& t = m.time.measures;
    const PulseAnalysis& p = m.pulses;
    const double none = SpectrumMeasures::sNone;
    return {HertzText(f.peakFrequency), HertzText(f.centre), HertzText(f.f5), HertzText(f.q25),
            HertzText(f.q75), HertzText(f.f95), HertzText(f.bw90), HertzText(f.iqr),
            SecondsText(t.dur90), SecondsText(t.peakTime), HertzText(m.harmonics ? m.harmonics->f0 : none),
            DecibelText(m.harmonics ? m.harmonics->hnrDb : none), std::to_string(p.pulses.size()),
            RatioText(p.rate), SecondsText(p.intervalMean), SecondsText(p.intervalSd), RatioText(p.dutyCycle),
            RatioText(p.jitter), HertzText(f.centroid), HertzText(f.spread), RatioText(f.skewness),
            RatioText(f.kurtosis), RatioText(f.entropyBits), RatioText(f.entropyNormalized), RatioText(f.flatness)};
}

// The largest Selection number among the rows after the header; 0 for none.
int LastSelection(const QList<QByteArray>& lines) {
    int last = 0;
    // Starts at 1 to pass over the header. Rows numbered 1, 7 and 3 give 7, so gaps are not
    // filled, and a row whose first field is no integer is ignored.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        bool ok = false;
        const int n = lines[i].left(lines[i].indexOf('\t')).trimmed().toInt(&ok);
        if (ok) last = std::max(last, n);
    }
    return last;
}

}  // namespace

std::string JoinedLine(const std::vector<std::string>& fields) {
    std::string line;
    // The tab goes before each field but the first, so an empty field keeps its place.
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
    return line + '\n';
}

const std::vector<std::string>& SelectionTableColumns() {
    static const std::vector<std::string> columns = {
        "Selection",      "View",          "Channel",         "Begin Time (s)",    "End Time (s)",
        "Low Freq (Hz)",  "High Freq (Hz)", "Peak Freq (Hz)", "Center Freq (Hz)",  "Freq 5% (Hz)",
        "Freq 25% (Hz)",  "Freq 75% (Hz)", "Freq 95% (Hz)",   "BW 90% (Hz)",       "IQR BW (Hz)",
        "Dur 90% (s)",    "Peak Time (s)", "F0 (Hz)",         "HNR (dB)",          "Pulses",
        "Pulse Rate (Hz)", "Interval Mean (s)", "Interval SD (s)", "Duty Cycle",   "Jitter",
        "Centroid (Hz)",  "Spread (Hz)",   "Skewness",        "Kurtosis",          "Entropy (bits)",
        "Entropy (norm)", "Flatness"};
    return columns;
}

std::vector<std::string> SelectionTableFields(int selection, const SectionMeasurement& measurement) {
    std::vector<std::string> fields = SectionFields(selection, measurement.section);
    const std::vector<std::string> measures = MeasureFields(measurement);
    fields.insert(fields.end(), measures.begin(), measures.end());
    return fields;
}

std::string SelectionTableText(const SectionMeasurement& measurement) {
    return JoinedLine(SelectionTableColumns()) + JoinedLine(SelectionTableFields(1, measurement));
}

QString AppendToSelectionTable(const QString& path, const SectionMeasurement& measurement) {
    const std::string header = JoinedLine(SelectionTableColumns());
    QByteArray old;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) return existing.errorString();
        old = existing.readAll();
    }
    // A table saved with "\r\n" would otherwise fail the header comparison; it is written back
    // with "\n".
    old.replace("\r\n", "\n");
    // The final line end yields an empty last element, and an empty file a single one. Once these
    // are dropped, an empty list means that the header has to be written.
    QList<QByteArray> lines = old.split('\n');
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    if (!lines.isEmpty() && lines.front() + '\n' != QByteArray::fromStdString(header))
        return "it is not a selection table with these columns";
    // Exactly one line end follows the old rows, whether or not the file ended with one, so the
    // new row starts on its own line.
    std::string text = lines.isEmpty() ? header : lines.join('\n').toStdString() + '\n';
    text += JoinedLine(SelectionTableFields(LastSelection(lines) + 1, measurement));
    return WriteTextFile(text, path);
}

QString WriteTextFile(const std::string& text, const QString& path) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return out.errorString();
    // A short write counts as a failure. The target is untouched until commit, so cancelling here
    // keeps the old file.
    if (out.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        out.cancelWriting();
        return out.errorString();
    }
    if (!out.commit()) return out.errorString();
    return {};
}
