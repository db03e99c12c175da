/*
 * Chooses between batch work and the interactive program, and turns start-up failures into
 * messages on stderr. The raw arguments go first to the three batch classes; the one that claims
 * the call runs it, and its result is the exit status. Otherwise one parser is filled, tried early
 * for help and version, and used again once the application object exists. MainObject is built
 * after the display, options, file count and interface entries have been checked.
 */
#include "BatchCommand.h"
#include "EventBatchDetector.h"
#include "MainObject.h"
#include "PageBatchExporter.h"
#include "SectionBatchMeasurer.h"
#include "TableOverlay.h"

#include <QCommandLineParser>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Pages are exported, sections measured and calls detected with no display at all, so
    // before one is looked for.
    if (PageBatchExporter::IsCall(argc, argv)) return PageBatchExporter::Run(argc, argv, TableOverlay::Read);
    if (SectionBatchMeasurer::IsCall(argc, argv)) return SectionBatchMeasurer::Run(argc, argv);
    if (EventBatchDetector::IsCall(argc, argv)) return EventBatchDetector::Run(argc, argv);
    // Static setters, so they work before an application object exists; the version text prints
    // both values.
    QCoreApplication::setApplicationName("TarvolinLive");
    QCoreApplication::setApplicationVersion(TARVOLIN_VERSION);
    QCommandLineParser parser;
    parser.setApplicationDescription("Shows sound as a spectrogram while it is recorded, or from a sound file.");
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Settings: what the last run left, or the defaults.
    const QCommandLineOption resetSettings("reset-settings",
                                           "Start with the default settings instead of the remembered ones.");
    parser.addOption(resetSettings);
    parser.addPositionalArgument("file", "A sound file to open as the take.", "[file]");
    PageBatchExporter::AddOptions(parser);
    SectionBatchMeasurer::AddOptions(parser);
    EventBatchDetector::AddOptions(parser);
    // Help and version need no display; every other error is reported once
    // the application has removed its own options from the arguments.
    if (parser.parse(CommandLineArguments(argc, argv)) && (parser.isSet(help) || parser.isSet(version))) {
        // A core application is enough to print text. showHelp and showVersion both end the
        // process, so this object never coexists with the ToolboxApplication below; help wins when
        // both options are given.
        QCoreApplication core(argc, argv);
        if (parser.isSet(help)) parser.showHelp(0);
        parser.showVersion();
    }
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "TarvolinLive needs a graphical display: none was found (DISPLAY and WAYLAND_DISPLAY are not set).\n");
        return 1;
    }
    ToolboxApplication application(argc, argv);
    // Ends the process itself on an unknown option, so the code below sees only options the parser
    // knows.
    parser.process(application);
    const QString stray = StrayOptionFailure(
        parser, {PageBatchExporter::Command(), SectionBatchMeasurer::Command(), EventBatchDetector::Command()});
    if (!stray.isEmpty()) {
        std::fprintf(stderr, "TarvolinLive: %s.\n", qPrintable(stray));
        return BatchCommand::sUsageStatus;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "TarvolinLive opens one sound file at a time; %lld were named.\n",
                     static_cast<long long>(files.size()));
        return 1;
    }
    const QStringList missing = MainObject::MissingInterfaceEntries();
    if (!missing.isEmpty()) {
        // The separator carries the inner quotes: entries a and b print as "a", "b".
        std::fprintf(stderr, "TarvolinLive cannot start: the interface file \"main\" has no entry %s.\n",
                     qPrintable("\"" + missing.join("\", \"") + "\""));
        return 1;
    }
    // Start-up that fails must not look like a clean run.
    try {
        MoreMasterPointers(1000);
        MainObject* mainObject = new MainObject(parser.isSet(resetSettings));
        if (!files.isEmpty()) mainObject->OpenSoundFile(files.first());
        mainObject->Run();
        // Deleted here, while application still exists; that one is destroyed when main returns.
        delete mainObject;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "TarvolinLive stopped: %s\n", failure.what());
        return 1;
    }
    return 0;
}
