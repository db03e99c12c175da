/*
 * Turns a command line into one measurement and one printed text, keeping the parsing apart from
 * the work. Run has ParseRequest fill a Request and stops with the usage status if an argument is
 * wrong, before the file is opened. Measure then reads the held samples, builds the section and
 * its settings from the same Request, has them measured and writes the chosen text. A failure
 * travels back as a QString or a Refusal and becomes an exit status only in Run and Measure. The
 * section keeps a pointer into the held samples, so these must live until the measuring is done.
 */
#include "SectionBatchMeasurer.h"

#include "AntiAliasFilter.h"
#include "MeasurementText.h"
#include "PageGeometry.h"
#include "PairOptions.h"
#include "SectionMeasurement.h"
#include "SelectionTable.h"
#include "SoundAnalyzer.h"
#include "SoundFileStream.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace {

const char* const kMeasure = "measure";
const char* const kBand = "band";
const char* const kAnalysisTransform = "analysis-transform";
const char* const kTransform = "transform";
const char* const kOverlap = "overlap";
const char* const kBandwidth = "bandwidth";
const char* const kSpectrum = "spectrum";
const char* const kEnvelope = "envelope";
const char* const kOptions[] = {kBand, kAnalysisTransform, kTransform, kOverlap, kBandwidth, kSpectrum, kEnvelope};

// Half the sample rate, the highest frequency sampled sound can carry. ParseBand's message gives
// it as the plain number 22050, so the two must change together.
constexpr double kHighestFrequency = SoundSection::sSampleRate / 2.0;

using Request = SectionBatchMeasurer::Request;

// Reads the section's two times. They are stored before they are checked, so after a false return
// the request may hold refused times and must not be used. Equal times are refused: 2 2 spans
// nothing.
bool ParseTimes(const QCommandLineParser& parser, Request& request, QString* failure) {
    const auto times = NumberPair(parser, kMeasure, "BEGIN and END in seconds", failure);
    if (!times) return false;
    const QString given = parser.values(kMeasure).join(' ');
    std::tie(request.begin, request.end) = *times;
    if (request.begin < 0.0 || request.end <= request.begin) {
        *failure = OptionFailure(kMeasure, given, "the section must begin at 0 s or later and end after it begins");
        return false;
    }
    return true;
}

// Leaves the band empty when the option is absent, which SectionFor later takes as the whole
// displayed band. Both ends of the range are allowed, so 0 22050 passes, while 500 500 is refused
// because the band must have a width.
bool ParseBand(const QCommandLineParser& parser, Request& request, QString* failure) {
    if (!parser.isSet(kBand)) return true;
    const auto band = NumberPair(parser, kBand, "LOW and HIGH in Hz", failure);
    if (!band) return false;
    if (band->first < 0.0 || band->second <= band->first || band->second > kHighestFrequency) {
        *failure = OptionFailure(kBand, parser.values(kBand).join(' '),
                         "the band must run upwards from 0 Hz or more to 22050 Hz at most");
        return false;
    }
    request.band = FrequencyBand{band->first, band->second};
    return true;
}

// The main window's page at a transform size, bandwidth and overlap. Only
// its hop and bins are asked for, and the page's size changes neither.
PageGeometry ColumnPage(int transformSize, int bandwidth, int overlap) {
    return PageGeometry(MakeRect(0, 0, 1, 1), 1, transformSize, bandwidth, overlap);
}

// The lower limit also guards the cast: the most negative int, made unsigned, has a single bit set
// and would otherwise pass. With limits 16 and 16384, 64 passes, 96 fails because it has two bits
// set, and 8 fails on the range. The low limit must therefore stay above zero.
bool IsPowerOfTwoWithin(int value, int low, int high) {
    return value >= low && value <= high && std::has_single_bit(unsigned(value));
}

// The settings given as one power of two each, with their limits.
struct SizeOption {
    const char* name;
    // A pointer to the Request member the value goes to, so that one loop can check and store
    // every size.
    int Request::*setting;
    int low, high;
    const char* rule;
};

