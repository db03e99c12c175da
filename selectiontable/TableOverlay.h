// The boxes of a table file drawn over pages that no window shows, such as
// those the command line exports: the table is read once, for the sound it
// belongs to, and drawn as the main window draws its own table's boxes.
#pragma once

#include "PageOverlay.h"
#include "SelectionBoxes.h"
#include "SelectionModel.h"

#include <QString>

#include <memory>

class TableOverlay : public PageOverlay {
public:
    // The table file at path, for a sound soundSeconds long; nothing, with
    // the reason in failure, when it cannot be read.
    static std::unique_ptr<PageOverlay> Read(const QString& path, double soundSeconds, QString* failure);

    explicit TableOverlay(SelectionList table);

    void DrawOverPage(const PageGeometry& page, int64_t pageStart, int64_t wholePlaces) override {
        boxes.DrawOverPage(page, pageStart, wholePlaces);
    }
    Rect DrawOverPlace(const PageGeometry& page, int64_t place, int64_t first) override {
        return boxes.DrawOverPlace(page, place, first);
    }

private:
    SelectionModel model;
    SelectionBoxes boxes{model};
};
