// A plain tab-separated reader, written here and not shared with the code it
// checks: lines split at every tab, empty fields kept.
#pragma once

#include <sstream>
#include <string>
#include <vector>

using Rows = std::vector<std::vector<std::string>>;

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    return fields;
}

inline Rows ReadRows(const std::string& text) {
    Rows rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) rows.push_back(Fields(line));
    return rows;
}
