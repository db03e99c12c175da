// The selection table of the open take or file, as the model its windows
// view: one row per selection, the leading columns first (Selection, the
// times, the band, Annotation), then the table's other columns. Every edit
// is one step of its undo stack, so Undo and Redo reach each of them; the
// Changed signal follows every change, however it came.
#pragma once

#include "Selection.h"

#include <QAbstractTableModel>
#include <QUndoStack>

#include <vector>

class SelectionModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // A role whose value sorts a column: a number where the field is one.
    static constexpr int sSortRole = Qt::UserRole + 1;

    explicit SelectionModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An annotation edited in place: one undo step.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const SelectionList& List() const { return list; }
    const Selection& At(int row) const { return list.selections[std::size_t(row)]; }
    // The row of the selection numbered number; -1 when none is.
    int RowOfNumber(int number) const;
    // The column names shown, in order.
    const QStringList& ShownColumns() const { return shown; }
    QUndoStack* UndoStack() { return &undoStack; }

    // The edits, each one undo step named by what.
    // Appends the selections, numbered on from the table's last, in order; a
    // column of theirs the table lacks is added after its others. A
    // detector's events go in this way, all of them one step.
    void Append(std::vector<Selection> made, const QString& what);
    void Remove(const std::vector<int>& numbers);
    void Annotate(int number, const QString& annotation);
    // An opened table takes the place of the current one.
    void Replace(SelectionList table, const QString& what);
    // A new take or file: an empty table, with nothing to undo.
    void Reset();

    // What the undo steps do; each tells the views and emits Changed.
    void InsertAt(std::size_t index, std::vector<Selection> selections);
    std::vector<Selection> TakeAt(const std::vector<std::size_t>& indices);
    void SetAnnotationOf(int number, const QString& annotation);
    void SetList(SelectionList table);
    void SetColumns(const QStringList& columns);

signals:
    void Changed();

private:
    void ShowColumnsOf(const QStringList& columns);

    SelectionList list;
    QStringList shown;
    QUndoStack undoStack;
};
