/*
 * Wraps changes to the selection model as Qt undo commands, each keeping what it needs to go both
 * ways. Pushing a command on a QUndoStack runs its redo, so the constructors leave the model
 * alone. Rows are remembered by index, which holds because undo and redo run in strict order and
 * the model is then back in the state the edit met.
 */
#include "SelectionEdits.h"

#include "SelectionModel.h"

#include <algorithm>

namespace {

class AppendEdit : public QUndoCommand {
public:
    // The old columns are taken from the model here, so the edit should be pushed before anything
    // else changes them.
    AppendEdit(SelectionModel& m, std::vector<Selection> theMade, QStringList theColumns, const QString& what)
        : QUndoCommand(what), model(m), made(std::move(theMade)), columnsBefore(m.List().columns),
          columnsAfter(std::move(theColumns)) {}

    void redo() override {
        model.SetColumns(columnsAfter);
        model.InsertAt(model.List().selections.size(), made);
    }
    void undo() override {
        const std::size_t count = model.List().selections.size();
        std::vector<std::size_t> last(made.size());
        // The appended rows are the last ones: with 10 rows of which 3 were made, these are 7, 8
        // and 9.
        for (std::size_t i = 0; i < last.size(); ++i) last[i] = count - made.size() + i;
        model.TakeAt(last);
        model.SetColumns(columnsBefore);
    }

private:
    SelectionModel& model;
    // Kept whole after a redo, so that the same selections can be appended again after an undo.
    const std::vector<Selection> made;
    const QStringList columnsBefore, columnsAfter;
};

// The rows go back where they were, each at its old index, in rising order.
class RemoveEdit : public QUndoCommand {
public:
    RemoveEdit(SelectionModel& m, std::vector<std::size_t> theRows) : model(m), rows(std::move(theRows)) {
        // Sorted and without repeats, so rows 5, 2, 5 become 2, 5 and count as two in the menu
        // text.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        setText(rows.size() == 1 ? QStringLiteral("Delete Selection") : QStringLiteral("Delete Selections"));
    }

    void redo() override { removed = model.TakeAt(rows); }
    void undo() override {
        // Rising order makes each old index right when it is used: after 2 is back, 5 is again the
        // old place. Putting 5 back first would let the insertion at 2 push it to 6.
        for (std::size_t i = 0; i < rows.size(); ++i) model.InsertAt(rows[i], {removed[i]});
    }

private:
    SelectionModel& model;
    std::vector<std::size_t> rows;
    std::vector<Selection> removed;
};

// Finds its selection by number rather than by row.
class AnnotateEdit : public QUndoCommand {
public:
    AnnotateEdit(SelectionModel& m, int theNumber, QString theBefore, QString theAfter)
        : QUndoCommand(QStringLiteral("Edit Annotation")), model(m), number(theNumber), before(std::move(theBefore)),
          after(std::move(theAfter)) {}

    void redo() override { model.SetAnnotationOf(number, after); }
    void undo() override { model.SetAnnotationOf(number, before); }

private:
    SelectionModel& model;
    const int number;
    const QString before, after;
};

class ReplaceEdit : public QUndoCommand {
public:
    ReplaceEdit(SelectionModel& m, SelectionList table, const QString& what)
        : QUndoCommand(what), model(m), other(std::move(table)) {}

    // Each way the table shown and the one kept change places.
    void redo() override { Swap(); }
    void undo() override { Swap(); }

private:
    void Swap() {
        // The shown table is copied before SetList replaces it; other is moved from and then
        // refilled, ready for the opposite step.
        SelectionList shown = model.List();
        model.SetList(std::move(other));
        other = std::move(shown);
    }

    SelectionModel& model;
    SelectionList other;
};

}  // namespace

// The caller owns the new command until it pushes it on an undo stack, which then deletes it.
QUndoCommand* NewAppendEdit(SelectionModel& model, std::vector<Selection> made, const QStringList& columns,
                            const QString& what) {
    return new AppendEdit(model, std::move(made), columns, what);
}

QUndoCommand* NewRemoveEdit(SelectionModel& model, std::vector<std::size_t> rows) {
    return new RemoveEdit(model, std::move(rows));
}

QUndoCommand* NewAnnotateEdit(SelectionModel& model, int number, const QString& before, const QString& after) {
    return new AnnotateEdit(model, number, before, after);
}

QUndoCommand* NewReplaceEdit(SelectionModel& model, SelectionList table, const QString& what) {
    return new ReplaceEdit(model, std::move(table), what);
}
