/*
 * Runs the application through AppHarness and checks which stored settings reach the next run, and
 * that a bad one gives way to its default. The SettingsFile tests go through a real settings file
 * in a temporary folder, whose path must be set before a harness is built. The others hand the
 * harness a SettingsScript, a map of keys and values shared with the test. Many of them let the
 * application start on the script, call Quit(), and then read from the same script what it stored,
 * so a value is judged by what the application made of it.
 */
#include "AppHarness.h"
#include "DataWindow.h"
#include "LevelMeter.h"
#include "MainWindow.h"
#include "OverlapMenu.h"
#include "RamSoundBuffer.h"
#include "SelectionsMenu.h"
#include "SettingsKeeper.h"
#include "SoundAnalyzer.h"
#include "SoundSourceInterface.h"
#include "ViewMenu.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Settings a user may well have left, each different from its default.
const std::map<QString, QString> kGoodValues = {
    {"analysis/transformSize", "4096"}, {"analysis/bandwidth", "4"},   {"analysis/panelSize", "64"},
    {"analysis/gainSteps", "3"},        {"analysis/colour", "true"},   {"save/rate", "22050"},
    {"view/scalesShown", "true"},       {"sound/inputLevel", "0.5"},   {"save/format", "flac"},
    {"analysis/overlap", "8"},
};

// What the application stores when it runs on the defaults.
const std::map<QString, QString> kDefaultValues = {
    {"analysis/transformSize", "128"}, {"analysis/bandwidth", "2"},    {"analysis/panelSize", "128"},
    {"analysis/gainSteps", "0"},       {"analysis/colour", "false"},   {"save/rate", "44100"},
    {"view/scalesShown", "false"},     {"sound/inputLevel", "1"},      {"save/format", "aiff"},
    {"analysis/overlap", "2"},
};

// The script is shared, so a test can keep its own pointer, let the harness run on the same object
// and read the values after Quit().
std::shared_ptr<SettingsScript> ScriptHolding(const std::map<QString, QString>& values) {
    auto script = std::make_shared<SettingsScript>();
    for (const auto& [key, value] : values) script->values[key] = value;
    return script;
}

// A missing key gives "(none)" and not an empty text, because an empty text is a real stored
// value: it is how a view without a band stores view/bandLow and view/bandHigh.
QString Stored(const SettingsScript& script, const QString& key) {
    const auto found = script.values.find(key);
    return found == script.values.end() ? QString("(none)") : found->second.toString();
}

// No script: the application runs on the real per-user store.
const std::shared_ptr<SettingsScript> kRealStore;

// Points the real settings store at a fresh temporary folder.
class SettingsFile : public ::testing::Test {
protected:
    // The base fixture is built before the test's body runs, so the path is in place before the
    // application opens its settings; QSettings::setPath() does not move objects that already
    // exist. The folder is a member and is ready by the time this body runs.
    SettingsFile() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path()); }
    // For the native format on Unix, QSettings puts the file under the organisation's folder and
    // names it after the application. The damaged-file test writes to this path itself, so it must
    // match the place where the application looks.
    QString FilePath() const { return folder.filePath("TarvolinLive/TarvolinLive.conf"); }

    // The folder and the settings file in it are removed with the fixture, which happens after the
    // harnesses in the test's body are gone.
    QTemporaryDir folder;
};

QWidget& TableWindow(AppHarness& harness) { return harness.App().GetCapabilities()->GetSelectionsMenu()->GetWindow(); }

