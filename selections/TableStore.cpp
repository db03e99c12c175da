/*
 * Keeps a selection table in a file whose name is the take's path with a suffix added; with an
 * empty path, nothing is written, read or removed.
 */
#include "TableStore.h"

#include "SelectionTableText.h"

#include <QFile>
#include <QSaveFile>

TableStore::TableStore(const QString& takePath)
    : path(takePath.isEmpty() ? QString() : takePath + QStringLiteral(".selections.txt")) {}

QString TableStore::Keep(const SelectionList& list) const {
    if (path.isEmpty()) return {};
    if (list.selections.empty()) {
        Forget();
        return {};
    }
    const QByteArray bytes = SelectionTableBytes(list);
    QSaveFile out(path);
    // Until commit renames the new file into place, the earlier copy stays whole, so a failed
    // write loses nothing.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) return out.errorString();
    return {};
}

std::optional<SelectionList> TableStore::Read(double soundSeconds) const {
    QFile in(path);
    if (path.isEmpty() || !in.open(QIODevice::ReadOnly)) return std::nullopt;
    return ReadSelectionTableText(in.readAll(), soundSeconds).table;
}

void TableStore::Forget() const {
    if (!path.isEmpty()) QFile::remove(path);
}
