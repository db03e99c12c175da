/*
 * Holds the selection table behind a Qt table view and turns each edit into an undo step. Append,
 * Remove, Annotate and Replace only work out what to change and push a step; QUndoStack::push runs
 * the step's redo at once, and the step does its work through InsertAt, TakeAt, SetAnnotationOf,
 * SetList and SetColumns. Those methods alter the table between the model's begin and end calls or
 * follow the change with dataChanged. The shown columns are derived from the table's own and are
 * rebuilt whenever those are replaced.
 */
#include "SelectionModel.h"

#include "MadeSelections.h"
#include "SelectionColumns.h"
#include "SelectionEdits.h"
#include "TableReading.h"

#include <algorithm>

namespace {

// A tab or a line end would break the table's lines.
QString OneLine(QString text) {
    for (QChar& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

SelectionModel::SelectionModel(QObject* parent) : QAbstractTableModel(parent) {
    list.columns = StandardColumns();
    ShowColumnsOf(list.columns);
}

// Starts from the leading columns and adds the table's others in their order, skipping names
// already present, so a column stands once however the file ordered it. View and Channel stay in
// list.columns and are only left out of the display.
void SelectionModel::ShowColumnsOf(const QStringList& columns) {
    shown = LeadingColumns();
    for (const QString& column : columns) {
        if (!shown.contains(column) && column != columns::kView && column != columns::kChannel) shown << column;
    }
}

int SelectionModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent must report zero.
    return parent.isValid() ? 0 : int(list.selections.size());
}

int SelectionModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown.size()); }

QVariant SelectionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Selection& s = At(index.row());
    const QString& column = shown[index.column()];
    const QString text = column == columns::kAnnotation ? s.annotation
                         : column == columns::kSelection ? QString::number(s.number)
                                                         : s.Field(column);
    if (role == Qt::DisplayRole || role == Qt::EditRole) return text;
    if (role == Qt::TextAlignmentRole && column != columns::kAnnotation) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != sSortRole) return {};
    // Numbers are handed out as doubles so that 9 sorts before 10, where their texts would sort
    // the other way round. A field that is not a finite number sorts as text.
    if (const std::optional<double> number = NumberField(text)) return *number;
    return text;
}

QVariant SelectionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= shown.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return shown[section];
}

Qt::ItemFlags SelectionModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && shown.value(index.column()) == columns::kAnnotation) f |= Qt::ItemIsEditable;
    return f;
}

bool SelectionModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    // The row is turned into the selection's number, as a row can come to hold another selection
    // after later edits.
    Annotate(At(index.row()).number, value.toString());
    return true;
}

int SelectionModel::RowOfNumber(int number) const {
    for (std::size_t i = 0; i < list.selections.size(); ++i) {
        if (list.selections[i].number == number) return int(i);
    }
    return -1;
}

void SelectionModel::Append(std::vector<Selection> made, const QString& what) {
    if (made.empty()) return;
    int number = list.NextNumber();
    // New columns are gathered in a copy: the table itself must stay as it was until the step
    // runs. If the next number is 8, three selections become 8, 9 and 10 in the order given.
    QStringList columns = list.columns;
    for (Selection& s : made) {
        Renumber(s, number++);
        s.annotation = OneLine(s.annotation);
        for (const ViewFields& view : s.views) {
            for (const auto& field : view) {
                if (!columns.contains(field.first)) columns << field.first;
            }
        }
    }
    undoStack.push(NewAppendEdit(*this, std::move(made), columns, what));
}

void SelectionModel::Remove(const std::vector<int>& numbers) {
    std::vector<std::size_t> rows;
    for (int number : numbers) {
        // Numbers that no selection has are passed over, and if none is left no step is pushed.
        if (const int row = RowOfNumber(number); row >= 0) rows.push_back(std::size_t(row));
    }
    if (rows.empty()) return;
    undoStack.push(NewRemoveEdit(*this, std::move(rows)));
}

void SelectionModel::Annotate(int number, const QString& annotation) {
    const int row = RowOfNumber(number);
    // The comparison uses the cleaned text, so entering the same annotation again adds no empty
    // step to the undo stack.
    if (row < 0 || At(row).annotation == OneLine(annotation)) return;
    undoStack.push(NewAnnotateEdit(*this, number, At(row).annotation, OneLine(annotation)));
}

void SelectionModel::Replace(SelectionList table, const QString& what) {
    undoStack.push(NewReplaceEdit(*this, std::move(table), what));
}

void SelectionModel::Reset() {
    // The old steps refer to selections of the table being dropped, so they have to go along with
    // it.
    undoStack.clear();
    SelectionList empty;
    empty.columns = StandardColumns();
    SetList(std::move(empty));
}

void SelectionModel::InsertAt(std::size_t index, std::vector<Selection> selections) {
    // Qt takes the last row inclusively: three selections at index 5 are announced as rows 5 to 7.
    // With none, the last row would fall before the first, hence the early return.
    if (selections.empty()) return;
    beginInsertRows(QModelIndex(), int(index), int(index + selections.size() - 1));
    list.selections.insert(list.selections.begin() + std::ptrdiff_t(index), std::make_move_iterator(selections.begin()),
                           std::make_move_iterator(selections.end()));
    endInsertRows();
    emit Changed();
}

// From the last index to the first, so that each row removed leaves the
// indices before it as they were; returned in the order of indices.
std::vector<Selection> SelectionModel::TakeAt(const std::vector<std::size_t>& indices) {
    std::vector<std::size_t> order = indices;
    std::sort(order.rbegin(), order.rend());
    std::vector<Selection> taken;
    for (std::size_t index : order) {
        beginRemoveRows(QModelIndex(), int(index), int(index));
        // Taking from the highest index down and putting each in front restores ascending order:
        // for indices 3, 1, 4 the rows go as 4, 3, 1 and come back as 1, 3, 4.
        taken.insert(taken.begin(), std::move(list.selections[index]));
        list.selections.erase(list.selections.begin() + std::ptrdiff_t(index));
        endRemoveRows();
    }
    emit Changed();
    return taken;
}

void SelectionModel::SetAnnotationOf(int number, const QString& annotation) {
    const int row = RowOfNumber(number);
    if (row < 0) return;
    Selection& s = list.selections[std::size_t(row)];
    s.annotation = annotation;
    for (ViewFields& view : s.views) {
        // Only lines that already have the field are updated; looking first keeps operator[] from
        // adding it to the others.
        if (view.count(columns::kAnnotation)) view[columns::kAnnotation] = annotation;
    }
    const QModelIndex cell = index(row, int(shown.indexOf(columns::kAnnotation)));
    emit dataChanged(cell, cell);
    emit Changed();
}

void SelectionModel::SetList(SelectionList table) {
    // Rows and columns may both change, so the views are told to start afresh, and the shown
    // columns are rebuilt before the reset ends.
    beginResetModel();
    list = std::move(table);
    ShowColumnsOf(list.columns);
    endResetModel();
    emit Changed();
}

void SelectionModel::SetColumns(const QStringList& columns) {
    if (columns == list.columns) return;
    beginResetModel();
    list.columns = columns;
    ShowColumnsOf(list.columns);
    endResetModel();
}
