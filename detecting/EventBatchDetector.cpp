/*
 * Searches one sound file for calls as a command line asks and prints the selection table on
 * standard output. Run turns the arguments into a Request through ParseRequest, whose steps each
 * fill a part of it or give the reason for failing. Detect then passes the request to
 * DetectInFile, and a callback measures each event and writes its row, so no list of events is
 * built up. A bad command line ends with sUsageStatus, a failure during the search with
 * sFailureStatus.
 */
#include "EventBatchDetector.h"

#include "DetectionTable.h"
#include "FileDetection.h"
#include "PairOptions.h"
#include "SelectionTable.h"

#include <QCommandLineParser>

#include <cstdio>
#include <new>

namespace {

const char* const kDetect = "detect";
const char* const kSnr = "snr";
const char* const kHysteresis = "hysteresis";
const char* const kMinDuration = "min-duration";
const char* const kMaxDuration = "max-duration";
const char* const kMinGap = "min-gap";
const char* const kNoiseSeconds = "noise-seconds";
const char* const kNoisePercentile = "noise-percentile";
const char* const kBand = "band";
const char* const kOptions[] = {kSnr,          kHysteresis,      kMinDuration, kMaxDuration, kMinGap,
                                kNoiseSeconds, kNoisePercentile, kBand,        "analysis-transform",
                                "transform",   "overlap",        "bandwidth"};

using Request = EventBatchDetector::Request;

// Goes through the DetectorLimits table, storing each number through the limit's member pointer.
// An option not given leaves its default in place; after a failure the settings may be half
// filled, and ParseRequest discards them.
bool ParseNumbers(const QCommandLineParser& parser, DetectorSettings& settings, QString* failure) {
    for (const DetectorLimit& limit : DetectorLimits()) {
        if (!parser.isSet(limit.option)) continue;
        const QString text = parser.value(limit.option);
        const std::optional<double> value = FiniteNumber(text);
        if (!value || !limit.Allows(*value)) {
            *failure = OptionFailure(limit.option, text, limit.rule);
            return false;
        }
        settings.*limit.setting = *value;
    }
    // Checked after the loop, on the settings as a whole, because one duration may be a default:
    // --min-duration 20 alone meets the default maximum of 10, so the message prints both.
    if (const auto refusal = DurationsRefusal(settings)) {
        *failure = QString("--min-duration %1 --max-duration %2: %3")
                       .arg(settings.minimumDuration)
                       .arg(settings.maximumDuration)
                       .arg(QString::fromStdString(*refusal));
        return false;
    }
    return true;
}

bool ParseFile(const QCommandLineParser& parser, Request& request, QString* failure) {
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        *failure = files.isEmpty() ? QString("--detect needs the sound file to search")
                                   : QString("--detect searches one sound file at a time; %1 were named "
                                             "(a shell loop or GNU parallel runs it over many)")
                                         .arg(files.size());
        return false;
    }
    request.file = files.first();
    return true;
}

// The columns and the band: those a measurement of the same options uses.
bool SetColumns(Request& request, QString* failure) {
    const AnalysisSettings analysis = SectionBatchMeasurer::SettingsFor(request.section);
    request.detector.columns = analysis.columns;
    // Without --band the whole band displayed at this transform and bandwidth is searched.
    request.detector.band = request.section.band.value_or(
        SectionBatchMeasurer::DisplayedBand(request.section.transformSize, request.section.bandwidth));
    const FrequencyBand& band = request.detector.band;
    // The detector works on the columns and the measurement on the analysis transform, whose bins
    // can differ in width; a narrow band may hold a bin of one and none of the other, so both are
    // counted.
    if (ColumnBandBins(band, analysis.columns).Count() == 0 ||
        BandBins(band, analysis.frequency.BinWidth(), analysis.frequency.transformSize / 2).Count() == 0) {
        *failure = OptionFailure(kBand, QString("%1 %2").arg(band.low).arg(band.high),
                                 "the band holds no frequency bin of the columns or of the analysis transform");
        return false;
    }
    return true;
}

// Standard output is buffered, so true may only mean that the text reached the buffer; the fflush
// at the end of Detect finds a failure that shows later.
bool Write(const std::string& text) { return std::fwrite(text.data(), 1, text.size(), stdout) == text.size(); }