// Changes every kept setting away from its default, as a user would.
void ChangeEverySetting(AppHarness& harness, const QString& dialogFolder) {
    // The second run's expected numbers follow from these steps. Four times 'tra+' doubles the
    // transform from 128 to 2048, 'bdw-' takes the bandwidth from 2 to 4, 'pan-' takes the panel
    // from 128 to 64, and three times 'gan+' multiplies the gain by 4 * 4 * 4 = 64.
    for (UInt32 command : {'tra+', 'tra+', 'tra+', 'tra+', 'ov16', 'bdw-', 'pan-', 'gan+', 'gan+', 'gan+', 'colr',
                           'sv22'}) {
        harness.Command(command);
    }
    // These come after 'colr' on purpose of the check: the next run must show the magma map and
    // still have the colour setting on. They also switch the levels to decibels before the floor
    // is typed in below.
    for (UInt32 command : {'lvdb', 'd060', 'mmag', 'fslg', 'notn'}) harness.Command(command);
    for (const auto& [command, typed] : {std::pair{'a4pt', std::vector<QString>{"415"}},
                                         std::pair{'band', std::vector<QString>{"100", "5000"}},
                                         std::pair{'dbfl', std::vector<QString>{"-90"}}}) {
        // The answer is scripted first because the command asks for its values while it runs. The
        // band takes two values, its low and its high end; the other two commands take one.
        harness.ScriptTypedValues(typed);
        harness.Command(command);
    }
    harness.Key('s');
    SoundSourceInterface& input = *harness.App().GetSoundSourceInterface();
    input.GetGrabComp()->SelectInput("usb-microphone");
    // 0.25 has an exact binary form, so the next run can compare the level with plain equality
    // after it has been through the file as text.
    input.GetGrabComp()->SetInputLevel(0.25);
    harness.App().GetRamSoundBuffer()->SetSaveFormat(AIFFfileHandler::kSaveWAV);
    harness.Output().selectedOutput = "headphones";
    // The take does not exist, and need not: only the folder of the chosen path is checked in the
    // next run. That folder must exist, though, since a remembered folder that is gone is dropped.
    harness.ScriptOpenAnswer(dialogFolder + "/no-such-take.wav");
    harness.Command('open');
    MoveWindow(harness.App().GetDataWindow()->GetWindow(), 130, 90, false);
    SizeWindow(harness.App().GetMainWindow()->GetMainWindow(), 700, 400, true);
    // The table's window is opened before it is given its place, so that the geometry is set on a
    // window already shown.
    harness.Command('stbl');
    TableWindow(harness).setGeometry(160, 220, 530, 310);
}