// A new power-of-two setting needs a row here and its option in AddSectionOptions. Each rule
// spells out its limits in words, so it must be edited whenever the constants beside it change.
const SizeOption kSizeOptions[] = {
    {kAnalysisTransform, &Request::analysisTransformSize, FrequencySettings::sMinTransformSize,
     FrequencySettings::sMaxTransformSize, "the analysis transform must be a power of two from 256 to 32768"},
    {kTransform, &Request::transformSize, SoundAnalyzer::sMinNumSamplesPerPlot, SoundAnalyzer::sMaxNumSamplesPerPlot,
     "the transform size must be a power of two from 16 to 16384"},
    {kOverlap, &Request::overlap, SoundAnalyzer::sMinOverlap, SoundAnalyzer::sMaxOverlap,
     "the overlap must be 2, 4, 8 or 16"},
    {kBandwidth, &Request::bandwidth, 1, 4, "the bandwidth must be 1, 2 or 4"},
};

// Goes through the table and stops at the first bad value; sizes from earlier rows are already
// stored by then. An absent option keeps the default in Request. Text that is not wholly a number,
// such as 4k, fails in toInt and gets the same message as a number out of range.
bool ParseSizes(const QCommandLineParser& parser, Request& request, QString* failure) {
    for (const SizeOption& option : kSizeOptions) {
        if (!parser.isSet(option.name)) continue;
        const QString text = parser.value(option.name);
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok || !IsPowerOfTwoWithin(value, option.low, option.high)) {
            *failure = OptionFailure(option.name, text, option.rule);
            return false;
        }
        request.*option.setting = value;
    }
    return true;
}

// With neither option the request keeps its default output, the selection table.
bool ParseOutput(const QCommandLineParser& parser, Request& request, QString* failure) {
    if (parser.isSet(kSpectrum) && parser.isSet(kEnvelope)) {
        *failure = "--spectrum and --envelope each print a whole text; choose one";
        return false;
    }
    if (parser.isSet(kSpectrum)) request.output = SectionBatchMeasurer::Output::kSpectrum;
    if (parser.isSet(kEnvelope)) request.output = SectionBatchMeasurer::Output::kEnvelope;
    return true;
}

bool ParseFile(const QCommandLineParser& parser, Request& request, QString* failure) {
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        *failure = files.isEmpty() ? QString("--measure needs the sound file to measure")
                                   : QString("--measure measures one sound file at a time; %1 were named")
                                         .arg(files.size());
        return false;
    }
    request.file = files.first();
    return true;
}

// The section of the file, with the sound on either side of it that the
// filter before the bandwidth's stride reads for its first and last columns,
// as it reads the take around a selection in the window: all that is
// measured, wherever in a file of any length it lies. The file before it is
// decoded and passed over, so that a converted rate gives the very samples a
// whole read gives.
struct HeldPart {
    // The first element is the file's sample number firstHeld, not its sample 0.
    std::vector<int16_t> samples;
    int64_t firstHeld = 0;
    int64_t numRecorded = 0;  // samples of the file read, from its first
};

// Finds the range to hold by widening the rounded section by the filter's reach on both sides. A
// section near the start would reach below sample 0, so the start is clamped there and fewer
// samples are held before it.
std::optional<HeldPart> ReadSection(const Request& request, QString* failure) {
    const int64_t reach = AntiAliasReach(request.bandwidth);
    HeldPart part;
    part.firstHeld = std::max<int64_t>(0, std::llround(request.begin * SoundSection::sSampleRate) - reach);
    const int64_t end = std::llround(request.end * SoundSection::sSampleRate) + reach;
    SoundFileStream stream;
    if (stream.Open(request.file)) {
        stream.Skip(part.firstHeld);
        part.samples.resize(std::size_t(std::max<int64_t>(0, end - part.firstHeld)));
        // The buffer is first sized for the whole range and then cut to the count Fill returns, so
        // a file that ends early leaves no made-up zeros at the end.
        part.samples.resize(std::size_t(stream.Fill(part.samples.data(), int64_t(part.samples.size()))));
        part.numRecorded = stream.GetNumSamples();
    }
    // One check serves a failed opening, a failure part way through reading and a file without
    // samples. It comes after the reading so that a part decoded before an error is not measured
    // as if it were whole.
    if (!stream.GetFailure().isEmpty() || stream.GetNumSamples() == 0) {
        const QString why = stream.GetFailure().isEmpty() ? QString("the file holds no sound") : stream.GetFailure();
        *failure = QString("could not open \"%1\": %2.").arg(request.file, why);
        return std::nullopt;
    }
    return part;
}

