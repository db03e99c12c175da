// The View menu, chosen as a user chooses it: each item sets the view the
// analyzer holds and redraws the page, the scales and the data window, with
// the marks on the items in force; typed values that cannot be shown are
// refused with a beep and the reason and change nothing; the colour toggle
// and the colour map items never disagree.
#include "ViewMenu.h"

#include "DataWindow.h"
#include "MainWindowSelection.h"
#include "SectionOfView.h"
#include "Signals.h"
#include "SpectrogramFixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Commands = std::vector<UInt32>;

// Every checkable item of the View menu and its submenus, by the command it sends.
struct MarkedItem {
    SInt16 menuID;
    // Counted from 1 within its menu, as the Menu Manager does.
    UInt16 item;
    UInt32 command;
};

// The order built here, levels, range, map, scale and then note names, is the order in which
// Marked() reports, so the expected lists of marks must follow it.
std::vector<MarkedItem> CheckableViewItems() {
    std::vector<MarkedItem> items;
    for (std::size_t i = 0; i < std::size(ViewMenu::kLevelsCommands); ++i) {
        // The levels items sit in the View menu itself from kFirstLevelsItem on, while each
        // submenu starts at item 1. In both, the items must stand in the order of their command
        // array, as the index alone links the two.
        items.push_back({ViewMenu::kViewMenuID, UInt16(ViewMenu::kFirstLevelsItem + i), ViewMenu::kLevelsCommands[i]});
    }
    for (std::size_t i = 0; i < std::size(ViewMenu::kRangeCommands); ++i) {
        items.push_back({ViewMenu::kRangeMenuID, UInt16(i + 1), ViewMenu::kRangeCommands[i]});
    }
    for (std::size_t i = 0; i < std::size(ViewMenu::kMapCommands); ++i) {
        items.push_back({ViewMenu::kMapMenuID, UInt16(i + 1), ViewMenu::kMapCommands[i]});
    }
    for (std::size_t i = 0; i < std::size(ViewMenu::kScaleCommands); ++i) {
        items.push_back({ViewMenu::kScaleMenuID, UInt16(i + 1), ViewMenu::kScaleCommands[i]});
    }
    // Note names share the scale submenu but are a separate switch, marked alongside a scale and
    // not instead of one, so the item is added by hand after the scales.
    items.push_back({ViewMenu::kScaleMenuID, ViewMenu::kNoteNamesItem, ViewMenu::kNoteNamesCommand});
    return items;
}

// The commands of the items that carry a mark.
Commands Marked() {
    // Reads the marks from the menus and not from the view, so a mark that lags behind the view
    // shows up as a missing or extra command.
    Commands marked;
    for (const MarkedItem& item : CheckableViewItems()) {
        if (IsMenuItemChecked(GetMenuHandle(item.menuID), item.item)) marked.push_back(item.command);
    }
    return marked;
}

// One mark for each exclusive group, in the order of CheckableViewItems(). The range keeps its
// mark under gain levels too, and there is no fifth entry while note names are off.
const Commands kDefaultMarks = {'lvgn', 'd080', 'mgry', 'fsln'};

class ViewMenuTest : public SpectrogramFixture {
protected:
    void SetUp() override {
        // The buffer takes bytes, and each sample is two bytes long.
        Buffer().StoreBytes(reinterpret_cast<const char*>(take.data()), int(take.size() * 2));
        Buffer().SetNewDataFalse();
        Main().RedrawWholeWindow();
        // Taken after the redraw, so that both reference pictures show the sound stored above in
        // the default view.
        atStart = MainWindowContent();
        dataAtStart = DataPixels();
    }
    const ViewSettings& View() { return Analyzer().GetView(); }
    QImage DataPixels() { return WindowPixels(harness.App().GetDataWindow()->GetWindow()); }
    void Run(const Commands& commands) {
        for (UInt32 command : commands) harness.Command(command);
    }
    // Whether the window shows what a whole redraw with the view of now draws.
    bool ShowsARedrawOfTheView() {
        // The picture must be taken before the redraw, or it would be compared with itself. A
        // command that changes the view without redrawing fails here. The call leaves the window
        // freshly redrawn, so checks of what a command itself drew belong before it.
        const QImage shown = MainWindowContent();
        Main().RedrawWholeWindow();
        return MainWindowContent() == shown;
    }