// Two runs on one file. The first changes the settings and quits, and it is destroyed before the
// second is built; the second must then match both the fixed numbers and the pictures and bounds
// taken from the first.
TEST_F(SettingsFile, EverySettingComesBackInTheNextRunThroughTheFile) {
    const QString dialogFolder = folder.filePath("takes");
    ASSERT_TRUE(QDir().mkpath(dialogFolder));
    // Declared outside the block because they have to outlive the first harness, whose windows
    // they are copied from.
    QImage mainPixels, dataPixels, freqScalePixels;
    Rect dataBounds, mainBounds;
    QRect tableBounds;
    {
        AppHarness first(kRealStore);
        ChangeEverySetting(first, dialogFolder);
        // Read once the quit's event loop has laid the windows out.
        first.Quit();
        mainPixels = WindowPixels(first.App().GetMainWindow()->GetMainWindow());
        dataPixels = WindowPixels(first.App().GetDataWindow()->GetWindow());
        freqScalePixels = WindowPixels(first.App().GetMainWindow()->GetFreqScaleWindow());
        dataBounds = GetWindowContentBounds(first.App().GetDataWindow()->GetWindow());
        mainBounds = GetWindowContentBounds(first.App().GetMainWindow()->GetMainWindow());
        tableBounds = TableWindow(first).geometry();
    }
    // Without the file the second run would start on defaults and fail in dozens of places;
    // stopping here names the real cause.
    ASSERT_TRUE(QFile::exists(FilePath()));
    AppHarness second(kRealStore);
    const SoundAnalyzer& analyzer = *second.App().GetSoundAnalyzer();
    EXPECT_EQ(analyzer.GetTransformSize(), 2048);
    EXPECT_EQ(analyzer.GetTransformOverlapScaler(), 16);
    MenuRef analysisMenu = GetMenuHandle(OverlapMenu::kAnalysisMenuID);
    // The overlaps double from one item to the next: 2, 4, 8, 16. So 16 is three items after the
    // first, and the first, which is the default of 2, must have lost its mark.
    EXPECT_FALSE(IsMenuItemChecked(analysisMenu, OverlapMenu::kFirstOverlapItem));
    EXPECT_TRUE(IsMenuItemChecked(analysisMenu, OverlapMenu::kFirstOverlapItem + 3));
    EXPECT_EQ(analyzer.GetBandwidth(), 4);
    EXPECT_EQ(analyzer.GetPanelSize(), 64);
    EXPECT_EQ(analyzer.GetSpectrumGain(), SoundAnalyzer::sDefaultGain * 64.0);
    EXPECT_TRUE(analyzer.GetColorSpectrum());
    // The view is compared as a whole, so a field that is not set here must still have the value a
    // fresh ViewSettings gives it.
    ViewSettings view;
    view.levels = LevelMapping::Decibels;
    view.floor = -90.0;
    view.range = 60.0;
    view.map = ColourMap::kMagma;
    view.scale = FrequencyScale::Log;
    view.noteNames = true;
    view.a4 = 415.0;
    view.bandLow = 100.0;
    view.bandHigh = 5000.0;
    EXPECT_EQ(analyzer.GetView(), view);
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(ViewMenu::kViewMenuID), ViewMenu::kFirstLevelsItem + 1));
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(ViewMenu::kRangeMenuID), 2));
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(ViewMenu::kMapMenuID), 5));
    // Item 2 is the four-colour map, which the colour setting would choose by itself. The colour
    // setting is on here, so this shows that the stored magma map wins over it in the menu.
    EXPECT_FALSE(IsMenuItemChecked(GetMenuHandle(ViewMenu::kMapMenuID), 2));
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(ViewMenu::kScaleMenuID), 2));
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(ViewMenu::kScaleMenuID), ViewMenu::kNoteNamesItem));
    // True stands for the 22050 Hz rate that 'sv22' chose.
    EXPECT_TRUE(second.App().GetRamSoundBuffer()->GetSaveRate());
    EXPECT_EQ(second.App().GetRamSoundBuffer()->GetSaveFormat(), AIFFfileHandler::kSaveWAV);
    EXPECT_TRUE(second.App().GetMainWindow()->GetScalesShown());
    EXPECT_EQ(second.Sound().selectedInput, QByteArray("usb-microphone"));
    EXPECT_EQ(second.Sound().level, 0.25);
    EXPECT_EQ(second.Output().selectedOutput, QByteArray("headphones"));
    EXPECT_EQ(GetDialogFolder(), dialogFolder);
    EXPECT_EQ(GetWindowContentBounds(second.App().GetDataWindow()->GetWindow()), dataBounds);
    EXPECT_EQ(GetWindowContentBounds(second.App().GetMainWindow()->GetMainWindow()), mainBounds);
    // Equal bounds alone would also hold if neither run had changed the window. The fixed width
    // here and the fixed size of the table's window below rule that out.
    EXPECT_EQ(mainBounds.right - mainBounds.left, 700);
    EXPECT_EQ(tableBounds.size(), QSize(530, 310));
    EXPECT_EQ(TableWindow(second).geometry(), tableBounds);
    // The windows show the restored settings as the commands left them.
    EXPECT_EQ(WindowPixels(second.App().GetMainWindow()->GetMainWindow()), mainPixels);
    EXPECT_EQ(WindowPixels(second.App().GetDataWindow()->GetWindow()), dataPixels);
    EXPECT_EQ(WindowPixels(second.App().GetMainWindow()->GetFreqScaleWindow()), freqScalePixels);
}

