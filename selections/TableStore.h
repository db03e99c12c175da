// The copy of a recorded take's selection table that survives a crash: a
// table file beside the take file, replaced whole after each change (written
// beside it and renamed over it), so that at any instant it holds the table
// as it was after some edit. The take's recovery reads it back.
#pragma once

#include "Selection.h"

#include <QString>

#include <optional>

class TableStore {
public:
    // takePath: the take file's; empty when the take lives in memory, and
    // then nothing is kept.
    explicit TableStore(const QString& takePath);

    QString GetPath() const { return path; }
    // Replaces the kept table; an empty table removes the file. Returns why
    // it failed, or an empty text.
    QString Keep(const SelectionList& list) const;
    // The kept table, read for a take soundSeconds long; empty when none is
    // kept or it cannot be read.
    std::optional<SelectionList> Read(double soundSeconds) const;
    void Forget() const;

private:
    QString path;
};