    // Three seconds at 44100 samples a second, built with the fixture and therefore ready when
    // SetUp() stores it.
    std::vector<int16_t> take = SweepWithNoise(3 * 44100);
    QImage atStart, dataAtStart;
};

struct ChoiceCase {
    const char* name;
    Commands commands;
    void (*expect)(ViewSettings&);  // the default view made into the one expected
    Commands marks;
    bool changesPicture;
};

class Choice : public ViewMenuTest, public ::testing::WithParamInterface<ChoiceCase> {};

// An item chosen twice keeps its mark, though a checkable item chosen takes
// its own mark off first; the data window names the view whenever it changed.
TEST_P(Choice, SetsTheViewRedrawsTheWindowAndMarksTheItemsInForce) {
    const ChoiceCase& c = GetParam();
    Run(c.commands);
    // Starts from the default view, and the case edits just the fields it names, so a command that
    // also alters some other setting fails the comparison.
    ViewSettings expected;
    c.expect(expected);
    EXPECT_EQ(View(), expected);
    EXPECT_EQ(Marked(), c.marks);
    EXPECT_EQ(MainWindowContent() != atStart, c.changesPicture);
    EXPECT_EQ(DataPixels() != dataAtStart, expected != ViewSettings{});
    // Comes last because it redraws the main window, which would hide a missing redraw from the
    // comparison with atStart.
    EXPECT_TRUE(ShowsARedrawOfTheView());
}

