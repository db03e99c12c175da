/*
 * Moves the table read from a file into the overlay's own model, so drawing the boxes needs the
 * file no more.
 */
#include "TableOverlay.h"

#include "TableFiles.h"

std::unique_ptr<PageOverlay> TableOverlay::Read(const QString& path, double soundSeconds, QString* failure) {
    TableReading reading = ReadTableFile(path, soundSeconds);
    if (!reading.table) {
        *failure = reading.fault;
        return nullptr;
    }
    return std::make_unique<TableOverlay>(std::move(*reading.table));
}

TableOverlay::TableOverlay(SelectionList table) { model.SetList(std::move(table)); }
