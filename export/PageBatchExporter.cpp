/*
 * Exports a sound file's pages as numbered PNG pictures from the command line. Run parses the
 * arguments into a Request, and an exporter built from it checks the folder, reads the sound and
 * the optional selection table, and only then draws. The buffer, analyzer, plotter and image are
 * shared by all pages: each page is drawn into the same image, framed and written before the next
 * one starts. Steps that can fail return false and leave the reason in failure, which Run prints
 * before it returns a status.
 */
#include "PageBatchExporter.h"

#include "GWorldWrapper.h"
#include "PageExporter.h"
#include "PageOverlay.h"
#include "PairOptions.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "SoundFileReader.h"
#include "SpectrumPlotter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <unistd.h>

namespace {

const char* const kExportPages = "export-pages";
const char* const kSize = "size";
const char* const kTransform = "transform";
const char* const kOverlap = "overlap";
const char* const kBandwidth = "bandwidth";
const char* const kPanel = "panel";
const char* const kGainSteps = "gain-steps";
const char* const kColour = "colour";
const char* const kLevels = "levels";
const char* const kFloor = "db-floor";
const char* const kRange = "db-range";
const char* const kColourMap = "colour-map";
const char* const kScale = "frequency-scale";
const char* const kBand = "band";  // registered with --measure's options, which give it its help text
const char* const kSelections = "selections";
const char* const kSettingOptions[] = {kSize,   kTransform, kOverlap,   kBandwidth, kPanel, kGainSteps, kColour,
                                       kLevels, kFloor,     kRange,     kColourMap, kScale, kBand,      kSelections};

constexpr double kLowestRange = 10.0;  // dB; a narrower window shows little but its two ends
constexpr double kHighestRange = 200.0;

// Each step is a factor of 4 in the constructor, so -8 is 1/65536 of the default gain and 2 is 16
// times it.
constexpr int kMinGainSteps = -8;   // the gain's limits, counted in steps from its start
constexpr int kMaxGainSteps = 16;
constexpr int kProgressBarWidth = 40;

// Clearing the lowest set bit leaves zero only for a power of two: 128 & 127 is 0, while 96 & 95
// is 64. Zero would pass that test too, so low must be at least 1.
bool IsPowerOfTwoWithin(int value, int low, int high) {
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

// toInt gives 0 for text that is no number, so ok is what tells a failed reading from a real 0.
std::optional<int> ToInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The three texts go in by one arg call, so a percent sign followed by a digit in the user's value
// is not taken for a place to fill.
QString Usage(const char* option, const QString& value, const QString& rule) {
    return QString("--%1 %2: %3").arg(option, value, rule);
}

// Five digits at most keep both numbers well inside an int. A height of 0 passes here and is
// refused by CheckArea, because it holds no whole panel.
bool ParseSize(const QString& text, PageBatchExporter::Request& request, QString* failure) {
    const QRegularExpressionMatch match = QRegularExpression("^(\\d{1,5})x(\\d{1,5})$").match(text);
    if (!match.hasMatch()) {
        *failure = Usage(kSize, text, "the size must be written WIDTHxHEIGHT in pixels, as 900x512");
        return false;
    }
    request.width = match.captured(1).toInt();
    request.height = match.captured(2).toInt();
    if (request.width < 1) {
        *failure = Usage(kSize, text, "the width must be at least 1 pixel");
        return false;
    }
    return true;
}

bool ValidTransformSize(int value) {
    return IsPowerOfTwoWithin(value, SoundAnalyzer::sMinNumSamplesPerPlot, SoundAnalyzer::sMaxNumSamplesPerPlot);
}
bool ValidOverlap(int value) { return SoundAnalyzer::IsOverlap(value); }
bool ValidBandwidth(int value) { return IsPowerOfTwoWithin(value, 1, 4); }
bool ValidPanelSize(int value) {
    return IsPowerOfTwoWithin(value, SoundAnalyzer::sMinPanelSize, SoundAnalyzer::sMaxPanelSize);
}
bool ValidGainSteps(int value) { return value >= kMinGainSteps && value <= kMaxGainSteps; }

// The settings given as one whole number each, with what makes them good.
struct NumberOption {
    const char* name;
    int PageBatchExporter::Request::*setting;
    bool (*valid)(int value);
    const char* rule;
};

const NumberOption kNumberOptions[] = {
    {kTransform, &PageBatchExporter::Request::transformSize, ValidTransformSize,
     "the transform size must be a power of two from 16 to 16384"},
    {kOverlap, &PageBatchExporter::Request::overlap, ValidOverlap, "the overlap must be 2, 4, 8 or 16"},
    {kBandwidth, &PageBatchExporter::Request::bandwidth, ValidBandwidth, "the bandwidth must be 1, 2 or 4"},
    {kPanel, &PageBatchExporter::Request::panelSize, ValidPanelSize,
     "the panel size must be 32, 64, 128, 256 or 512"},
    {kGainSteps, &PageBatchExporter::Request::gainSteps, ValidGainSteps,
     "the gain steps must be a whole number from -8 to 16"},
};

// Options not given leave the Request's defaults untouched. A refusal may leave the request partly
// filled, which does no harm as ParseRequest then returns nothing.
bool ParseSettings(const QCommandLineParser& parser, PageBatchExporter::Request& request, QString* failure) {
    if (parser.isSet(kSize) && !ParseSize(parser.value(kSize), request, failure)) return false;
    for (const NumberOption& option : kNumberOptions) {
        if (!parser.isSet(option.name)) continue;
        const QString text = parser.value(option.name);
        const std::optional<int> value = ToInt(text);
        if (!value || !option.valid(*value)) {
            *failure = Usage(option.name, text, option.rule);
            return false;
        }
        // The table entry names the member to set, so a new whole-number setting needs only an
        // entry in kNumberOptions, besides its option and its Request member.
        request.*option.setting = *value;
    }
    request.colour = parser.isSet(kColour);
    return true;
}

// A name from a list, or the reason naming the allowed ones.
template <typename Value>
bool ParseName(const QCommandLineParser& parser, const char* option, std::optional<Value> (*named)(std::string_view),
               const char* allowed, Value& out, QString* failure) {
    // An absent option counts as success and leaves out as it was, so whatever the caller put
    // there beforehand is the default.
    if (!parser.isSet(option)) return true;
    const QString text = parser.value(option);
    const std::optional<Value> value = named(text.toStdString());
    if (!value) {
        *failure = Usage(option, text, QString("must be one of %1").arg(allowed));
        return false;
    }
    out = *value;
    return true;
}

bool ParseDecibels(const QCommandLineParser& parser, const char* option, double low, double high, double& out,
                   QString* failure) {
    if (!parser.isSet(option)) return true;
    const QString text = parser.value(option);
    const std::optional<double> value = FiniteNumber(text);
    if (!value || *value < low || *value > high) {
        *failure = Usage(option, text, QString("must be a number of dB from %1 to %2").arg(low).arg(high));
        return false;
    }
    out = *value;
    return true;
}

// The view: levels, colour map, scale and band. --colour-map overrides
// --colour, which stays the four colours; the band is checked against the
// scale and the bandwidth's top.
bool ParseView(const QCommandLineParser& parser, PageBatchExporter::Request& request, QString* failure) {
    ViewSettings& view = request.view;
    // Must come before the ParseName call for the colour map, which overwrites this choice only
    // when --colour-map is given.
    view.map = request.colour ? ColourMap::kFourColour : ColourMap::kGrey;
    // The chain stops at the first refusal, so failure names the earliest bad option and no later
    // one replaces it.
    if (!ParseName(parser, kLevels, LevelMappingNamed, "gain, db", view.levels, failure) ||
        !ParseDecibels(parser, kFloor, ViewSettings::sLowestFloor, ViewSettings::sHighestFloor, view.floor, failure) ||
        !ParseDecibels(parser, kRange, kLowestRange, kHighestRange, view.range, failure) ||
        !ParseName(parser, kColourMap, ColourMapNamed,
                   "grey, four-colour, grey-inverted, viridis, magma, inferno, cividis", view.map, failure) ||
        !ParseName(parser, kScale, ScaleNamed, "linear, log, mel, erb", view.scale, failure)) {
        return false;
    }
    // Brings the older colour flag into line with the chosen map. Four-colour sets it even without
    // --colour; --colour with viridis keeps it; --colour with the grey map clears it; viridis
    // alone leaves it false.
    request.colour = view.map == ColourMap::kFourColour || (request.colour && view.map != ColourMap::kGrey);
    if (!parser.isSet(kBand)) return true;
    const auto band = NumberPair(parser, kBand, "LOW and HIGH in Hz", failure);
    if (!band) return false;
    // Half of 44100 Hz divided by the bandwidth: 11025 Hz at 2 and 5512.5 Hz at 4. The bandwidth
    // must already be checked, which is why ParseSettings runs before ParseView.
    const double top = 22050.0 / request.bandwidth;
    if (const auto refusal = BandRefusal(view.scale, band->first, band->second, top, request.transformSize / 2)) {
        // The refusal is a whole sentence, but here it follows a colon and Fail adds the full
        // stop, so its own stop goes and its first letter becomes small.
        QString rule = QString::fromStdString(*refusal).chopped(1);  // a sentence, without its full stop
        rule[0] = rule[0].toLower();
        *failure = Usage(kBand, parser.values(kBand).join(' '), rule);
        return false;
    }
    view.bandLow = band->first;
    view.bandHigh = band->second;
    return true;
}

// Checked once every setting is known: the panel size decides how tall the
// window area must be, and the frame how large the picture grows.
bool CheckArea(const PageBatchExporter::Request& request, QString* failure) {
    const QString size = QString("%1x%2").arg(request.width).arg(request.height);
    // With the default panel of 128 pixels a height of 512 holds four panels, while 100 holds none
    // and is refused.
    if (request.height < request.panelSize) {
        *failure = Usage(kSize, size, QString("the height holds no whole panel of %1 pixels").arg(request.panelSize));
        return false;
    }
    // The limit applies to the picture with its frame, so a window area a little under 32767
    // pixels can still be refused.
    if (PageExporter::PictureWidth(request.width) > PageExporter::sMaxPictureSide ||
        PageExporter::PictureHeight(request.height, request.panelSize) > PageExporter::sMaxPictureSide) {
        *failure = Usage(kSize, size, "the framed picture would be larger than 32767 pixels each way");
        return false;
    }
    return true;
}

bool ParseFile(const QCommandLineParser& parser, PageBatchExporter::Request& request, QString* failure) {
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        *failure = files.isEmpty() ? QString("--export-pages needs the sound file to export")
                                   : QString("--export-pages exports one sound file at a time; %1 were named")
                                         .arg(files.size());
        return false;
    }
    request.file = files.first();
    request.folder = parser.value(kExportPages);
    request.selections = parser.value(kSelections);
    // value() is empty both for an absent option and for one given an empty text. Without isSet
    // the second case would pass, and ReadSelections would export the pages without boxes and
    // without a word.
    if (parser.isSet(kSelections) && request.selections.isEmpty()) {
        *failure = "--selections needs the selection table whose boxes are drawn";
        return false;
    }
    if (request.folder.isEmpty()) {
        *failure = "--export-pages needs the folder to write the pages in";
        return false;
    }
    return true;
}

// Adds the full stop, so failure texts are written without one. The status is handed back so that
// a caller can report and return in one statement.
int Fail(const QString& failure, int status) {
    std::fprintf(stderr, "TarvolinLive: %s.\n", qPrintable(failure));
    return status;
}

// Rewrites one terminal line per page, so the bar grows in place.
void ShowProgressBar(int64_t written, int64_t pages) {
    // Page 3 of 8 fills 3 * 40 / 8 = 15 places. GetPageCount gives at least 1, so the division
    // holds, and written must not exceed pages or the count of blanks would wrap round.
    const auto filled = std::size_t(written * kProgressBarWidth / pages);
    const std::string bar = std::string(filled, '#') + std::string(kProgressBarWidth - filled, ' ');
    std::printf("\r[%s] page %lld of %lld%s", bar.c_str(), static_cast<long long>(written),
                static_cast<long long>(pages), written == pages ? "\n" : "");
    // No newline is printed before the last page, so without the flush a buffered stdout would
    // hold the bar back.
    std::fflush(stdout);
}

}  // namespace

