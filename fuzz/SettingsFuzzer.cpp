// Starts the program over the input as the settings file an older or newer
// version, or a damaged disk, left: every value read back, whatever its type
// or range, or missing. What a start takes from the file it stores again at
// quit, so the next start shows the same settings.
#include "DialogFolder.h"
#include "FuzzProgram.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"

#include <cstddef>
#include <cstdint>

namespace {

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

Settings SettingsOf(MainObject& app) {
    const SoundAnalyzer& analyzer = *app.GetSoundAnalyzer();
    return {analyzer.GetTransformSize(),
            analyzer.GetTransformOverlapScaler(),
            analyzer.GetBandwidth(),
            analyzer.GetPanelSize(),
            analyzer.GetSpectrumGain(),
            analyzer.GetColorSpectrum(),
            analyzer.GetView(),
            app.GetRamSoundBuffer()->GetSaveRate(),
            app.GetRamSoundBuffer()->GetSaveFormat(),
            app.GetMainWindow()->GetScalesShown(),
            GetDialogFolder()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::StartApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzing::WriteFileOrDie(fuzzing::FreshSettingsFile(), data, size);
    Settings first{};
    {
        fuzzing::ProgramRun run;
        first = SettingsOf(run.App());
    }
    fuzzing::ProgramRun next;
    fuzzing::Require(SettingsOf(next.App()) == first, "the settings a start took come back at the next start");
    fuzzing::Require(fuzzing::TakeAlerts().empty(), "no message for a settings file");
    return 0;
}
