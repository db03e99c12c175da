#include "SettingsKeeper.h"

#include "DataWindow.h"
#include "LevelMeter.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "SoundPlayer.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr int kFullSaveRate = 44100;
constexpr int kHalfSaveRate = 22050;

// The save formats as the settings file names them.
constexpr std::array<std::pair<const char*, AIFFfileHandler::SaveFormat>, 3> kSaveFormats{{
    {"aiff", AIFFfileHandler::kSaveAIFF},
    {"wav", AIFFfileHandler::kSaveWAV},
    {"flac", AIFFfileHandler::kSaveFLAC},
}};

// Every value is read as text, as the settings file holds it, so a value of a
// foreign type reads as damaged instead of being converted on a guess.
std::optional<int> ReadInt(const SettingsStore& store, const QString& key, int low, int high) {
    bool ok = false;
    const int value = store.Value(key).toString().toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<int> ReadPowerOfTwo(const SettingsStore& store, const QString& key, int low, int high) {
    const std::optional<int> value = ReadInt(store, key, low, high);
    if (!value || (*value & (*value - 1)) != 0) return std::nullopt;
    return value;
}

std::optional<bool> ReadBool(const SettingsStore& store, const QString& key) {
    const QString text = store.Value(key).toString();
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

std::optional<double> ReadDouble(const SettingsStore& store, const QString& key, double low, double high) {
    bool ok = false;
    const double value = store.Value(key).toString().toDouble(&ok);
    if (!ok || !(value >= low && value <= high)) return std::nullopt;
    return value;
}

std::optional<double> ReadFraction(const SettingsStore& store, const QString& key) {
    return ReadDouble(store, key, 0.0, 1.0);
}

std::string ReadName(const SettingsStore& store, const QString& key) {
    return store.Value(key).toString().toStdString();
}

QString NameText(std::string_view name) { return QString::fromUtf8(name.data(), qsizetype(name.size())); }

// The band as stored, when both ends are there and the view's scale may show
// it at the analysis settings restored before it.
void RestoreBand(const SettingsStore& store, const SoundAnalyzer& analyzer, ViewSettings& view) {
    const double top = analyzer.GetTopFrequency();
    const auto low = ReadDouble(store, "view/bandLow", 0.0, top);
    const auto high = ReadDouble(store, "view/bandHigh", 0.0, top);
    if (!low || !high || BandRefusal(view.scale, *low, *high, top, analyzer.GetTransformSize() / 2)) return;
    view.bandLow = low;
    view.bandHigh = high;
}

QString WindowGroup(WindowRef window) { return "windows/" + GetWindowName(window) + "/"; }
// Where the place of a widget kept under name is stored.
QString WidgetPlaceKey(const QString& name) { return "windows/" + name + "/geometry"; }

}  // namespace

SettingsKeeper::SettingsKeeper() : store(CreateSettingsStore()) {}

SettingsKeeper::~SettingsKeeper() = default;

int SettingsKeeper::GainSteps(double gain) {
    return int(std::lround(std::log2(gain / SoundAnalyzer::sDefaultGain) / 2.0));
}

bool SettingsKeeper::IsOnSomeScreen(const Rect& bounds, const std::vector<Rect>& screens) {
    const int width = bounds.right - bounds.left;
    for (const Rect& screen : screens) {
        if (bounds.top < screen.top || bounds.top > screen.bottom - sMinVisiblePixels) continue;
        const int shown = std::min<int>(bounds.right, screen.right) - std::max<int>(bounds.left, screen.left);
        if (shown >= std::min(width, sMinVisiblePixels)) return true;
    }
    return false;
}

void SettingsKeeper::RestoreSettings() {
    for (WindowRef window : KeptWindows()) RestoreWindowPlace(window);
    RestoreWidgetPlaces();
    RestoreAnalysisSettings();
    RestoreSaveSettings();
    RestoreViewSettings();
    RestoreView();
    RestoreSoundDevices();
    RestoreDialogFolder();
}

void SettingsKeeper::StoreSettings() {
    StoreAnalysisSettings();
    StoreSaveSettings();
    StoreViewSettings();
    store->SetValue("view/scalesShown", mainWindow->GetScalesShown());
    StoreSoundDevices();
    store->SetValue("dialogs/folder", GetDialogFolder());
    for (WindowRef window : KeptWindows()) StoreWindowPlace(window);
    StoreWidgetPlaces();
    store->Sync();
}

// The steps redraw the window, rewrite the data window and keep the selection
// in step, as they do for the menu commands; each stored value is reachable
// by them, since it was checked against their limits.
void SettingsKeeper::RestoreAnalysisSettings() {
    SoundAnalyzer& analyzer = *soundAnalyzer;
    const auto transformSize = ReadPowerOfTwo(*store, "analysis/transformSize", SoundAnalyzer::sMinNumSamplesPerPlot,
                                              SoundAnalyzer::sMaxNumSamplesPerPlot);
    while (transformSize && analyzer.GetTransformSize() < *transformSize) analyzer.IncreaseTransformSize();
    while (transformSize && analyzer.GetTransformSize() > *transformSize) analyzer.DecreaseTransformSize();
    const auto overlap =
        ReadPowerOfTwo(*store, "analysis/overlap", SoundAnalyzer::sMinOverlap, SoundAnalyzer::sMaxOverlap);
    if (overlap) analyzer.SetOverlap(*overlap);
    const auto bandwidth = ReadPowerOfTwo(*store, "analysis/bandwidth", 1, 4);
    while (bandwidth && analyzer.GetBandwidth() > *bandwidth) analyzer.IncreaseBandwidth();
    while (bandwidth && analyzer.GetBandwidth() < *bandwidth) analyzer.DecreaseBandwidth();
    const auto panelSize =
        ReadPowerOfTwo(*store, "analysis/panelSize", SoundAnalyzer::sMinPanelSize, SoundAnalyzer::sMaxPanelSize);
    while (panelSize && analyzer.GetPanelSize() < *panelSize) analyzer.IncreasePanelSize();
    while (panelSize && analyzer.GetPanelSize() > *panelSize) analyzer.DecreasePanelSize();
    const auto gainSteps = ReadInt(*store, "analysis/gainSteps", sMinGainSteps, sMaxGainSteps);
    while (gainSteps && GainSteps(analyzer.GetSpectrumGain()) < *gainSteps) analyzer.IncreaseGain();
    while (gainSteps && GainSteps(analyzer.GetSpectrumGain()) > *gainSteps) analyzer.DecreaseGain();
    const auto colour = ReadBool(*store, "analysis/colour");
    if (colour && *colour != analyzer.GetColorSpectrum()) analyzer.ColorSpectrum();
}

void SettingsKeeper::StoreAnalysisSettings() {
    store->SetValue("analysis/transformSize", soundAnalyzer->GetTransformSize());
    store->SetValue("analysis/overlap", soundAnalyzer->GetTransformOverlapScaler());
    store->SetValue("analysis/bandwidth", soundAnalyzer->GetBandwidth());
    store->SetValue("analysis/panelSize", soundAnalyzer->GetPanelSize());
    store->SetValue("analysis/gainSteps", GainSteps(soundAnalyzer->GetSpectrumGain()));
    store->SetValue("analysis/colour", soundAnalyzer->GetColorSpectrum());
}

// The "save" group holds what the save command uses; the file format belongs
// here beside the rate.
void SettingsKeeper::RestoreSaveSettings() {
    const auto rate = ReadInt(*store, "save/rate", kHalfSaveRate, kFullSaveRate);
    if (rate && (*rate == kHalfSaveRate || *rate == kFullSaveRate) &&
        (*rate == kHalfSaveRate) != ramSoundBuffer->GetSaveRate()) {
        ramSoundBuffer->ChangeSaveRate();
        dataWindow->WriteSaveRate();
    }
    const QString format = store->Value("save/format").toString();
    for (const auto& [name, saveFormat] : kSaveFormats) {
        if (format == name) ramSoundBuffer->SetSaveFormat(saveFormat);
    }
}

void SettingsKeeper::StoreSaveSettings() {
    store->SetValue("save/rate", ramSoundBuffer->GetSaveRate() ? kHalfSaveRate : kFullSaveRate);
    for (const auto& [name, saveFormat] : kSaveFormats) {
        if (ramSoundBuffer->GetSaveFormat() == saveFormat) store->SetValue("save/format", QString(name));
    }
}

// The gain steps above were taken in the gain mapping, where they step the
// gain; the view comes after them. Grey and four colours are the colour
// setting's two maps, so a stored one sets that setting.
void SettingsKeeper::RestoreViewSettings() {
    SoundAnalyzer& analyzer = *soundAnalyzer;
    ViewSettings view = analyzer.GetView();
    if (const auto levels = LevelMappingNamed(ReadName(*store, "view/levels"))) view.levels = *levels;
    const auto floor = ReadDouble(*store, "view/floor", ViewSettings::sLowestFloor, ViewSettings::sHighestFloor);
    if (floor) view.floor = *floor;
    const auto range = ReadDouble(*store, "view/range", 0.0, ViewSettings::sRanges[std::size(ViewSettings::sRanges) - 1]);
    if (range && IsOfferedRange(*range)) view.range = *range;
    const auto map = ColourMapNamed(ReadName(*store, "view/colourMap"));
    if (map) view.map = *map;
    if (const auto scale = ScaleNamed(ReadName(*store, "view/frequencyScale"))) view.scale = *scale;
    if (const auto noteNames = ReadBool(*store, "view/noteNames")) view.noteNames = *noteNames;
    const auto a4 = ReadDouble(*store, "view/a4", ViewSettings::sLowestA4, ViewSettings::sHighestA4);
    if (a4) view.a4 = *a4;
    RestoreBand(*store, analyzer, view);
    const bool classicMap = map == ColourMap::kGrey || map == ColourMap::kFourColour;
    if (classicMap && (map == ColourMap::kFourColour) != analyzer.GetColorSpectrum()) analyzer.ColorSpectrum();
    if (view == analyzer.GetView()) return;
    analyzer.SetView(view);
    mainWindow->RedrawShownPage();
}

// An unset band is stored as no value at all, so the next run shows the
// scale's whole band at whatever bandwidth it has.
void SettingsKeeper::StoreViewSettings() {
    const ViewSettings& view = soundAnalyzer->GetView();
    store->SetValue("view/levels", NameText(NameOf(view.levels)));
    store->SetValue("view/floor", view.floor);
    store->SetValue("view/range", view.range);
    store->SetValue("view/colourMap", NameText(NameOf(soundAnalyzer->GetColourMapShown())));
    store->SetValue("view/frequencyScale", NameText(NameOf(view.scale)));
    store->SetValue("view/noteNames", view.noteNames);
    store->SetValue("view/a4", view.a4);
    store->SetValue("view/bandLow", view.bandLow ? QVariant(*view.bandLow) : QVariant());
    store->SetValue("view/bandHigh", view.bandHigh ? QVariant(*view.bandHigh) : QVariant());
}

// The scales are drawn last, for the analysis settings restored before them.
void SettingsKeeper::RestoreView() {
    const auto scalesShown = ReadBool(*store, "view/scalesShown");
    if (scalesShown && *scalesShown != mainWindow->GetScalesShown()) mainWindow->ToggleScales();
    mainWindow->RedrawScales();
}

// A device that is gone by now is no harm: the devices fall back to the
// system's default when the chosen one is missing.
void SettingsKeeper::RestoreSoundDevices() {
    SoundInputDevice& input = *soundSourceInterface->GetGrabComp();
    SoundOutputDevice& output = *soundPlayer->GetOutputDevice();
    const QVariant inputId = store->Value("sound/input");
    if (inputId.isValid()) input.SelectInput(inputId.toString().toUtf8());
    const auto level = ReadFraction(*store, "sound/inputLevel");
    if (level) input.SetInputLevel(*level);
    const QVariant outputId = store->Value("sound/output");
    if (outputId.isValid()) output.SelectOutput(outputId.toString().toUtf8());
}

void SettingsKeeper::StoreSoundDevices() {
    const SoundInputDevice& input = *soundSourceInterface->GetGrabComp();
    store->SetValue("sound/input", QString::fromUtf8(input.SelectedInput()));
    store->SetValue("sound/inputLevel", input.InputLevel());
    store->SetValue("sound/output", QString::fromUtf8(soundPlayer->GetOutputDevice()->SelectedOutput()));
}

// A folder that is gone leaves the dialogs in their usual place.
void SettingsKeeper::RestoreDialogFolder() {
    const QString folder = store->Value("dialogs/folder").toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) SetDialogFolder(folder);
}