bool PageBatchExporter::IsCall(int argc, char** argv) { return IsBatchCall(argc, argv, kExportPages); }

// The band option is not among these: a parser that uses them must register it separately, as
// ParseRequest does, before ParseView asks for it.
void PageBatchExporter::AddOptions(QCommandLineParser& parser) {
    parser.addOptions({
        {kExportPages, "Writes every page of the file as DIR/page-0001.png, page-0002.png, ... with no display, "
                       "then exits.", "DIR"},
        {kSize, "With --export-pages: the main window area of a page in pixels (default 900x512).", "WxH"},
        {kTransform, "With --export-pages, --measure or --detect: the transform size, 16 to 16384 (default 128).",
         "N"},
        {kOverlap, "With --export-pages, --measure or --detect: the overlap, 2, 4, 8 or 16; transforms start 1/V "
                   "of a transform apart (default 2).", "V"},
        {kBandwidth, "With --export-pages, --measure or --detect: the bandwidth, 1, 2 or 4 (default 2).", "B"},
        {kPanel, "With --export-pages: the panel size, 32 to 512 (default 128).", "P"},
        {kGainSteps, "With --export-pages: steps of the gain from its start, -8 to 16 (default 0).", "K"},
        {kColour, "With --export-pages: colour instead of grey (the four colours)."},
        {kLevels, "With --export-pages: levels by the gain or in decibels, gain or db (default gain).", "L"},
        {kFloor, "With --export-pages and --levels db: the lowest level shown, -200 to 0 dBFS (default -100).", "DB"},
        {kRange, "With --export-pages and --levels db: the levels shown above the floor, 10 to 200 dB (default 80).",
         "DB"},
        {kColourMap, "With --export-pages: grey, four-colour, grey-inverted, viridis, magma, inferno or cividis "
                     "(default grey).", "NAME"},
        {kScale, "With --export-pages: the frequency scale, linear, log, mel or erb (default linear).", "S"},
        {kSelections, "With --export-pages: draws the boxes of the selection table TABLE (a selection table or "
                      "a label text) over the pages.", "TABLE"},
    });
}