// A section past the file's end depends on the file; any other refusal
// (too short, a band with no bin) on the arguments alone.
int RefusalStatus(Refusal refusal) {
    // Lets a script tell a section that does not fit this file from arguments that would be
    // refused for other files too.
    return refusal == Refusal::kPastRecordedEnd ? SectionBatchMeasurer::sFailureStatus
                                                : SectionBatchMeasurer::sUsageStatus;
}

// Does the work for a request already checked and returns the exit status. The local part owns the
// samples the section points to, so it must stay in scope until MeasureSection returns.
int Measure(const Request& request) {
    QString failure;
    const std::optional<HeldPart> part = ReadSection(request, &failure);
    if (!part) return BatchFailure(failure, SectionBatchMeasurer::sFailureStatus);
    SoundSection section = SectionBatchMeasurer::SectionFor(request, part->samples.data(), part->numRecorded);
    // The section's times count from the file's first sample, but the buffer starts later. With
    // firstHeld at 43000, a section beginning at 1 s, sample 44100, starts at index 1100 of the
    // buffer.
    section.firstHeld = part->firstHeld;
    const Refusable<SectionMeasurement> measurement =
        MeasureSection(section, SectionBatchMeasurer::SettingsFor(request));
    if (measurement.IsRefused()) {
        const Refusal refusal = measurement.GetRefusal();
        return BatchFailure(QString("\"%1\": %2").arg(request.file, RefusalText(refusal)), RefusalStatus(refusal));
    }
    const std::string text = SectionBatchMeasurer::OutputText(request, measurement.Get());
    // Standard output is buffered, so a full disk may show only when it is flushed; without that
    // check a cut-off table could still end with status 0.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return BatchFailure("the measurement could not be written to the standard output.",
                            SectionBatchMeasurer::sFailureStatus);
    return 0;
}

}  // namespace

bool SectionBatchMeasurer::IsCall(int argc, char** argv) { return IsBatchCall(argc, argv, kMeasure); }

// Only describes options for the help; ParseRequest builds its own parser and reads the values.
// The defaults and limits in these texts are plain words, to be kept in step with the constants.
void SectionBatchMeasurer::AddOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {kMeasure, "Measures the section from BEGIN to END seconds of the file, with no display, and prints its "
                   "selection table (header and one row), then exits.", "BEGIN END"},
        {kBand, "With --measure or --detect: the section's or the detector's band in Hz (default: the whole band "
                "the window shows). With --export-pages: the band the pages show (default: 0 Hz, or 20 Hz on a "
                "log, mel or ERB scale, to the top of the band).",
         "LOW HIGH"},
        {kAnalysisTransform, "With --measure or --detect: the frequency analyses' transform, 256 to 32768 (default "
                             "4096).", "N"},
        {kSpectrum, "With --measure: print the frequency text instead of the table."},
        {kEnvelope, "With --measure: print the time text instead of the table."},
    });
}

BatchCommand SectionBatchMeasurer::Command() { return {kMeasure, kOptions}; }

// Uses parse, which returns on an error instead of ending the program, so the reason can go back
// in failure.
std::optional<Request> SectionBatchMeasurer::ParseRequest(const QStringList& arguments, QString* failure) {
    QCommandLineParser parser;
    parser.addOptions({{kMeasure, "The section.", "BEGIN END"},
                       {kSpectrum, "The frequency text."},
                       {kEnvelope, "The time text."}});
    AddSectionOptions(parser);
    parser.addPositionalArgument("file", "The sound file measured.");
    // The parser takes one value for each use of an option, so the options that take two numbers
    // are split up before it sees them.
    if (!parser.parse(SplitPairOptions(arguments, {kMeasure, kBand}))) {
        *failure = ParserFailure(parser);
        return std::nullopt;
    }
    Request request;
    // The checks run in this order and stop at the first failure, so a command line with several
    // mistakes reports just one.
    if (!ParseTimes(parser, request, failure) || !ParseSectionOptions(parser, request, failure) ||
        !ParseOutput(parser, request, failure) || !ParseFile(parser, request, failure)) {
        return std::nullopt;
    }
    return request;
}