// The scale windows follow the main window and the help windows are made at
// each request, so neither has a place of its own to keep.
std::vector<WindowRef> SettingsKeeper::KeptWindows() const {
    std::vector<WindowRef> windows{mainWindow->GetMainWindow(), dataWindow->GetWindow(),
                                   soundSourceInterface->GetLevelMeter()->GetWindow(),
                                   windowBufferPosition->GetWindow()};
    std::erase(windows, nullptr);
    return windows;
}

// A size is taken only by a window the user may size, and only when it fits
// on one screen; a place only when the window is then seen on a screen.
void SettingsKeeper::RestoreWindowPlace(WindowRef window) {
    const QString group = WindowGroup(window);
    const std::vector<Rect> screens = GetScreenBounds();
    const auto width = ReadInt(*store, group + "width", 1, SHRT_MAX);
    const auto height = ReadInt(*store, group + "height", 1, SHRT_MAX);
    const bool fits = width && height && std::any_of(screens.begin(), screens.end(), [&](const Rect& screen) {
        return *width <= screen.right - screen.left && *height <= screen.bottom - screen.top;
    });
    if (fits && CanSizeWindow(window, SInt16(*width), SInt16(*height))) {
        SizeWindow(window, SInt16(*width), SInt16(*height), true);
    }
    const auto left = ReadInt(*store, group + "left", SHRT_MIN, SHRT_MAX);
    const auto top = ReadInt(*store, group + "top", SHRT_MIN, SHRT_MAX);
    if (!left || !top) return;
    const Rect now = GetWindowContentBounds(window);
    const Rect there = MakeRect(SInt16(*top), SInt16(*left), SInt16(*top + now.bottom - now.top),
                                SInt16(*left + now.right - now.left));
    if (IsOnSomeScreen(there, screens)) MoveWindow(window, SInt16(*left), SInt16(*top), false);
}

// Qt's own record of a widget's place: restoring it checks the bytes, and
// moves a window whose screen is gone onto one that is there.
void SettingsKeeper::RestoreWidgetPlaces() {
    for (const auto& [name, widget] : keptWidgets) {
        const QVariant stored = store->Value(WidgetPlaceKey(name));
        if (stored.typeId() == QMetaType::QByteArray) widget->restoreGeometry(stored.toByteArray());
    }
}

// A window never shown in this run has no place of its own: the one kept
// from before stays.
void SettingsKeeper::StoreWidgetPlaces() {
    for (const auto& [name, widget] : keptWidgets) {
        if (widget->testAttribute(Qt::WA_WState_Created)) store->SetValue(WidgetPlaceKey(name), widget->saveGeometry());
    }
}

void SettingsKeeper::StoreWindowPlace(WindowRef window) {
    const QString group = WindowGroup(window);
    const Rect bounds = GetWindowContentBounds(window);
    store->SetValue(group + "left", bounds.left);
    store->SetValue(group + "top", bounds.top);
    store->SetValue(group + "width", bounds.right - bounds.left);
    store->SetValue(group + "height", bounds.bottom - bounds.top);
}
