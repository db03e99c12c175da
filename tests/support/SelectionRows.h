// A selection table's rows as text, to compare two runs' rows and to read
// them in a failure: every field but the selection's number, a line a row.
#pragma once

#include "SelectionColumns.h"
#include "SelectionModel.h"

#include <string>

inline std::string RowsAsText(const SelectionModel& table, int first, int last) {
    std::string text;
    for (int r = first; r < last; ++r) {
        for (const auto& [column, value] : table.At(r).views.front())
            if (column != columns::kSelection) text += (column + "=" + value + " ").toStdString();
        text += "\n";
    }
    return text;
}