void SectionBatchMeasurer::AddSectionOptions(QCommandLineParser& parser) {
    parser.addOptions({{kBand, "The band.", "LOW HIGH"},
                       {kAnalysisTransform, "The frequency analyses' transform.", "N"},
                       {kTransform, "The transform size.", "N"},
                       {kOverlap, "The overlap.", "V"},
                       {kBandwidth, "The bandwidth.", "B"}});
}

// The parser must have been through AddSectionOptions, since both steps ask it for those options.
// On false the request may be partly filled.
bool SectionBatchMeasurer::ParseSectionOptions(const QCommandLineParser& parser, Request& request, QString* failure) {
    return ParseBand(parser, request, failure) && ParseSizes(parser, request, failure);
}

// The parsing messages carry no full stop, which is added here; those made in Measure bring their
// own.
int SectionBatchMeasurer::Run(int argc, char** argv) {
    QString failure;
    const std::optional<Request> request = ParseRequest(CommandLineArguments(argc, argv), &failure);
    if (!request) return BatchFailure(failure + ".", sUsageStatus);
    // The held samples grow with the section's length, so a very long section can exhaust the
    // memory. That ends in a message and the failure status instead of a crash.
    try {
        return Measure(*request);
    } catch (const std::bad_alloc&) {
        return BatchFailure(QString("there is not enough memory to read \"%1\".").arg(request->file), sFailureStatus);
    }
}

FrequencyBand SectionBatchMeasurer::DisplayedBand(int transformSize, int bandwidth) {
    // The overlap is given only because a page needs one; just the bins are read here.
    const PageGeometry page = ColumnPage(transformSize, bandwidth, SoundAnalyzer::sDefaultOverlap);
    return {0.0, page.BinFrequency(page.Bins() - 1)};
}

// Pages start a whole number of hops into the take, so the columns of every
// page lie on the one grid through the take's first sample.
AnalysisSettings SectionBatchMeasurer::SettingsFor(const Request& request) {
    AnalysisSettings settings;
    settings.frequency.transformSize = request.analysisTransformSize;
    const PageGeometry page = ColumnPage(request.transformSize, request.bandwidth, request.overlap);
    // The bandwidth serves as the columns' stride, as in ColumnsOfPage, and the last value is the
    // grid's origin.
    settings.columns = {request.transformSize, request.bandwidth, page.Hop(), 0};
    return settings;
}

// Rounds the times to the nearest sample: 0.5 s to 1.25 s becomes 22050 to 55125. The range is not
// clamped to numRecorded, so that a section past the end can be refused rather than shortened. The
// caller keeps the samples alive, and sets firstHeld when they do not start at the take's first
// sample.
SoundSection SectionBatchMeasurer::SectionFor(const Request& request, const int16_t* samples, int64_t numRecorded) {
    SoundSection section;
    section.samples = samples;
    section.numRecorded = numRecorded;
    section.time = {std::llround(request.begin * SoundSection::sSampleRate),
                    std::llround(request.end * SoundSection::sSampleRate)};
    section.band = request.band.value_or(DisplayedBand(request.transformSize, request.bandwidth));
    return section;
}

std::string SectionBatchMeasurer::OutputText(const Request& request, const SectionMeasurement& measurement) {
    // The file's name without its folders labels the two texts.
    const std::string source = QFileInfo(request.file).fileName().toStdString();
    switch (request.output) {
    case Output::kSpectrum:
        return FrequencyText(source, measurement);
    case Output::kEnvelope:
        return TimeText(source, measurement);
    case Output::kSelectionTable:
        break;
    }
    return SelectionTableText(measurement);
}
