// The View menu's items and their marks.
#include "ViewMenu.h"

#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "SectionOfView.h"
#include "SoundAnalyzer.h"
#include "ViewPrompts.h"

#include <iterator>

namespace {

bool IsClassicMap(ColourMap map) { return map == ColourMap::kGrey || map == ColourMap::kFourColour; }

// Whether the rows of the two views show other frequencies.
bool AxisDiffers(const ViewSettings& a, const ViewSettings& b) {
    // Compares the bands as stored, so an unset low and an explicit 0 Hz count as different even
    // on a linear scale, where they show the same rows. Note names and A4 leave the rows alone and
    // are not compared.
    return a.scale != b.scale || a.bandLow != b.bandLow || a.bandHigh != b.bandHigh;
}

}  // namespace

ViewMenu::ViewMenu(SoundAnalyzer& theAnalyzer, MainWindow& theMainWindow)
    : analyzer(theAnalyzer), mainWindow(theMainWindow) {}

// The callbacks added here hold this, so the menu object must outlive whatever keeps them.
void ViewMenu::AddCommands(const std::function<void(UInt32, std::function<void()>)>& add) {
    add(kLevelsCommands[0], Changing([](ViewSettings& v) { v.levels = LevelMapping::Gain; }));
    add(kLevelsCommands[1], Changing([](ViewSettings& v) { v.levels = LevelMapping::Decibels; }));
    // Commands pair with ranges by position, so the two arrays must keep the same order;
    // ShowChoice relies on the same pairing for its marks. The maps and scales below work
    // likewise.
    for (std::size_t i = 0; i < std::size(kRangeCommands); ++i) {
        const double range = ViewSettings::sRanges[i];
        add(kRangeCommands[i], Changing([range](ViewSettings& v) { v.range = range; }));
    }
    for (std::size_t i = 0; i < std::size(kMapCommands); ++i) {
        const ColourMap map = AllColourMaps()[i];
        // Does not go through Changing, since a classic map may also have to switch the colour
        // setting.
        add(kMapCommands[i], [this, map] { ChooseMap(map); });
    }
    for (std::size_t i = 0; i < std::size(kScaleCommands); ++i) {
        // The loop index is cast straight to the enum, so the scale commands must follow the order
        // of its values.
        const auto scale = FrequencyScale(i);
        add(kScaleCommands[i], Changing([scale](ViewSettings& v) { v.scale = scale; }));
    }
    add(kNoteNamesCommand, Changing([](ViewSettings& v) { v.noteNames = !v.noteNames; }));
    add(kWholeBandCommand, Changing([](ViewSettings& v) { v.bandLow = v.bandHigh = std::nullopt; }));
    add(kFloorCommand, Asking([](const ViewSettings& v) { return AskFloor(v); }));
    add(kA4Command, Asking([](const ViewSettings& v) { return AskA4(v); }));
    add(kBandCommand, Asking([this](const ViewSettings& v) {
        // The top frequency and bin count are read when the command runs, so the dialog judges the
        // band by the analysis then in force.
        return AskBand(v, analyzer.GetTopFrequency(), analyzer.GetTransformSize() / 2);
    }));
    add(kZoomToSelectionCommand, [this] { ZoomToSelection(); });
}

std::function<void()> ViewMenu::Changing(std::function<void(ViewSettings&)> change) {
    return [this, change = std::move(change)] {
        // Edits a copy, taken when the command runs, so Show can still compare it with the view in
        // force.
        ViewSettings next = analyzer.GetView();
        change(next);
        Show(next);
    };
}

std::function<void()> ViewMenu::Asking(std::function<std::optional<ViewSettings>(const ViewSettings&)> ask) {
    return [this, ask = std::move(ask)] {
        // An empty answer leaves the view, the picture and the marks as they are.
        if (const std::optional<ViewSettings> next = ask(analyzer.GetView())) Show(*next);
    };
}

void ViewMenu::Show(const ViewSettings& next) {
    if (next == analyzer.GetView()) {
        ShowChoice();
        return;
    }
    // Must precede SetView, after which the old axis is gone and nothing would differ. The
    // selection is dropped because its rows would stand for other frequencies.
    if (AxisDiffers(next, analyzer.GetView())) mainWindow.GetMainWindowSelection()->SetNoSelection();
    analyzer.SetView(next);
    mainWindow.RedrawShownPage();
    ShowChoice();
}

// Grey and four colours are the colour setting's two maps: choosing one sets
// that setting, so the colour toggle and these items always agree.
void ViewMenu::ChooseMap(ColourMap map) {
    ViewSettings next = analyzer.GetView();
    next.map = map;
    // True only when the classic map chosen disagrees with the setting, as with kFourColour while
    // it is off. Going from another map to kGrey with the setting already off takes the ordinary
    // path through Show.
    if (IsClassicMap(map) && (map == ColourMap::kFourColour) != analyzer.GetColorSpectrum()) {
        // Stored before the setting changes, so that code reading the view during the next call
        // already finds the new map.
        analyzer.SetView(next);
        analyzer.ColorSpectrum();
        ShowChoice();
        return;
    }
    Show(next);
}

// The band of the selection's rows, as the section's measurements take it.
void ViewMenu::ZoomToSelection() {
    MainWindowSelection& selection = *mainWindow.GetMainWindowSelection();
    if (!selection.HasSelection()) {
        SysBeep(1);
        return;
    }
    const FrequencyBand band = BandOfSelection(mainWindow.GetPageGeometry(), selection.GetSelectionRect());
    ViewSettings next = analyzer.GetView();
    // Checked before anything is stored, so a selection spanning less than two bins leaves the
    // view as it was.
    const auto refusal = BandRefusal(next.scale, band.low, band.high, analyzer.GetTopFrequency(),
                                     analyzer.GetTransformSize() / 2);
    if (refusal) {
        RefuseView(*refusal);
        return;
    }
    next.bandLow = band.low;
    next.bandHigh = band.high;
    // When the band differs from the stored one, Show also clears the selection just zoomed to.
    Show(next);
}

void ViewMenu::ShowChoice() {
    const ViewSettings& view = analyzer.GetView();
    MenuRef menu = GetMenuHandle(kViewMenuID);
    CheckMenuItem(menu, kFirstLevelsItem, view.levels == LevelMapping::Gain);
    CheckMenuItem(menu, kFirstLevelsItem + 1, view.levels == LevelMapping::Decibels);
    MenuRef ranges = GetMenuHandle(kRangeMenuID);
    for (std::size_t i = 0; i < std::size(kRangeCommands); ++i) {
        // Menu items count from 1, the arrays from 0. A range equal to none of those offered
        // leaves every item unmarked.
        CheckMenuItem(ranges, UInt16(i + 1), view.range == ViewSettings::sRanges[i]);
    }
    MenuRef maps = GetMenuHandle(kMapMenuID);
    const ColourMap shown = analyzer.GetColourMapShown();
    for (std::size_t i = 0; i < std::size(kMapCommands); ++i) {
        // Compares with the map drawn, not view.map, which may hold kGrey while four colours are
        // shown.
        CheckMenuItem(maps, UInt16(i + 1), AllColourMaps()[i] == shown);
    }
    MenuRef scales = GetMenuHandle(kScaleMenuID);
    for (std::size_t i = 0; i < std::size(kScaleCommands); ++i) {
        CheckMenuItem(scales, UInt16(i + 1), FrequencyScale(i) == view.scale);
    }
    CheckMenuItem(scales, kNoteNamesItem, view.noteNames);
}
