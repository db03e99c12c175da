#include "TableReading.h"

#include "LabelText.h"
#include "SelectionColumns.h"
#include "SelectionTableText.h"

#include <QStringDecoder>

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// Half a sample at 44.1 kHz: times written with fewer decimals than a sample
// needs may round past the sound's last sample.
constexpr double kEndTolerance = 0.5 / 44100.0;

QString Seconds(double s) { return QString::number(s, 'f', 6); }

}  // namespace

std::optional<QStringList> TextLines(const QByteArray& bytes, SelectionList* list, QString* fault) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (bytes.contains('\0') || decoder.hasError()) {
        *fault = "the file is not text (it holds bytes that are not UTF-8 text)";
        return std::nullopt;
    }
    list->byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    list->crlf = bytes.contains("\r\n");
    QStringList lines = text.split('\n');
    for (QString& line : lines) {
        if (line.endsWith('\r')) line.chop(1);
    }
    if (!lines.isEmpty() && lines.front().startsWith(QChar(0xFEFF))) lines.front().remove(0, 1);
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// from_chars reads the C locale's numbers only, with no group separators,
// whatever locale the program runs in.
std::optional<double> NumberField(const QString& field) {
    QByteArray text = field.trimmed().toUtf8();
    if (text.startsWith('+')) text.remove(0, 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.isEmpty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString SpanFault(const Selection& s, double soundSeconds) {
    if (s.begin > s.end) return QString("the selection begins (%1 s) after it ends (%2 s)").arg(Seconds(s.begin), Seconds(s.end));
    if (s.begin < 0.0) return QString("the selection begins (%1 s) before the sound's start").arg(Seconds(s.begin));
    if (s.end > soundSeconds + kEndTolerance) {
        return QString("the selection ends (%1 s) past the sound's end (%2 s)").arg(Seconds(s.end), Seconds(soundSeconds));
    }
    if (s.bandKnown && s.low > s.high) {
        return QString("the selection's low frequency (%1 Hz) is above its high frequency (%2 Hz)").arg(s.low).arg(s.high);
    }
    return {};
}

QString LineFault(qsizetype index, const QString& what) { return QString("line %1: %2").arg(index + 1).arg(what); }

TableReading ReadTableBytes(const QByteArray& bytes, double soundSeconds) {
    // An empty file is a label text of no labels: audio editors write one for
    // a track without labels, and so does this program for an empty table.
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    if (text.trimmed().isEmpty()) {
        SelectionList none;
        none.columns = StandardColumns();
        return {std::move(none), {}};
    }
    const QByteArray head = text.left(text.indexOf('\n')).trimmed();
    const bool label = !head.isEmpty() && (std::isdigit(static_cast<unsigned char>(head[0])) || head[0] == '.' ||
                                           head[0] == '-' || head[0] == '+' || head[0] == '\\');
    return label ? ReadLabelText(bytes, soundSeconds) : ReadSelectionTableText(bytes, soundSeconds);
}