BatchCommand PageBatchExporter::Command() { return {kExportPages, kSettingOptions}; }

std::optional<PageBatchExporter::Request> PageBatchExporter::ParseRequest(const QStringList& arguments,
                                                                          QString* failure) {
    QCommandLineParser parser;
    AddOptions(parser);
    parser.addPositionalArgument("file", "The sound file whose pages are exported.");
    Request request;
    parser.addOption({kBand, "The band the pages show.", "LOW HIGH"});
    // parse() reports errors through its result instead of printing and ending the process, so Run
    // decides the message and the status. The pair is split first because the parser takes one
    // value for each occurrence of an option.
    if (!parser.parse(SplitPairOptions(arguments, {kBand}))) {
        *failure = ParserFailure(parser);
        return std::nullopt;
    }
    // The order matters: ParseView checks the band against the bandwidth and transform size that
    // ParseSettings stores, and CheckArea needs the final panel size.
    if (!ParseFile(parser, request, failure) || !ParseSettings(parser, request, failure) ||
        !ParseView(parser, request, failure) || !CheckArea(request, failure)) {
        return std::nullopt;
    }
    return request;
}

// Cheap checks come first: arguments, then the folder, then the sound and the table. A mistake in
// the arguments returns sUsageStatus, and a failure in the work itself sFailureStatus.
int PageBatchExporter::Run(int argc, char** argv, const TableReader& readTable) {
    QString failure;
    const std::optional<Request> request = ParseRequest(CommandLineArguments(argc, argv), &failure);
    if (!request) return Fail(failure, sUsageStatus);
    try {
        // Built inside the try because the constructor already allocates the picture, whose size
        // the user chose. The request lives outside so that the message for lack of memory can
        // still name that size.
        PageBatchExporter exporter(*request);
        if (!exporter.PrepareFolder(&failure) || !exporter.ReadFile(&failure) ||
            !exporter.ReadSelections(readTable, &failure)) {
            return Fail(failure, sFailureStatus);
        }
        // The frame's text needs the fonts: this platform gives them without
        // a display, and never opens a window.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication application(argc, argv);
        // When stdout is not a terminal the function is left empty and WritePages skips it, so
        // redirected output gets no carriage returns.
        const Progress progress = isatty(STDOUT_FILENO) ? Progress(ShowProgressBar) : Progress();
        if (!exporter.WritePages(progress, &failure)) return Fail(failure, sFailureStatus);
    } catch (const std::bad_alloc&) {
        return Fail(QString("there is not enough memory for pages of %1x%2").arg(request->width).arg(request->height),
                    sFailureStatus);
    }
    return 0;
}

