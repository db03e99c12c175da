#include "SelectionColumns.h"

#include "SelectionTable.h"

const QStringList& RequiredColumns() {
    static const QStringList required = {columns::kSelection, columns::kBegin, columns::kEnd, columns::kLow,
                                         columns::kHigh};
    return required;
}

// The measurement columns come from the section's selection table, after its
// seven leading ones, so both write the same names.
const QStringList& StandardColumns() {
    static const QStringList standard = [] {
        QStringList names;
        for (const std::string& name : SelectionTableColumns()) names << QString::fromStdString(name);
        names.insert(7, columns::kAnnotation);
        return names;
    }();
    return standard;
}

const QStringList& LeadingColumns() {
    static const QStringList leading = {columns::kSelection, columns::kBegin, columns::kEnd,
                                        columns::kLow,       columns::kHigh,  columns::kAnnotation};
    return leading;
}