// One file with several kinds of damage: stray bytes, a broken section line, a variant that cannot
// be decoded, a key without a value, and text where a number belongs. Only transformSize=256 is
// usable, and it must survive what stands around it.
TEST_F(SettingsFile, ADamagedFileKeepsItsGoodValuesAndDefaultsTheRest) {
    // The application has not run yet in this folder, so the test has to make the subfolder itself
    // before it can write the file.
    ASSERT_TRUE(QDir().mkpath(folder.filePath("TarvolinLive")));
    QFile file(FilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01\xff garbage [[[\n[analysis]\ntransformSize=256\npanelSize=@Variant(\\0\\0\\0\\x7f)\n"
               "bandwidth\ngainSteps=lots\n[view]\nscalesShown=1\n\xfe\xfe\n");
    // Closing writes out what is still buffered; the harness below must find the complete file.
    file.close();
    AppHarness harness(kRealStore);
    const SoundAnalyzer& analyzer = *harness.App().GetSoundAnalyzer();
    EXPECT_EQ(analyzer.GetTransformSize(), 256);
    EXPECT_EQ(analyzer.GetPanelSize(), SoundAnalyzer::sDefaultPanelSize);
    EXPECT_EQ(analyzer.GetBandwidth(), SoundAnalyzer::sDefaultBandwidth);
    EXPECT_EQ(analyzer.GetSpectrumGain(), SoundAnalyzer::sDefaultGain);
    // The file says 1, but a switch is only taken from true or false, so the scales stay hidden.
    EXPECT_FALSE(harness.App().GetMainWindow()->GetScalesShown());
}

// One bad value: the key it is stored under and the text that must be refused. The name becomes
// part of the test's name, so it may hold only letters and digits.
struct BadValueCase {
    std::string name;
    QString key;
    QString value;
};

class BadValue : public ::testing::TestWithParam<BadValueCase> {};

// Every other value still comes back: a bad value is ignored alone.
TEST_P(BadValue, FallsBackToItsDefaultAlone) {
    // Since the good values all differ from the defaults, a bad value that dragged another key
    // down with it would show. With panelSize stored as 7, for example, the run must store 128 for
    // it and still 4096 for the transform size.
    std::map<QString, QString> values = kGoodValues;
    values[GetParam().key] = GetParam().value;
    auto script = ScriptHolding(values);
    AppHarness harness(script);
    // The script is read only after this, so that it holds what the application stored and not
    // what the test put in.
    harness.Quit();
    for (const auto& [key, good] : kGoodValues) {
        const QString expected = key == GetParam().key ? kDefaultValues.at(key) : good;
        EXPECT_EQ(Stored(*script, key), expected) << key.toStdString();
    }
}

// The cases lie outside a range on both sides, between the allowed steps, or are not plain values
// at all. "512 samples" must not pass as 512, and "nan" needs care because number parsers accept
// it and a comparison with it is false, so a check for too small or too large lets it through.
INSTANTIATE_TEST_SUITE_P(
    SettingsKeeper, BadValue,
    ::testing::Values(BadValueCase{"Transform3000", "analysis/transformSize", "3000"},
                      BadValueCase{"TransformNotAPowerOfTwo", "analysis/transformSize", "100"},
                      BadValueCase{"Transform8", "analysis/transformSize", "8"},
                      BadValueCase{"TransformWithText", "analysis/transformSize", "512 samples"},
                      BadValueCase{"Transform32768", "analysis/transformSize", "32768"},
                      BadValueCase{"Overlap1", "analysis/overlap", "1"},
                      BadValueCase{"Overlap3", "analysis/overlap", "3"},
                      BadValueCase{"Overlap32", "analysis/overlap", "32"},
                      BadValueCase{"OverlapAsText", "analysis/overlap", "half"},
                      BadValueCase{"Panel7", "analysis/panelSize", "7"},
                      BadValueCase{"Panel1024", "analysis/panelSize", "1024"},
                      BadValueCase{"Bandwidth3", "analysis/bandwidth", "3"},
                      BadValueCase{"Bandwidth8", "analysis/bandwidth", "8"},
                      BadValueCase{"GainStepsPastTheTop", "analysis/gainSteps", "17"},
                      BadValueCase{"GainStepsPastTheBottom", "analysis/gainSteps", "-9"},
                      BadValueCase{"GainStepsAsText", "analysis/gainSteps", "loud"},
                      BadValueCase{"ColourNeitherTrueNorFalse", "analysis/colour", "maybe"},
                      BadValueCase{"SaveRate32000", "save/rate", "32000"},
                      BadValueCase{"SaveFormatMp3", "save/format", "mp3"},
                      BadValueCase{"ScalesAsANumber", "view/scalesShown", "1"},
                      BadValueCase{"InputLevelAboveOne", "sound/inputLevel", "1.5"},
                      BadValueCase{"InputLevelNotANumber", "sound/inputLevel", "nan"}),
    [](const auto& info) { return info.param.name; });

// A view a user may well have left, each value different from its default,
// at the default analysis settings (grey, the top at 11025 Hz, 64 bins).
const std::map<QString, QString> kGoodView = {
    {"view/levels", "db"},        {"view/floor", "-80"},        {"view/range", "60"},
    {"view/colourMap", "magma"},  {"view/frequencyScale", "mel"}, {"view/noteNames", "true"},
    {"view/a4", "415"},           {"view/bandLow", "1000"},     {"view/bandHigh", "5000"},
};

// What the application stores for the default view; no band is stored as none.
const std::map<QString, QString> kDefaultView = {
    {"view/levels", "gain"},     {"view/floor", "-100"},          {"view/range", "80"},
    {"view/colourMap", "grey"},  {"view/frequencyScale", "linear"}, {"view/noteNames", "false"},
    {"view/a4", "440"},          {"view/bandLow", ""},            {"view/bandHigh", ""},
};

// One change to the good view. More than one key may fall back for a single bad value, because the
// two ends of the band are only kept or dropped together.
struct BadViewCase {
    std::string name;
    std::map<QString, QString> values;  // over the good view
    std::vector<QString> defaulted;     // the keys that fall back to their defaults
};

class BadViewValue : public ::testing::TestWithParam<BadViewCase> {};

TEST_P(BadViewValue, FallsBackToItsDefaultAlone) {
    std::map<QString, QString> values = kGoodView;
    // Changes are laid over the good view, so a case lists only what differs. The first case
    // changes nothing and proves that the good view itself is accepted.
    for (const auto& [key, value] : GetParam().values) values[key] = value;
    auto script = ScriptHolding(values);
    AppHarness harness(script);
    harness.Quit();
    const auto& defaulted = GetParam().defaulted;
    for (const auto& [key, good] : kGoodView) {
        const bool isDefaulted = std::find(defaulted.begin(), defaulted.end(), key) != defaulted.end();
        // A key that does not fall back is compared with the case's own value, not with the good
        // view's. The logarithmic case needs this: its "log" is a valid change that must come
        // back, while the band beside it is dropped.
        EXPECT_EQ(Stored(*script, key), isDefaulted ? kDefaultView.at(key) : values.at(key)) << key.toStdString();
    }
}

// With 64 bins up to 11025 Hz a bin is about 172 Hz, so two bins need about 345 Hz and a band from
// 4900 to 5000 is too narrow. A band from 0 is refused on the logarithmic scale, where zero has no
// place, and accepted on the linear one.
INSTANTIATE_TEST_SUITE_P(
    SettingsKeeper, BadViewValue,
    ::testing::Values(
        BadViewCase{"GoodViewComesBack", {}, {}},
        BadViewCase{"LevelsOfAnUnknownName", {{"view/levels", "decibels"}}, {"view/levels"}},
        BadViewCase{"FloorAboveZero", {{"view/floor", "20"}}, {"view/floor"}},
        BadViewCase{"FloorBelowTheLowest", {{"view/floor", "-201"}}, {"view/floor"}},
        BadViewCase{"FloorAsText", {{"view/floor", "quiet"}}, {"view/floor"}},
        BadViewCase{"RangeNotOffered", {{"view/range", "70"}}, {"view/range"}},
        BadViewCase{"RangeNotANumber", {{"view/range", "nan"}}, {"view/range"}},
        BadViewCase{"MapOfAnUnknownName", {{"view/colourMap", "rainbow"}}, {"view/colourMap"}},
        BadViewCase{"MapNameInTheWrongCase", {{"view/colourMap", "Magma"}}, {"view/colourMap"}},
        BadViewCase{"ScaleOfAnUnknownName", {{"view/frequencyScale", "bark"}}, {"view/frequencyScale"}},
        BadViewCase{"NoteNamesAsANumber", {{"view/noteNames", "1"}}, {"view/noteNames"}},
        BadViewCase{"A4BelowTheLowest", {{"view/a4", "300"}}, {"view/a4"}},
        BadViewCase{"A4NotANumber", {{"view/a4", "nan"}}, {"view/a4"}},
        BadViewCase{"BandPastTheTop", {{"view/bandHigh", "20000"}}, {"view/bandLow", "view/bandHigh"}},
        BadViewCase{"BandUpsideDown", {{"view/bandLow", "6000"}}, {"view/bandLow", "view/bandHigh"}},
        BadViewCase{"BandNarrowerThanTwoBins", {{"view/bandLow", "4900"}}, {"view/bandLow", "view/bandHigh"}},
        BadViewCase{"BandWithOneEndOnly", {{"view/bandLow", ""}}, {"view/bandLow", "view/bandHigh"}},
        BadViewCase{"BandFromZeroOnTheLogScale",
                    {{"view/frequencyScale", "log"}, {"view/bandLow", "0"}},
                    {"view/bandLow", "view/bandHigh"}},
        BadViewCase{"BandFromZeroOnTheLinearScale", {{"view/frequencyScale", "linear"}, {"view/bandLow", "0"}}, {}}),
    [](const auto& info) { return info.param.name; });

// Grey and four colours are the colour setting's maps: a stored one sets it.
TEST(SettingsKeeper, AStoredGreyOrFourColoursSetsTheColourSetting) {
    // The two stored values contradict each other, and the map must win: colour is stored as
    // false, yet it ends up on because the four-colour map was stored.
    AppHarness harness(ScriptHolding({{"analysis/colour", "false"}, {"view/colourMap", "four-colour"}}));
    EXPECT_TRUE(harness.App().GetSoundAnalyzer()->GetColorSpectrum());
    EXPECT_EQ(harness.App().GetSoundAnalyzer()->GetColourMapShown(), ColourMap::kFourColour);
    EXPECT_TRUE(IsMenuItemChecked(GetMenuHandle(ViewMenu::kMapMenuID), 2));
    EXPECT_FALSE(IsMenuItemChecked(GetMenuHandle(ViewMenu::kMapMenuID), 1));
}

// The gain steps are brought back in the gain mapping, so a decibel view
// stored beside them moves neither the floor nor the gain.
TEST(SettingsKeeper, GainStepsAndADecibelFloorComeBackApart) {
    AppHarness harness(ScriptHolding({{"analysis/gainSteps", "3"}, {"view/levels", "db"}, {"view/floor", "-70"}}));
    // Three steps give the same factor of 64 as three 'gan+' commands, although the view comes
    // back in decibels; the floor must be exactly the stored -70.
    EXPECT_EQ(harness.App().GetSoundAnalyzer()->GetSpectrumGain(), SoundAnalyzer::sDefaultGain * 64.0);
    EXPECT_EQ(harness.App().GetSoundAnalyzer()->GetView().floor, -70.0);
}

TEST(SettingsKeeper, ResetSettingsStartsWithTheDefaultsAndStoresThem) {
    auto script = ScriptHolding(kGoodValues);
    // The second argument asks for the reset. The script is full of good values that a normal
    // start would take, so the defaults seen below can only come from ignoring them.
    AppHarness harness(script, true);
    const SoundAnalyzer& analyzer = *harness.App().GetSoundAnalyzer();
    EXPECT_EQ(analyzer.GetTransformSize(), SoundAnalyzer::sDefaultTransformSize);
    EXPECT_EQ(analyzer.GetTransformOverlapScaler(), SoundAnalyzer::sDefaultOverlap);
    EXPECT_EQ(analyzer.GetPanelSize(), SoundAnalyzer::sDefaultPanelSize);
    EXPECT_FALSE(harness.App().GetMainWindow()->GetScalesShown());
    harness.Quit();
    for (const auto& [key, value] : kDefaultValues) EXPECT_EQ(Stored(*script, key), value) << key.toStdString();
    // The script held no view keys at the start, so this also shows that the default view is
    // written out in full. An unset band must be stored as an empty text; a key left out would
    // read as "(none)".
    for (const auto& [key, value] : kDefaultView) EXPECT_EQ(Stored(*script, key), value) << key.toStdString();
}

TEST(SettingsKeeper, AFolderThatIsGoneLeavesTheDialogsInTheirUsualPlace) {
    AppHarness harness(ScriptHolding({{"dialogs/folder", "/no/such/folder/anywhere"}}));
    // An empty text means that no folder is remembered. The path was stored in good form and is
    // refused only because no such folder exists.
    EXPECT_EQ(GetDialogFolder(), QString());
}

// A stored place for the data window, and whether it should be used. If it should not, the window
// must stand where it does by default.
struct WindowPlaceCase {
    std::string name;
    int left, top;
    bool taken;
};

class WindowPlace : public ::testing::TestWithParam<WindowPlaceCase> {};

// The offscreen platform has one screen of 800 × 600 pixels.
TEST_P(WindowPlace, IsTakenOnlyWhenTheWindowCanBeSeenAndGrabbed) {
    Rect defaultBounds;
    {
        // The default place is measured in a run of its own, and the block ends that run before
        // the one under test begins.
        AppHarness plain;
        defaultBounds = GetWindowContentBounds(plain.App().GetDataWindow()->GetWindow());
    }
    const QString group = "windows/DataWindow/";
    // Only the place is stored, without a width or height, so a place has to be usable without a
    // size.
    AppHarness harness(ScriptHolding({{group + "left", QString::number(GetParam().left)},
                                      {group + "top", QString::number(GetParam().top)}}));
    const Rect bounds = GetWindowContentBounds(harness.App().GetDataWindow()->GetWindow());
    // Both coordinates fall back together. In the case FarRight the top of 150 would be fine by
    // itself, but the default top is expected as well.
    const int left = GetParam().taken ? GetParam().left : defaultBounds.left;
    const int top = GetParam().taken ? GetParam().top : defaultBounds.top;
    EXPECT_EQ(bounds.left, left);
    EXPECT_EQ(bounds.top, top);
}

// A window may hang over the left edge by 60 pixels, as part of it can still be reached. It may
// not start 30 pixels above the screen, where its title bar would be out of reach, nor lie wholly
// outside the 800 by 600 pixels.
INSTANTIATE_TEST_SUITE_P(SettingsKeeper, WindowPlace,
                         ::testing::Values(WindowPlaceCase{"OnTheScreen", 200, 150, true},
                                           WindowPlaceCase{"HalfOffTheLeftEdge", -60, 150, true},
                                           WindowPlaceCase{"FarRight", 5000, 150, false},
                                           WindowPlaceCase{"FarBelow", 200, 5000, false},
                                           WindowPlaceCase{"TopAboveTheScreen", 200, -30, false},
                                           WindowPlaceCase{"WhereAnotherScreenWas", -1920, 0, false}),
                         [](const auto& info) { return info.param.name; });

// Width and height are judged as a pair: 400 would fit the screen, but beside a width of 30000 it
// is dropped too, and the window keeps both of its default measures.
TEST(SettingsKeeper, ASizeTooLargeForEveryScreenIsNotTaken) {
    WindowRef window;
    Rect defaultBounds;
    {
        AppHarness plain;
        defaultBounds = GetWindowContentBounds(plain.App().GetMainWindow()->GetMainWindow());
    }
    AppHarness harness(ScriptHolding({{"windows/MainWindow/width", "30000"}, {"windows/MainWindow/height", "400"}}));
    window = harness.App().GetMainWindow()->GetMainWindow();
    const Rect bounds = GetWindowContentBounds(window);
    EXPECT_EQ(bounds.right - bounds.left, defaultBounds.right - defaultBounds.left);
    EXPECT_EQ(bounds.bottom - bounds.top, defaultBounds.bottom - defaultBounds.top);
}

}  // namespace