// The image is sized from the member request, not from the parameter, so request must be declared
// before image in the class: members are built in the order of their declaration.
PageBatchExporter::PageBatchExporter(const Request& theRequest)
    : request(theRequest),
      buffer(std::make_unique<RamSoundBuffer>()),
      analyzer(std::make_unique<SoundAnalyzer>()),
      plotter(std::make_unique<SpectrumPlotter>()),
      image(std::make_unique<GWorldWrapper>(32, MakeRect(0, 0, request.height, request.width), -1)) {
    // The analyzer and the plotter are given plain pointers to objects the exporter owns, so these
    // must not be replaced while pages are still to be drawn.
    analyzer->SetRamSoundBuffer(buffer.get());
    analyzer->SetSettings(request.transformSize, request.overlap, request.bandwidth, request.panelSize,
                          SoundAnalyzer::sDefaultGain * std::pow(4.0, request.gainSteps), request.colour);
    analyzer->SetView(request.view);
    plotter->SetSoundAnalyzer(analyzer.get());
    plotter->SetRamSoundBuffer(buffer.get());
}

// Defined here, where the headers of the owned classes are included, because unique_ptr needs a
// complete type to delete its object.
PageBatchExporter::~PageBatchExporter() = default;

// A probe file shows a folder that cannot be written before the file is read.
bool PageBatchExporter::PrepareFolder(QString* failure) {
    const QFileInfo info(request.folder);
    if (info.exists() && !info.isDir()) {
        *failure = QString("\"%1\" is not a folder").arg(request.folder);
        return false;
    }
    // mkpath makes missing parent folders as well and succeeds when the folder is already there,
    // so exporting again into the same folder works.
    if (!QDir().mkpath(request.folder)) {
        *failure = QString("the folder \"%1\" could not be made").arg(request.folder);
        return false;
    }
    // The X's are replaced to give a name not yet in use, so no existing file is touched, and the
    // probe is removed when it goes out of scope.
    QTemporaryFile probe(QDir(request.folder).filePath(".page-XXXXXX"));
    if (!probe.open()) {
        *failure = QString("cannot write in the folder \"%1\": %2").arg(request.folder, probe.errorString());
        return false;
    }
    return true;
}

