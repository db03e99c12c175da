// Reads the input back as the settings file an older or newer version, or a
// damaged disk, left: every value restored through the steps start-up takes,
// whatever its type or range, or missing. Each input starts from the default
// settings, restored from the file a run on the defaults stores. What one
// start takes from the file it stores again at quit, so the next start shows
// the same settings.
#include "DialogFolder.h"
#include "FuzzProgram.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SelectionsMenu.h"
#include "SettingsKeeper.h"
#include "SoundAnalyzer.h"

#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

fuzzing::ProgramRun* gRun = nullptr;
QByteArray gDefaults;

struct Settings {
    int transformSize, overlap, bandwidth, panelSize;
    double gain;
    bool colour;
    ViewSettings view;
    bool halfSaveRate;
    AIFFfileHandler::SaveFormat saveFormat;
    bool scalesShown;
    QString dialogFolder;

    bool operator==(const Settings&) const = default;
};

// The view as it is shown: grey and the four colours are one setting's two
// maps, so the colour setting alone tells which of them shows.
ViewSettings ViewShown(const SoundAnalyzer& analyzer) {
    ViewSettings view = analyzer.GetView();
    view.map = analyzer.GetColourMapShown();
    return view;
}

Settings SettingsOf(MainObject& app) {
    const SoundAnalyzer& analyzer = *app.GetSoundAnalyzer();
    return {analyzer.GetTransformSize(),
            analyzer.GetTransformOverlapScaler(),
            analyzer.GetBandwidth(),
            analyzer.GetPanelSize(),
            analyzer.GetSpectrumGain(),
            analyzer.GetColorSpectrum(),
            ViewShown(analyzer),
            app.GetRamSoundBuffer()->GetSaveRate(),
            app.GetRamSoundBuffer()->GetSaveFormat(),
            app.GetMainWindow()->GetScalesShown(),
            GetDialogFolder()};
}

std::string Described(const Settings& s) {
    const ViewSettings& v = s.view;
    return QString("transform %1 overlap %2 bandwidth %3 panel %4 gain %5 colour %6 levels %7 floor %8 range %9 "
                   "map %10 scale %11 notes %12 a4 %13 band %14-%15 half rate %16 format %17 scales %18 folder %19")
        .arg(s.transformSize).arg(s.overlap).arg(s.bandwidth).arg(s.panelSize).arg(s.gain).arg(s.colour)
        .arg(int(v.levels)).arg(v.floor).arg(v.range).arg(int(v.map)).arg(int(v.scale)).arg(v.noteNames).arg(v.a4)
        .arg(v.bandLow.value_or(-1)).arg(v.bandHigh.value_or(-1)).arg(s.halfSaveRate).arg(int(s.saveFormat))
        .arg(s.scalesShown).arg(s.dialogFolder)
        .toStdString();
}

// A keeper on the store as it is now, connected as the program connects its own.
std::unique_ptr<SettingsKeeper> Keeper(MainObject& app) {
    auto keeper = std::make_unique<SettingsKeeper>();
    keeper->SetSoundAnalyzer(app.GetSoundAnalyzer());
    keeper->SetMainWindow(app.GetMainWindow());
    keeper->SetDataWindow(app.GetDataWindow());
    keeper->SetRamSoundBuffer(app.GetRamSoundBuffer());
    keeper->SetSoundSourceInterface(app.GetSoundSourceInterface());
    keeper->SetSoundPlayer(app.GetSoundPlayer());
    keeper->SetWindowBufferPosition(app.GetWindowBufferPosition());
    keeper->AddKeptWidget("SelectionTable", &app.GetCapabilities()->GetSelectionsMenu()->GetWindow());
    return keeper;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void RestoreFrom(const QByteArray& bytes) {
    fuzzing::WriteFileOrDie(fuzzing::FreshSettingsFile(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                            std::size_t(bytes.size()));
    Keeper(gRun->App())->RestoreSettings();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartApplication(argc, argv);
    const QString path = fuzzing::FreshSettingsFile();
    gRun = new fuzzing::ProgramRun();
    Keeper(gRun->App())->StoreSettings();
    gDefaults = ReadAll(path);
    fuzzing::Require(!gDefaults.isEmpty(), "the default settings stored");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The defaults file has no band and no dialog folder: a run on the
    // defaults has neither, and a stored band's absence leaves the band as it is.
    gRun->App().GetSoundAnalyzer()->SetView(ViewSettings{});
    SetDialogFolder(QString());
    RestoreFrom(gDefaults);
    RestoreFrom(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    const Settings first = SettingsOf(gRun->App());
    Keeper(gRun->App())->StoreSettings();
    Keeper(gRun->App())->RestoreSettings();
    const Settings next = SettingsOf(gRun->App());
    if (!(next == first)) {
        std::fprintf(stderr, "First start: %s\nNext start:  %s\n", Described(first).c_str(), Described(next).c_str());
    }
    fuzzing::Require(next == first, "the settings a start took come back at the next start");
    fuzzing::Require(fuzzing::TakeAlerts().empty(), "no message for a settings file");
    return 0;
}
