// Measures one section of a sound file from the command line, with no display:
//   TarvolinLive --measure BEGIN END [--band LOW HIGH] [--analysis-transform N]
//                [--transform N] [--overlap V] [--bandwidth B] [--spectrum | --envelope] FILE
// and prints the selection table (its header and one row), or the frequency or
// time text, on standard output. The file is read as Open reads it, of any
// length: only the section and the filter's reach around it are held. The
// section is measured by the same analyses, with the same settings, as the
// main window's selection of those times and that band would be. Without
// --band the section spans the whole band the main window shows at that
// transform and bandwidth. A shell loop measures many files this way.
#pragma once

#include "AnalysisSettings.h"
#include "BatchCommand.h"
#include "SoundSection.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

class QCommandLineParser;
struct SectionMeasurement;

class SectionBatchMeasurer {
public:
    enum class Output { kSelectionTable, kSpectrum, kEnvelope };

    // What the command line asks for.
    struct Request {
        QString file;
        double begin = 0.0;  // seconds from the file's start
        double end = 0.0;
        std::optional<FrequencyBand> band;  // empty: the whole displayed band
        int analysisTransformSize = FrequencySettings::sDefaultTransformSize;
        int transformSize = 128;
        int overlap = 2;
        int bandwidth = 2;
        Output output = Output::kSelectionTable;
    };

    static constexpr int sUsageStatus = BatchCommand::sUsageStatus;
    static constexpr int sFailureStatus = 1;

    // Whether the command line asks for a measurement.
    static bool IsCall(int argc, char** argv);
    // The options only a measurement takes, so the program's help lists them.
    static void AddOptions(QCommandLineParser& parser);
    // --measure and the options it takes.
    static BatchCommand Command();
    // The options of a section's measurement besides its times and output
    // (--band, --analysis-transform, --transform, --overlap, --bandwidth), for
    // a command of another that measures sections too: added to its parser,
    // and read into a request.
    static void AddSectionOptions(QCommandLineParser& parser);
    static bool ParseSectionOptions(const QCommandLineParser& parser, Request& request, QString* failure);
    // The request of a command line (the program's name first), or nothing
    // with the reason in failure.
    static std::optional<Request> ParseRequest(const QStringList& arguments, QString* failure);
    // The whole measurement of a command line; returns the exit status.
    static int Run(int argc, char** argv);

    // The band the main window shows at a transform size and bandwidth: from
    // 0 Hz to the centre of the highest bin its panels draw.
    static FrequencyBand DisplayedBand(int transformSize, int bandwidth);
    // The analyses' settings: the spectrogram's columns as the main window
    // lays them out at the request's transform, overlap and bandwidth, and
    // the request's analysis transform.
    static AnalysisSettings SettingsFor(const Request& request);
    // The request's section of a take of numRecorded samples.
    static SoundSection SectionFor(const Request& request, const int16_t* samples, int64_t numRecorded);
    // What is printed for a measurement: the table, or one of the texts.
    static std::string OutputText(const Request& request, const SectionMeasurement& measurement);
};
