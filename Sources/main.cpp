#include "MainObject.h"
#include "PageBatchExporter.h"
#include "SoundInputHelper.h"

#include <QCommandLineParser>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Each take's sound is read by this program started again as a helper.
    if (IsSoundInputHelperCall(argc, argv)) return RunSoundInputHelper(argc, argv);
    // Pages are exported with no display at all, so before one is looked for.
    if (PageBatchExporter::IsCall(argc, argv)) return PageBatchExporter::Run(argc, argv);
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "TarvolinLive needs a graphical display: none was found (DISPLAY and WAYLAND_DISPLAY are not set).\n");
        return 1;
    }
    ToolboxApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Shows sound as a spectrogram while it is recorded, or from a sound file.");
    parser.addHelpOption();
    parser.addPositionalArgument("file", "A sound file to open as the take.", "[file]");
    PageBatchExporter::AddOptions(parser);
    parser.process(application);
    if (const QString stray = PageBatchExporter::StrayOption(parser); !stray.isEmpty()) {
        std::fprintf(stderr, "TarvolinLive: %s is used only with --export-pages.\n", qPrintable(stray));
        return PageBatchExporter::sUsageStatus;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "TarvolinLive opens one sound file at a time; %lld were named.\n",
                     static_cast<long long>(files.size()));
        return 1;
    }
    const QStringList missing = MainObject::MissingInterfaceEntries();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "TarvolinLive cannot start: the interface file \"main\" has no entry %s.\n",
                     qPrintable("\"" + missing.join("\", \"") + "\""));
        return 1;
    }
    // Start-up that fails must not look like a clean run.
    try {
        MoreMasterPointers(1000);
        MainObject* mainObject = new MainObject();
        if (!files.isEmpty()) mainObject->OpenSoundFile(files.first());
        mainObject->Run();
        delete mainObject;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "TarvolinLive stopped: %s\n", failure.what());
        return 1;
    }
    return 0;
}
