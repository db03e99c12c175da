/*
 * Looks up fields in a selection's first line and finds the next number: 1, 7 and 3 give 8, an
 * empty list 1.
 */
#include "Selection.h"

#include <algorithm>

QString Selection::Field(const QString& column) const {
    if (views.empty()) return {};
    const auto found = views.front().find(column);
    return found == views.front().end() ? QString() : found->second;
}

int SelectionList::NextNumber() const {
    int last = 0;
    for (const Selection& s : selections) last = std::max(last, s.number);
    return last + 1;
}