// Choosing a range, a map or a scale again leaves it in force, as Range120ChosenTwice and
// InvertedGreyTwice show, whereas note names are a toggle: chosen twice, they are off again and
// the default marks return.
INSTANTIATE_TEST_SUITE_P(
    ViewMenu, Choice,
    ::testing::Values(
        ChoiceCase{"DecibelLevels", {'lvdb'}, [](ViewSettings& v) { v.levels = LevelMapping::Decibels; },
                   {'lvdb', 'd080', 'mgry', 'fsln'}, true},
        ChoiceCase{"GainLevelsAgainDrawTheClassicPicture", {'lvdb', 'lvgn'}, [](ViewSettings&) {}, kDefaultMarks,
                   false},
        ChoiceCase{"Range60InDecibels",
                   {'lvdb', 'd060'},
                   [](ViewSettings& v) {
                       v.levels = LevelMapping::Decibels;
                       v.range = 60.0;
                   },
                   {'lvdb', 'd060', 'mgry', 'fsln'}, true},
        ChoiceCase{"Range120ChosenTwice",
                   {'lvdb', 'd120', 'd120'},
                   [](ViewSettings& v) {
                       v.levels = LevelMapping::Decibels;
                       v.range = 120.0;
                   },
                   {'lvdb', 'd120', 'mgry', 'fsln'}, true},
        ChoiceCase{"Magma", {'mmag'}, [](ViewSettings& v) { v.map = ColourMap::kMagma; },
                   {'lvgn', 'd080', 'mmag', 'fsln'}, true},
        ChoiceCase{"InvertedGreyTwice", {'mgri', 'mgri'}, [](ViewSettings& v) { v.map = ColourMap::kGreyInverted; },
                   {'lvgn', 'd080', 'mgri', 'fsln'}, true},
        ChoiceCase{"Cividis", {'mcvd'}, [](ViewSettings& v) { v.map = ColourMap::kCividis; },
                   {'lvgn', 'd080', 'mcvd', 'fsln'}, true},
        ChoiceCase{"Logarithmic", {'fslg'}, [](ViewSettings& v) { v.scale = FrequencyScale::Log; },
                   {'lvgn', 'd080', 'mgry', 'fslg'}, true},
        ChoiceCase{"Mel", {'fsml'}, [](ViewSettings& v) { v.scale = FrequencyScale::Mel; },
                   {'lvgn', 'd080', 'mgry', 'fsml'}, true},
        ChoiceCase{"ErbRate", {'fser'}, [](ViewSettings& v) { v.scale = FrequencyScale::Erb; },
                   {'lvgn', 'd080', 'mgry', 'fser'}, true},
        ChoiceCase{"LinearAgain", {'fser', 'fsln'}, [](ViewSettings&) {}, kDefaultMarks, false},
        ChoiceCase{"NoteNamesOnTheLogScale",
                   {'fslg', 'notn'},
                   [](ViewSettings& v) {
                       v.scale = FrequencyScale::Log;
                       v.noteNames = true;
                   },
                   {'lvgn', 'd080', 'mgry', 'fslg', 'notn'}, true},
        ChoiceCase{"NoteNamesTwice", {'notn', 'notn'}, [](ViewSettings&) {}, kDefaultMarks, false},
        ChoiceCase{"WholeBandOfTheDefaults", {'bdwh'}, [](ViewSettings&) {}, kDefaultMarks, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypedCase {
    const char* name;
    Commands before;
    UInt32 command;
    // One string for each value the dialog asks for, in order; the band takes two, the lowest
    // frequency and then the highest.
    std::vector<QString> typed;
    void (*expect)(ViewSettings&);  // the view before made into the one expected
};

class TypedChoice : public ViewMenuTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedChoice, ValuesWithinTheLimitsAreTaken) {
    const TypedCase& c = GetParam();
    Run(c.before);
    // Copied after the preparing commands have run, so the case describes only what the typed
    // values add to them.
    ViewSettings expected = View();
    c.expect(expected);
    // The answers must be in place before the command, which asks for them while it runs.
    harness.ScriptTypedValues(c.typed);
    harness.Command(c.command);
    EXPECT_EQ(View(), expected);
    EXPECT_EQ(harness.Beeps(), 0);
    EXPECT_TRUE(harness.Alerts().empty());
    EXPECT_TRUE(ShowsARedrawOfTheView());
}

// The limits themselves are accepted: -200 and 0 for the floor, 480 for A4. The refusals further
// down try values just beyond, such as -200.5 and 481.
INSTANTIATE_TEST_SUITE_P(
    ViewMenu, TypedChoice,
    ::testing::Values(
        TypedCase{"Floor", {'lvdb'}, 'dbfl', {"-80"}, [](ViewSettings& v) { v.floor = -80.0; }},
        TypedCase{"FloorWithATypographicMinus", {}, 'dbfl', {"\u221262.5"}, [](ViewSettings& v) { v.floor = -62.5; }},
        TypedCase{"LowestFloor", {}, 'dbfl', {"-200"}, [](ViewSettings& v) { v.floor = -200.0; }},
        TypedCase{"HighestFloor", {}, 'dbfl', {"0"}, [](ViewSettings& v) { v.floor = 0.0; }},
        TypedCase{"A4WithSpaces", {}, 'a4pt', {" 415 "}, [](ViewSettings& v) { v.a4 = 415.0; }},
        TypedCase{"HighestA4", {}, 'a4pt', {"480"}, [](ViewSettings& v) { v.a4 = 480.0; }},
        TypedCase{"Band",
                  {},
                  'band',
                  {"1000", "5000"},
                  [](ViewSettings& v) {
                      v.bandLow = 1000.0;
                      v.bandHigh = 5000.0;
                  }},
        TypedCase{"WholeBandTyped",
                  {},
                  'band',
                  {"0", "11025"},
                  [](ViewSettings& v) {
                      // Typing the whole band stores its two ends as numbers, unlike the whole
                      // band command, which leaves both ends empty. The two views therefore differ
                      // as settings though they cover the same frequencies.
                      v.bandLow = 0.0;
                      v.bandHigh = 11025.0;
                  }},
        TypedCase{"BandOnTheLogScale",
                  {'fslg'},
                  'band',
                  {"50", "8000"},
                  [](ViewSettings& v) {
                      v.bandLow = 50.0;
                      v.bandHigh = 8000.0;
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    Commands before;
    UInt32 command;
    std::vector<QString> typed;
    const char* reason;  // null: a beep alone
};

class Refusal : public ViewMenuTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, BeepsSaysWhyAndChangesNothing) {
    const RefusalCase& c = GetParam();
    Run(c.before);
    // A copy and not a reference, so that the later comparison is with the view as it was before
    // the command.
    const ViewSettings before = View();
    // Taken after the preparing commands, since these may already have changed the picture, the
    // data window and the marks.
    const QImage picture = MainWindowContent(), data = DataPixels();
    const Commands marks = Marked();
    harness.ScriptTypedValues(c.typed);
    harness.Command(c.command);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(MainWindowContent(), picture);
    EXPECT_EQ(DataPixels(), data);
    EXPECT_EQ(Marked(), marks);
    // Exactly one beep over the whole test, so the preparing commands must not beep either.
    EXPECT_EQ(harness.Beeps(), 1);
    if (!c.reason) {
        EXPECT_TRUE(harness.Alerts().empty());
        return;
    }
    // Fatal, because the first alert is read next.
    ASSERT_EQ(harness.Alerts().size(), 1u);
    const QString& shown = harness.Alerts()[0].error;
    // The reason need only be part of the message, so a case can give just the words that tell its
    // refusal from the others. It is decoded as UTF-8 because one of them holds curly quotes.
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.reason))) << shown.toStdString();
}

// Some cases first switch to decibels or note names, so that the value refused is one the picture
// depends on. A band from 1000 to 1100 Hz is 100 Hz wide, short of the 345 Hz required. From 5000
// to 1000 Hz falls short of that width too, yet the reason must name the order of the ends. Zero
// is refused on the logarithmic scale because it has no logarithm.
INSTANTIATE_TEST_SUITE_P(
    ViewMenu, Refusal,
    ::testing::Values(
        RefusalCase{"FloorNotANumber", {'lvdb'}, 'dbfl', {"loud"}, "\u201cloud\u201d is not a number"},
        RefusalCase{"FloorWithAUnit", {}, 'dbfl', {"-80 dBFS"}, "is not a number"},
        RefusalCase{"FloorAboveZero", {'lvdb'}, 'dbfl', {"6"}, "The floor must lie from -200 to 0 dBFS."},
        RefusalCase{"FloorBelowTheLowest", {}, 'dbfl', {"-200.5"}, "The floor must lie from -200 to 0 dBFS."},
        RefusalCase{"A4AboveTheHighest", {'fslg', 'notn'}, 'a4pt', {"481"},
                    "The pitch of A4 must lie from 400 to 480 Hz."},
        RefusalCase{"A4BelowTheLowest", {}, 'a4pt', {"220"}, "The pitch of A4 must lie from 400 to 480 Hz."},
        RefusalCase{"A4NotANumber", {}, 'a4pt', {"A"}, "is not a number"},
        RefusalCase{"BandPastTheTop", {}, 'band', {"100", "12000"}, "within 0 Hz and the top of the band, 11025 Hz"},
        RefusalCase{"BandBelowZero", {}, 'band', {"-5", "5000"}, "within 0 Hz and the top of the band"},
        RefusalCase{"BandNarrowerThanTwoBins", {}, 'band', {"1000", "1100"}, "at least two bins, 345 Hz"},
        RefusalCase{"BandUpsideDown", {}, 'band', {"5000", "1000"}, "below the highest"},
        RefusalCase{"BandFromZeroOnTheLogScale", {'fslg'}, 'band', {"0", "5000"}, "no place for 0 Hz"},
        RefusalCase{"BandNotANumber", {}, 'band', {"1 kHz", "5000"}, "is not a number"},
        RefusalCase{"ZoomWithoutASelection", {'fsml'}, 'bdsl', {}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewMenuTest, ACancelledDialogChangesNothingAndDoesNotBeep) {
    // No values at all stands for a dialog cancelled, and this one setting serves all three
    // dialogs below.
    harness.ScriptTypedValues(std::nullopt);
    Run({'dbfl', 'a4pt', 'band'});
    // Shows that each dialog really opened; without this, commands that did nothing would pass the
    // checks below.
    EXPECT_EQ(harness.TypedValueTitles(), (std::vector<QString>{"Decibel Floor", "A4 Pitch", "Band"}));
    EXPECT_EQ(View(), ViewSettings{});
    EXPECT_EQ(MainWindowContent(), atStart);
    EXPECT_EQ(harness.Beeps(), 0);
}

// A selection from row 40 to row 99 of the first panel (rows counted from
// its bottom), drawn on the scale of the moment.
class Zoom : public ViewMenuTest {
protected:
    // A Point holds the vertical coordinate first. In a panel of 128 rows, y 28 is row 127 - 28 =
    // 99, and y 88 is the edge past the last row taken, y 87, which is row 127 - 87 = 40.
    static constexpr Point kFrom{28, 50};
    static constexpr Point kTo{88, 300};
    void Select() { harness.Drag(Main().GetMainWindow(), kFrom, {kTo}); }
};

TEST_F(Zoom, TakesTheBandOfTheSelectionsRowsAndClearsTheSelection) {
    Run({'fslg'});
    Select();
    MainWindowSelection& selection = *Main().GetMainWindowSelection();
    ASSERT_TRUE(selection.HasSelection());
    // Worked out before the command, which changes the page's geometry and clears the selection,
    // the two things the band is derived from.
    const FrequencyBand band = BandOfSelection(Main().GetPageGeometry(), selection.GetSelectionRect());
    harness.Command('bdsl');
    // Fatal, because the optionals are dereferenced next.
    ASSERT_TRUE(View().bandLow && View().bandHigh);
    EXPECT_DOUBLE_EQ(*View().bandLow, band.low);
    EXPECT_DOUBLE_EQ(*View().bandHigh, band.high);
    EXPECT_FALSE(selection.HasSelection());
    EXPECT_TRUE(ShowsARedrawOfTheView());
    const QImage zoomed = MainWindowContent();
    // The rows of the band the selection showed now fill the panel.
    EXPECT_DOUBLE_EQ(Main().GetPageGeometry().LowestFrequency(), band.low);
    EXPECT_DOUBLE_EQ(Main().GetPageGeometry().HighestFrequency(), band.high);
    harness.Command('bdwh');
    // The whole band is stored as two empty ends, so it follows the scale and the top of the
    // moment instead of fixing numbers.
    EXPECT_FALSE(View().bandLow || View().bandHigh);
    EXPECT_NE(MainWindowContent(), zoomed);
    // The command for the whole band leaves the scale logarithmic, so the linear scale has to be
    // chosen again before the picture can match the first one.
    harness.Command('fsln');
    EXPECT_EQ(MainWindowContent(), atStart);
}

// On the whole band linearly a row of one bin spans no frequencies at all.
TEST_F(Zoom, ToASelectionNarrowerThanTwoBinsIsRefused) {
    // One row high: y 30 is taken and y 31 is the edge past it.
    harness.Drag(Main().GetMainWindow(), Point{30, 50}, {Point{31, 300}});
    ASSERT_TRUE(Main().GetMainWindowSelection()->HasSelection());
    harness.Command('bdsl');
    EXPECT_EQ(View(), ViewSettings{});
    EXPECT_EQ(harness.Beeps(), 1);
    ASSERT_EQ(harness.Alerts().size(), 1u);
    EXPECT_TRUE(harness.Alerts()[0].error.contains("at least two bins"));
    // A refused zoom keeps the selection, whereas one that succeeds clears it.
    EXPECT_TRUE(Main().GetMainWindowSelection()->HasSelection());
}

struct ColourCase {
    const char* name;
    Commands commands;
    // The analyzer's colour switch, held apart from the map: with Viridis chosen it can be on or
    // off.
    bool colourSetting;
    ColourMap shown;
    UInt32 markedMap;
};

class ColourAgreement : public ViewMenuTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourAgreement, TheToggleAndTheMapItemsShowTheSameChoice) {
    Run(GetParam().commands);
    EXPECT_EQ(Analyzer().GetColorSpectrum(), GetParam().colourSetting);
    EXPECT_EQ(Analyzer().GetColourMapShown(), GetParam().shown);
    Commands maps;
    // Keeps only the marks of the map items, so that levels, range and scale play no part in the
    // comparison.
    for (UInt32 command : Marked()) {
        if (std::find(std::begin(ViewMenu::kMapCommands), std::end(ViewMenu::kMapCommands), command) !=
            std::end(ViewMenu::kMapCommands)) {
            maps.push_back(command);
        }
    }
    // Exactly one map may be marked; a mark left on the map chosen before would make the list
    // longer.
    EXPECT_EQ(maps, Commands{GetParam().markedMap});
    EXPECT_TRUE(ShowsARedrawOfTheView());
}

// The toggle flips the colour setting, whichever map is shown, and then shows the map belonging to
// the new setting. From Viridis with the setting off it turns it on and gives four colours; from
// Inferno with the setting on it turns it off and gives grey. The items for grey and four colours
// set it, while Viridis leaves it alone.
INSTANTIATE_TEST_SUITE_P(
    ViewMenu, ColourAgreement,
    ::testing::Values(ColourCase{"Toggle", {'colr'}, true, ColourMap::kFourColour, 'm4cl'},
                      ColourCase{"ToggleTwice", {'colr', 'colr'}, false, ColourMap::kGrey, 'mgry'},
                      ColourCase{"FourColoursItem", {'m4cl'}, true, ColourMap::kFourColour, 'm4cl'},
                      ColourCase{"FourColoursItemTwice", {'m4cl', 'm4cl'}, true, ColourMap::kFourColour, 'm4cl'},
                      ColourCase{"GreyItemAfterFourColours", {'m4cl', 'mgry'}, false, ColourMap::kGrey, 'mgry'},
                      ColourCase{"ToggleAfterFourColoursItem", {'m4cl', 'colr'}, false, ColourMap::kGrey, 'mgry'},
                      ColourCase{"ViridisKeepsTheColourSetting", {'colr', 'mvir'}, true, ColourMap::kViridis, 'mvir'},
                      ColourCase{"ToggleFromViridisInGrey", {'mvir', 'colr'}, true, ColourMap::kFourColour, 'm4cl'},
                      ColourCase{"ToggleFromInfernoInColour", {'colr', 'minf', 'colr'}, false, ColourMap::kGrey,
                                 'mgry'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewMenuTest, TheToggleAndTheFourColoursItemDrawTheSamePicture) {
    harness.Command('colr');
    const QImage toggled = MainWindowContent(), data = DataPixels();
    // Back to grey first, so that the item starts from the same state as the toggle did and has a
    // change to make.
    harness.Command('colr');
    EXPECT_EQ(MainWindowContent(), atStart);
    harness.Command('m4cl');
    EXPECT_EQ(MainWindowContent(), toggled);
    EXPECT_EQ(DataPixels(), data);
}

// During a take the page is redrawn in the new view at once, and the columns
// placed live after it follow on in that view, as the redraw at the take's
// end shows them.
TEST_F(ViewMenuTest, AChoiceDuringATakeRedrawsTheLivePageAndItsNewColumnsFollow) {
    SizeWindow(Main().GetMainWindow(), 400, 256, true);
    harness.Command('rec+');
    // Ten chunks of 882 samples, 20 ms each at 44100 samples a second, put 0.2 seconds on the page
    // before the view changes.
    harness.RecordInChunks(std::vector<int16_t>(take.begin(), take.begin() + 882 * 10), 882);
    const QImage before = MainWindowContent();
    Run({'fsml', 'lvdb', 'minf'});
    EXPECT_NE(MainWindowContent(), before);
    EXPECT_EQ(MainWindowContent(), MainImage());
    // Continues from the sample where the first part stopped, so the take has no gap or repeat at
    // the change of view.
    harness.RecordInChunks(std::vector<int16_t>(take.begin() + 882 * 10, take.begin() + 882 * 20), 882);
    // Must be taken before the take ends, as the redraw then replaces the columns placed live.
    const QImage live = MainWindowContent();
    harness.Command('rec-');  // redraws the whole window from the start
    EXPECT_EQ(MainWindowContent(), live);
}

// In the decibel mapping the gain steps move the floor, 6 dB a step, and the
// data window follows; the gain itself stays for the gain mapping.
TEST_F(ViewMenuTest, GainStepsInDecibelsMoveTheFloorAndTheDataWindowFollows) {
    harness.Command('lvdb');
    const QImage data = DataPixels();
    harness.Command('gan+');
    // More gain means a lower floor, which lifts each level within the range. With a range of 80
    // dB, a level of -50 dBFS lies at 50 / 80 = 0.625 of the way up over a floor of -100, and at
    // 56 / 80 = 0.7 over a floor of -106.
    EXPECT_EQ(View().floor, ViewSettings::sDefaultFloor - ViewSettings::sFloorStep);
    EXPECT_NE(DataPixels(), data);
    EXPECT_TRUE(ShowsARedrawOfTheView());
    harness.Command('gan-');
    EXPECT_EQ(View().floor, ViewSettings::sDefaultFloor);
    EXPECT_EQ(DataPixels(), data);
    // Both steps were taken in decibels, so the gain must still hold its default when the user
    // returns to gain levels.
    EXPECT_EQ(Analyzer().GetSpectrumGain(), SoundAnalyzer::sDefaultGain);
}

}  // namespace