bool PageBatchExporter::ReadFile(QString* failure) {
    char* block = RamSoundBuffer::NewBlock();
    // Past this check both ways out hand block to FreeBlock; a return added in between must do the
    // same or the block leaks.
    if (!block) {
        *failure = QString("there is not enough memory to read \"%1\"").arg(request.file);
        return false;
    }
    SoundFileReader reader;
    if (reader.Read(request.file, reinterpret_cast<int16_t*>(block), buffer->GetBufferSizeShorts(), {}) !=
        SoundFileReader::kRead) {
        RamSoundBuffer::FreeBlock(block);
        *failure = QString("could not open \"%1\": %2").arg(request.file, reader.GetFailure());
        return false;
    }
    // The length is given in bytes, two for each 16-bit sample: 1000 samples make 2000.
    buffer->ReplaceTake(block, int(reader.GetNumSamples() * 2));
    RamSoundBuffer::FreeBlock(block);
    // A file too long for the buffer is only a warning: the part that fits is exported and the
    // call still succeeds.
    if (reader.GetCutShort()) {
        std::fprintf(stderr, "TarvolinLive: only the first %d minutes of \"%s\" fit in the buffer and are exported.\n",
                     RamSoundBuffer::sBufferNumMinutes, qPrintable(request.file));
    }
    return true;
}