// Each event measured and written as its row as soon as it is told. The
// header waits for the first row or the file's end, so that a file that
// cannot be read prints nothing.
int Detect(const Request& request) {
    const AnalysisSettings analysis = SectionBatchMeasurer::SettingsFor(request.section);
    bool written = true, headed = false;
    const auto write = [&](const std::vector<std::string>& fields) {
        // A failed header leaves written false, and the && below then keeps any row from following
        // it.
        if (!headed) written = Write(JoinedLine(DetectionTableColumns()));
        headed = true;
        written = written && Write(JoinedLine(fields));
    };
    int selection = 0;
    const FileDetectionResult result =
        DetectInFile(request.file, request.detector, [&](const DetectedEvent& event, const HeldSound& sound) {
            const Refusable<SectionMeasurement> m = MeasureEvent(event, sound, request.detector.band, analysis);
            if (m.IsRefused()) return written = false;
            // Rows are numbered from 1 in the order the events are told.
            write(DetectionTableFields(++selection, m.Get(), event.peakSnrDb));
            return written;
        });
    // A file read to its end without an event still gives a table, with the header alone. If
    // reading fails after some rows, those stay printed and the status tells of the failure.
    if (!headed && result.failure.isEmpty()) written = Write(JoinedLine(DetectionTableColumns()));
    // The output is checked before the reading, so when both failed the message is about the
    // output.
    if (!written || std::fflush(stdout) != 0)
        return BatchFailure("the table could not be written to the standard output.",
                            EventBatchDetector::sFailureStatus);
    if (!result.failure.isEmpty())
        return BatchFailure(QString("could not read \"%1\": %2.").arg(request.file, result.failure),
                            EventBatchDetector::sFailureStatus);
    return 0;
}

}  // namespace

bool EventBatchDetector::IsCall(int argc, char** argv) { return IsBatchCall(argc, argv, kDetect); }

// The defaults are written into these texts by hand, so a default changed in DetectorSettings must
// be changed here too.
void EventBatchDetector::AddOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {kDetect, "Finds the calls in the file with the band energy detector, with no display, prints their "
                  "selection table with each call's measurements, then exits."},
        {kSnr, "With --detect: the SNR in dB at which an event starts (default 10).", "DB"},
        {kHysteresis, "With --detect: an event ends where the SNR falls this many dB below the threshold "
                      "(default 3).", "DB"},
        {kMinDuration, "With --detect: shorter events are dropped, in seconds (default 0.05).", "S"},
        {kMaxDuration, "With --detect: longer events are dropped, in seconds (default 10).", "S"},
        {kMinGap, "With --detect: events closer than this are merged, in seconds (default 0.05).", "S"},
        {kNoiseSeconds, "With --detect: the noise is measured over this many seconds before each column "
                        "(default 5).", "S"},
        {kNoisePercentile, "With --detect: the percentile of the band energy taken as the noise (default 20).",
         "P"},
    });
}

BatchCommand EventBatchDetector::Command() { return {kDetect, kOptions}; }

std::optional<Request> EventBatchDetector::ParseRequest(const QStringList& arguments, QString* failure) {
    QCommandLineParser parser;
    parser.addOption({kDetect, "Detect."});
    // The value name "X" is needed, though this parser shows no help: without one,
    // QCommandLineParser takes the option for a switch and its number for a file.
    for (const DetectorLimit& limit : DetectorLimits()) parser.addOption({limit.option, limit.rule, "X"});
    SectionBatchMeasurer::AddSectionOptions(parser);
    parser.addPositionalArgument("file", "The sound file searched.");
    // With --band 2000 8000 left as it is, the option would take 2000 and 8000 would count as a
    // file; split, the parser reads --band=2000 --band=8000.
    if (!parser.parse(SplitPairOptions(arguments, {kBand}))) {
        *failure = ParserFailure(parser);
        return std::nullopt;
    }
    Request request;
    // The first step to fail ends the chain, so failure holds its reason alone. SetColumns must
    // come after ParseSectionOptions, as it derives the detector's columns and band from the
    // section.
    if (!SectionBatchMeasurer::ParseSectionOptions(parser, request.section, failure) ||
        !ParseNumbers(parser, request.detector, failure) || !ParseFile(parser, request, failure) ||
        !SetColumns(request, failure)) {
        return std::nullopt;
    }
    return request;
}

int EventBatchDetector::Run(int argc, char** argv) {
    QString failure;
    const std::optional<Request> request = ParseRequest(CommandLineArguments(argc, argv), &failure);
    // The reasons are worded without a full stop, which is added here.
    if (!request) return BatchFailure(failure + ".", sUsageStatus);
    try {
        return Detect(*request);
    } catch (const std::bad_alloc&) {
        return BatchFailure(QString("there is not enough memory to search \"%1\".").arg(request->file), sFailureStatus);
    }
}
