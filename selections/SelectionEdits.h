// The undo steps of the selection table: appending selections, removing
// some, annotating one, and putting an opened table in the current one's
// place. Each is made by the model's edit of the same name and does its
// work through the model, so that the views hear of it.
#pragma once

#include "Selection.h"

#include <QUndoCommand>

#include <vector>

class SelectionModel;

// columns: the table's columns with the new selections' own added.
QUndoCommand* NewAppendEdit(SelectionModel& model, std::vector<Selection> made, const QStringList& columns,
                            const QString& what);
QUndoCommand* NewRemoveEdit(SelectionModel& model, std::vector<std::size_t> rows);
QUndoCommand* NewAnnotateEdit(SelectionModel& model, int number, const QString& before, const QString& after);
QUndoCommand* NewReplaceEdit(SelectionModel& model, SelectionList table, const QString& what);
