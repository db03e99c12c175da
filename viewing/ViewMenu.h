// The View menu's choices of how the spectrogram shows a take: gain or
// decibel levels, the decibels' range and floor, the colour map, the
// frequency scale with its note names and A4, and the band. Each choice sets
// the view the analyzer holds and redraws the page shown; whatever changed
// the view, ShowChoice puts the marks on the items in force. A value typed
// that cannot be shown is refused with a beep and the reason, and changes
// nothing.
#pragma once

#include "ColourMaps.h"
#include "FrequencyScale.h"
#include "Toolbox.h"
#include "ViewSettings.h"

#include <functional>
#include <optional>

class MainWindow;
class SoundAnalyzer;

class ViewMenu {
public:
    static constexpr SInt16 kViewMenuID = 130;
    static constexpr SInt16 kRangeMenuID = 136;
    static constexpr SInt16 kMapMenuID = 137;
    static constexpr SInt16 kScaleMenuID = 138;
    // In the View menu: Gain Levels and Decibel Levels from this index on.
    static constexpr UInt16 kFirstLevelsItem = 3;
    static constexpr UInt32 kLevelsCommands[] = {'lvgn', 'lvdb'};
    // The range menu's items, in the order of ViewSettings::sRanges.
    static constexpr UInt32 kRangeCommands[] = {'d040', 'd060', 'd080', 'd100', 'd120'};
    // The map menu's items, in the order of AllColourMaps.
    static constexpr UInt32 kMapCommands[] = {'mgry', 'm4cl', 'mgri', 'mvir', 'mmag', 'minf', 'mcvd'};
    // The scale menu's first items, in the order of FrequencyScale; Note
    // Names after a separator.
    static constexpr UInt32 kScaleCommands[] = {'fsln', 'fslg', 'fsml', 'fser'};
    static constexpr UInt16 kNoteNamesItem = 6;
    static constexpr UInt32 kNoteNamesCommand = 'notn';
    static constexpr UInt32 kFloorCommand = 'dbfl';
    static constexpr UInt32 kA4Command = 'a4pt';
    static constexpr UInt32 kBandCommand = 'band';
    static constexpr UInt32 kZoomToSelectionCommand = 'bdsl';
    static constexpr UInt32 kWholeBandCommand = 'bdwh';

    ViewMenu(SoundAnalyzer& analyzer, MainWindow& mainWindow);

    // Hands each item's command and action to add.
    void AddCommands(const std::function<void(UInt32, std::function<void()>)>& add);
    // Puts the marks on the items of the view in force.
    void ShowChoice();

private:
    // Takes next as the view: a new scale or band clears the selection,
    // whose rows would show other frequencies; the page is redrawn. The
    // marks are set again even when nothing changed, since an item chosen
    // a second time has just taken its own mark off.
    void Show(const ViewSettings& next);
    // An item's action: the view as change makes it of the view in force.
    std::function<void()> Changing(std::function<void(ViewSettings&)> change);
    // An item's action: the view a dialog gives, when it gives one.
    std::function<void()> Asking(std::function<std::optional<ViewSettings>(const ViewSettings&)> ask);
    void ChooseMap(ColourMap map);
    void ZoomToSelection();

    SoundAnalyzer& analyzer;
    MainWindow& mainWindow;
};
