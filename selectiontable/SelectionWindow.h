// The selection table's window: a table view of the model, sortable by any
// column through a sorting proxy, with annotations edited in place (a click
// on a chosen cell, F2 or typing) and the chosen rows removed with Delete.
// A double click or Return on a row asks for that selection to be shown.
#pragma once

#include <QSortFilterProxyModel>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <vector>

class SelectionModel;

class SelectionWindow : public QWidget {
public:
    explicit SelectionWindow(SelectionModel& model);

    // Called with the number of the selection a double click or Return chose.
    void SetShowListener(std::function<void(int)> listener) { showListener = std::move(listener); }
    // Makes the selection numbered number the current row, where the view's
    // sorting has put it.
    void MakeCurrent(int number);
    // The numbers of the chosen rows, or of the current one.
    std::vector<int> ChosenNumbers() const;
    // Removes the chosen selections: one undo step.
    void RemoveChosen();

    QTableView& View() { return view; }
    QSortFilterProxyModel& Proxy() { return proxy; }

private:
    int NumberAt(const QModelIndex& proxyIndex) const;

    SelectionModel& model;
    QSortFilterProxyModel proxy;
    QTableView view;
    std::function<void(int)> showListener;
};
