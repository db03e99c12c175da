// Detects the calls in a sound file from the command line, with no display:
//   TarvolinLive --detect [--band LOW HIGH] [--snr DB] [--hysteresis DB]
//                [--min-duration S] [--max-duration S] [--min-gap S]
//                [--noise-seconds S] [--noise-percentile P] [--transform N]
//                [--overlap V] [--bandwidth B] [--analysis-transform N] FILE
// and prints the selection table of the events found on standard output,
// each row written as soon as its event is told. The file is read in blocks,
// whatever its length, and only what the detector still needs is held. Each
// event is measured as --measure measures the section of its time span and
// the detector's band with the same settings.
#pragma once

#include "BatchCommand.h"
#include "DetectorSettings.h"
#include "SectionBatchMeasurer.h"

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

class EventBatchDetector {
public:
    struct Request {
        QString file;
        DetectorSettings detector;  // its columns and band follow from section below
        SectionBatchMeasurer::Request section;  // the columns, band and analysis transform
    };

    static constexpr int sUsageStatus = BatchCommand::sUsageStatus;
    static constexpr int sFailureStatus = 1;

    static bool IsCall(int argc, char** argv);
    // The options only the detection takes, so the program's help lists them.
    static void AddOptions(QCommandLineParser& parser);
    static BatchCommand Command();
    // The request of a command line (the program's name first), or nothing
    // with the reason in failure.
    static std::optional<Request> ParseRequest(const QStringList& arguments, QString* failure);
    // The whole detection of a command line; returns the exit status.
    static int Run(int argc, char** argv);
};
