// The table's model and its undo stack: each edit is one step that Undo takes
// back to the table before it and Redo forward to the table after it, across
// adds, annotations, deletes, an opened table and a detector's events.
#include "MadeSelections.h"
#include "SelectionColumns.h"
#include "SelectionModel.h"

#include <gtest/gtest.h>

#include <QSortFilterProxyModel>

#include <functional>

namespace modeltest {

// Every selection gets the same band, 500 to 4000, so the cases differ only in times and
// annotation.
Selection Made(double begin, double end, const QString& annotation = {}) {
    return PlainSelection(begin, end, 500.0, 4000.0, annotation);
}

// What a reader of the table sees: each selection's number, times and annotation.
std::vector<std::tuple<int, double, double, QString>> Contents(const SelectionModel& model) {
    // The band and any further columns are left out, so an edit that changed only those would
    // compare as equal here.
    std::vector<std::tuple<int, double, double, QString>> contents;
    for (const Selection& s : model.List().selections) contents.emplace_back(s.number, s.begin, s.end, s.annotation);
    return contents;
}

class Table : public ::testing::Test {
protected:
    // Two appends leave rows 0 to 2 holding the numbers 1 to 3, and the undo stack already holds
    // their steps when a test body begins.
    void SetUp() override {
        model.Append({Made(0.5, 1.0, "owl"), Made(2.0, 2.5)}, "Add");
        model.Append({Made(3.0, 3.5)}, "Add");
    }
    SelectionModel model;
};

struct EditCase {
    const char* name;
    std::function<void(SelectionModel&)> edit;
    // The whole table expected after the edit, in row order; it is compared once after the edit
    // and again after the redo.
    std::vector<std::tuple<int, double, double, QString>> after;
};

class Edits : public Table, public ::testing::WithParamInterface<EditCase> {};

TEST_P(Edits, AreOneStepEachThatUndoTakesBackAndRedoRepeats) {
    const auto before = Contents(model);
    // Taken relative to what SetUp pushed. The stack's count includes undone steps, so undo and
    // redo would not change it.
    const int steps = model.UndoStack()->count();
    GetParam().edit(model);
    EXPECT_EQ(Contents(model), GetParam().after);
    EXPECT_EQ(model.UndoStack()->count(), steps + 1);
    model.UndoStack()->undo();
    EXPECT_EQ(Contents(model), before);
    model.UndoStack()->redo();
    EXPECT_EQ(Contents(model), GetParam().after);
}

// The edits address selections in two ways: setData takes a row, so index(1, 5) is the annotation
// of number 2, while Remove takes numbers, so {1, 3} leaves only the middle row. The tab in the
// typed annotation comes back as a space.
INSTANTIATE_TEST_SUITE_P(
    SelectionModel, Edits,
    ::testing::Values(
        EditCase{"AddNumbersOnFromTheLast",
                 [](SelectionModel& m) { m.Append({Made(4.0, 4.2, "frog")}, "Add"); },
                 {{1, 0.5, 1.0, "owl"}, {2, 2.0, 2.5, ""}, {3, 3.0, 3.5, ""}, {4, 4.0, 4.2, "frog"}}},
        EditCase{"AnnotateInPlace", [](SelectionModel& m) { m.setData(m.index(1, 5), "wren\tcall"); },
                 {{1, 0.5, 1.0, "owl"}, {2, 2.0, 2.5, "wren call"}, {3, 3.0, 3.5, ""}}},
        EditCase{"DeleteTheFirstAndLastKeepsTheNumbers", [](SelectionModel& m) { m.Remove({1, 3}); },
                 {{2, 2.0, 2.5, ""}}},
        EditCase{"OpenAnotherTable",
                 [](SelectionModel& m) {
                     SelectionList other;
                     other.columns = StandardColumns();
                     Selection s = Made(7.0, 8.0, "bat");
                     // Replace keeps the numbers of the list it is given, so 12 must survive,
                     // whereas Append numbers on from the last.
                     Renumber(s, 12);
                     other.selections = {s};
                     m.Replace(other, "Open");
                 },
                 {{12, 7.0, 8.0, "bat"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An annotation that does not change, or of no selection, is no step at all.
TEST_F(Table, AnUnchangedAnnotationIsNoStep) {
    const int steps = model.UndoStack()->count();
    // Annotate goes by number: 1 already reads "owl", and 99 is not in the table.
    model.Annotate(1, "owl");
    model.Annotate(99, "none");
    EXPECT_EQ(model.UndoStack()->count(), steps);
}

TEST_F(Table, DetectedEventsGoInAsOneStepWithTheirOwnColumn) {
    const std::vector<Selection> events = {DetectedSelection(4.0, 4.3, 2000.0, 6000.0, 14.25),
                                           DetectedSelection(5.0, 5.1, 2000.0, 6000.0, 10.5)};
    model.Append(events, "Detect");
    ASSERT_EQ(model.List().selections.size(), 5u);
    EXPECT_EQ(model.List().selections[3].number, 4);
    EXPECT_EQ(model.List().selections[4].annotation, "detected");
    // Looked up by name; indexOf gives -1 for a column that is not shown, hence the assertion
    // before it is used.
    const int column = int(model.ShownColumns().indexOf(columns::kPeakSnr));
    ASSERT_GE(column, 0);
    EXPECT_EQ(model.data(model.index(3, column)).toString(), "14.250");
    // A selection made without the measurement shows an empty cell, not a zero.
    EXPECT_EQ(model.data(model.index(0, column)).toString(), "");
    model.UndoStack()->undo();
    EXPECT_EQ(model.List().selections.size(), 3u);
    // The column came with the events, so undoing that one step must remove it too.
    EXPECT_FALSE(model.ShownColumns().contains(columns::kPeakSnr));
}

TEST_F(Table, ShowsTheLeadingColumnsFirstAndSortsNumbersAsNumbers) {
    EXPECT_EQ(model.ShownColumns().mid(0, 6), LeadingColumns());
    EXPECT_FALSE(model.ShownColumns().contains(columns::kView));
    model.Append({Made(10.0, 11.0)}, "Add");  // "10" sorts after "3" only as a number
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // By default the proxy compares display text. Begin times 0.5, 2, 3 and 10 sorted downward as
    // numbers put number 4 first and number 1 last; as text, 3 would lead.
    proxy.setSortRole(SelectionModel::sSortRole);
    proxy.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(proxy.index(0, 0).data().toString(), "4");
    EXPECT_EQ(proxy.index(3, 0).data().toString(), "1");
    EXPECT_TRUE(model.flags(model.index(0, 5)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

}  // namespace modeltest