bool PageBatchExporter::ReadSelections(const TableReader& readTable, QString* failure) {
    // Without a table boxes stays empty, which DrawPage takes to mean that nothing is drawn over
    // the page.
    if (request.selections.isEmpty()) return true;
    // The reader is given the length of the sound in seconds, so ReadFile must have filled the
    // buffer before this runs.
    const double seconds = double(buffer->GetBufferNumRecordedShorts()) / RamSoundBuffer::sSampleRate;
    QString why;
    boxes = readTable(request.selections, seconds, &why);
    if (!boxes) *failure = QString("could not read the selection table \"%1\": %2").arg(request.selections, why);
    return bool(boxes);
}

PageGeometry PageBatchExporter::GetPageGeometry() const {
    return {MakeRect(0, 0, request.height, request.width), request.panelSize, request.transformSize,
            request.bandwidth, request.overlap};
}

// The transforms of the take start one hop apart; the samples after the last
// whole one are drawn by none, in the window as here.
int64_t PageBatchExporter::GetPageCount() const {
    const PageGeometry geometry = GetPageGeometry();
    const int64_t recorded = buffer->GetBufferNumRecordedShorts();
    const int64_t reach = geometry.Reach();
    // With 1000 samples, a reach of 256 and a hop of 64 this is 744 / 64 + 1 = 12 transforms. A
    // shorter take needs its own case: 200 - 256 divided by 64 truncates to 0, and the + 1 would
    // count a transform that does not fit.
    const int64_t transforms = recorded >= reach ? (recorded - reach) / geometry.Hop() + 1 : 0;
    const int64_t places = geometry.Places();
    // Rounds up, so a partly filled last page counts: 12 transforms at 5 places a page make 16 / 5
    // = 3 pages. A take too short for any transform still gives one page.
    return std::max<int64_t>(1, (transforms + places - 1) / places);
}

int64_t PageBatchExporter::GetPageStart(int64_t page) const { return page * GetPageGeometry().PageSamples(); }

// The reference is to the one shared image, so the next call draws over it; a caller must finish
// with a page before asking for another. The boxes are drawn after the spectrogram, which would
// otherwise cover them.
GWorldWrapper& PageBatchExporter::DrawPage(int64_t page) {
    image->StartUsingGWorld();
    plotter->RedrawWholeImage(image->GetDim(), long(GetPageStart(page)));
    if (boxes) {
        const PageGeometry geometry = GetPageGeometry();
        boxes->DrawOverPage(geometry, GetPageStart(page),
                            geometry.WholePlaces(GetPageStart(page), buffer->GetBufferNumRecordedShorts()));
    }
    image->FinishUsingGWorld();
    return *image;
}

QString PageBatchExporter::PagePath(int64_t page) const {
    // Pages count from 0 inside and from 1 in the names, so page 0 is page-0001.png. Four digits
    // are a minimum: page 9999 becomes page-10000.png.
    return QDir(request.folder).filePath(QString("page-%1.png").arg(page + 1, 4, 10, QChar('0')));
}

// Stops at the first page that cannot be written; the pages before it stay in the folder. Progress
// is told only after a page is written, so the bar reaches its end only when all of them are.
bool PageBatchExporter::WritePages(const Progress& progress, QString* failure) {
    const QString name = QFileInfo(request.file).fileName();
    const int64_t pages = GetPageCount();
    for (int64_t page = 0; page < pages; ++page) {
        const PageExporter::Labels labels =
            PageExporter::LabelsFor(*analyzer, name, GetPageStart(page), request.width, false);
        const QString why = PageExporter::WritePicture(PageExporter::FramePicture(DrawPage(page), labels),
                                                       PagePath(page));
        if (!why.isEmpty()) {
            *failure = QString("could not write \"%1\": %2").arg(PagePath(page), why);
            return false;
        }
        if (progress) progress(page + 1, pages);
    }
    return true;
}
