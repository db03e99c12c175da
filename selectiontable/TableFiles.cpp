/*
 * Carries tables between disk and memory and finds the one belonging to a sound by name. Failures
 * to open, write or rename come back as texts for the caller to show.
 */
#include "TableFiles.h"

#include "LabelText.h"
#include "SelectionTableText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>

TableReading ReadTableFile(const QString& path, double soundSeconds) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return {std::nullopt, in.errorString()};
    return ReadTableBytes(in.readAll(), soundSeconds);
}

QString WriteTableFile(const SelectionList& list, TableFormat format, const QString& path) {
    const QByteArray bytes = format == TableFormat::kLabels ? LabelBytes(list) : SelectionTableBytes(list);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return out.errorString();
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return out.errorString();
    }
    // Only commit puts the new file in the old one's place, so each earlier return leaves the old
    // file standing.
    if (!out.commit()) return out.errorString();
    return {};
}

QString TableBesideSound(const QString& soundPath) {
    const QFileInfo sound(soundPath);
    // Only the last suffix is dropped: "a.b.wav" gives the stem "a.b".
    const QString stem = sound.dir().filePath(sound.completeBaseName());
    const QString table = stem + QStringLiteral(".Table.1.selections.txt");
    if (QFileInfo::exists(table)) return table;
    QFile labels(stem + QStringLiteral(".txt"));
    if (!labels.open(QIODevice::ReadOnly)) return {};
    const QByteArray first = labels.readLine().trimmed();
    // "0.5 1.2" and ".5" pass; "Notes" or a blank first line does not.
    return !first.isEmpty() && (std::isdigit(static_cast<unsigned char>(first[0])) || first[0] == '.') ? labels.fileName()
                                                                                                       : QString();
}
