/*
 * Puts the model's rows into a table view through a sorting proxy, so a row's place on screen and
 * its place in the model may differ. Every crossing between the two goes through the proxy's
 * mapping, and what leaves or enters the window is a selection's number, which sorting does not
 * change.
 */
#include "SelectionWindow.h"

#include "SelectionModel.h"

#include <QAction>
#include <QHeaderView>
#include <QVBoxLayout>

#include <set>

namespace {

constexpr int kWidth = 860;
constexpr int kHeight = 300;

}  // namespace

SelectionWindow::SelectionWindow(SelectionModel& theModel) : model(theModel) {
    setWindowTitle(QStringLiteral("Selection Table"));
    proxy.setSourceModel(&model);
    // The proxy compares what the model returns for this role instead of the displayed text;
    // compared as text, 10 would come before 9.
    proxy.setSortRole(SelectionModel::sSortRole);
    view.setModel(&proxy);
    view.setSortingEnabled(true);
    view.sortByColumn(0, Qt::AscendingOrder);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
    view.verticalHeader()->hide();
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&view);
    resize(kWidth, kHeight);
    // Delete belongs to an annotation's editor while one is open: the editor
    // takes the key before any shortcut.
    auto* remove = new QAction(QStringLiteral("Delete"), this);
    remove->setShortcuts({QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)});
    // The focus is usually in the view, a child of this window, so the shortcut has to cover
    // children too.
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(remove, &QAction::triggered, [this] { RemoveChosen(); });
    addAction(remove);
    QObject::connect(&view, &QTableView::activated, [this](const QModelIndex& index) {
        if (showListener) showListener(NumberAt(index));
    });
}

// The index must be valid: an invalid one maps to row -1, which model.At would then be asked for.
int SelectionWindow::NumberAt(const QModelIndex& proxyIndex) const {
    return model.At(proxy.mapToSource(proxyIndex).row()).number;
}

void SelectionWindow::MakeCurrent(int number) {
    const int row = model.RowOfNumber(number);
    if (row < 0) return;
    const QModelIndex index = proxy.mapFromSource(model.index(row, 0));
    view.setCurrentIndex(index);
    view.scrollTo(index);
}

std::vector<int> SelectionWindow::ChosenNumbers() const {
    // A chosen row yields an index for each of its columns; the set folds them into one number and
    // returns the numbers ascending, so rows 7 and 3 give {3, 7}.
    std::set<int> numbers;
    for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) numbers.insert(NumberAt(index));
    if (numbers.empty() && view.currentIndex().isValid()) numbers.insert(NumberAt(view.currentIndex()));
    return {numbers.begin(), numbers.end()};
}

void SelectionWindow::RemoveChosen() { model.Remove(ChosenNumbers()); }
