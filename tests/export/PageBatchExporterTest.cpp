/*
 * Checks the batch export of spectrogram pages from both sides: the built program is run as a
 * separate process and its PNG files, output and exit status are examined, and the exporter class
 * is driven directly in the test process. In the direct tests a Request is filled, a
 * PageBatchExporter is made from it, and ReadFile must succeed before pages are counted, placed or
 * drawn. The exporter's drawing then serves as the reference for the written files, and the main
 * window's image as the reference for the exporter. All tests share one fixture whose temporary
 * folder holds the sound files, tables and pages.
 */
#include "AppHarness.h"
#include "BoxPlacement.h"
#include "GWorldWrapper.h"
#include "MadeSelections.h"
#include "MainWindow.h"
#include "PageBatchExporter.h"
#include "PageExporter.h"
#include "ProgramRun.h"
#include "Signals.h"
#include "SoundAnalyzer.h"
#include "SelectionBoxes.h"
#include "SoundFiles.h"
#include "TableOverlay.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <sndfile.h>

namespace {

// libsndfile takes the container and the sample encoding as one number, the two parts joined by an
// or.
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// Writes a mono 44.1 kHz file of exactly the given number of samples, but builds at most one
// second of sound in memory. Longer files repeat that second, so a file of a minute costs no more
// memory here than a short one.
bool WriteTake(const QString& path, int64_t samples) {
    const std::vector<int16_t> take = SweepWithNoise(int(std::min<int64_t>(samples, 44100)));
    // The index wraps round: in a file of 5 s, sample 44100 is sample 0 again. Pages whose starts
    // are not whole seconds apart still begin at different points of the sound. With 57600 samples
    // a page, page 1 begins 13500 samples into the repeated second.
    return WriteLongSoundFile(path, {kWav16, 44100, 1}, samples,
                              [&take](int64_t i) { return take[std::size_t(i % int64_t(take.size()))]; });
}

// The program as a user runs it.
ProgramRun RunProgram(const QStringList& arguments) { return RunProgram(TARVOLIN_BINARY_DIR "/TarvolinLive", arguments); }

// Panel p of a framed picture, as the image it was copied from holds it.
QImage PanelOf(const QImage& picture, int p, int width, int panelSize) {
    // A written picture has a frame, so a panel's corner has to come from the exporter's own
    // layout and not from p times the panel size. The conversion matters as well: QImage's
    // equality is false for two images of different formats, even where their pixels agree.
    const Point origin = PageExporter::PanelOrigin(p, panelSize);
    return picture.copy(origin.h, origin.v, width, panelSize).convertToFormat(QImage::Format_RGB32);
}

// GoogleTest builds a new fixture for each test and each parameter row, so a test starts with an
// empty folder and can't see pages left by another.
class BatchExport : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return folder.filePath(name); }
    // Sorting by name gives page order because the numbers are padded with zeros. A folder that
    // was never made gives an empty list, which the tests of bad arguments rely on.
    QStringList PageFiles(const QString& pages) const {
        return QDir(pages).entryList({"*.png"}, QDir::Files, QDir::Name);
    }
    // Deleted with its contents when the fixture is destroyed, so the paths from Path hold only
    // while the test runs.
    QTemporaryDir folder;
};

// Every page's panels are what the spectrogram plotter drew for that page, and
// the pages together hold every whole transform of the file.
TEST_F(BatchExport, WritesNumberedPagesWithNoDisplayAndExitsZero) {
    const QString file = Path("take.wav");
    ASSERT_TRUE(WriteTake(file, 5 * 44100));
    // The size, transform, panel, gain and colour options must stay in step with the request
    // filled in below. Bandwidth and overlap are left out in both places, so both sides use their
    // defaults.
    const ProgramRun run = RunProgram({"--export-pages", Path("pages"), "--size", "300x200", "--transform", "64",
                                "--panel", "64", "--gain-steps", "2", "--colour", file});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "");  // no progress when the output is not a terminal
    EXPECT_EQ(run.err, "");
    PageBatchExporter::Request request;
    request.width = 300, request.height = 200, request.transformSize = 64, request.panelSize = 64;
    request.gainSteps = 2, request.colour = true, request.file = file;
    PageBatchExporter exporter(request);
    QString failure;
    ASSERT_TRUE(exporter.ReadFile(&failure)) << failure.toStdString();
    // 5 s in hops of 64 samples: 3444 transforms, 900 places a page.
    ASSERT_EQ(exporter.GetPageCount(), 4);
    // The list is compared whole, so an extra page fails the test as much as a missing one.
    EXPECT_EQ(PageFiles(Path("pages")), QStringList({"page-0001.png", "page-0002.png", "page-0003.png",
                                                      "page-0004.png"}));
    for (int page = 0; page < 4; ++page) {
        const QImage drawn = ImagePixels(&exporter.DrawPage(page));
        const QImage written(QDir(Path("pages")).filePath(PageFiles(Path("pages"))[page]));
        ASSERT_FALSE(written.isNull());
        // A height of 200 holds three whole panels of 64 rows, which take 192; the last 8 rows
        // hold no panel. Three panels of 300 columns give the 900 places of a page.
        for (int p = 0; p < 3; ++p) {
            // In the exporter's drawing the panels are stacked without gaps, panel p starting at
            // row p * 64, while in the written file they stand inside the frame. So panels are
            // compared one by one and not the two images as wholes.
            EXPECT_EQ(PanelOf(written, p, 300, 64), drawn.copy(0, p * 64, 300, 64)) << "page " << page << " panel " << p;
        }
    }
}

// The program's output goes to a terminal that script(1) makes.
TEST_F(BatchExport, ShowsAProgressBarOnATerminal) {
    const QString file = Path("take.wav");
    ASSERT_TRUE(WriteTake(file, 3 * 44100));
    // The command goes through a shell, hence the quotes round the paths. At 200x128 a page is a
    // single panel of 200 transforms 128 samples apart, 25600 samples, so 3 s of sound fill
    // several pages and the bar has steps to show.
    const QString command = QString("'%1' --export-pages '%2' --size 200x128 '%3'")
                                .arg(TARVOLIN_BINARY_DIR "/TarvolinLive", Path("pages"), file);
    QProcess script;
    script.setProcessEnvironment(WithoutDisplay());
    // With -e, script returns the exit status of the command it ran, which makes the check of the
    // exit code below a check of the program. The options -q and /dev/null keep script's own
    // messages and its recording out of the way.
    script.start("script", {"-qec", command, "/dev/null"});
    script.waitForFinished(120000);
    const QString out = QString::fromLocal8Bit(script.readAllStandardOutput());
    EXPECT_EQ(script.exitCode(), 0);
    EXPECT_TRUE(out.contains("page 1 of")) << out.toStdString();
    // Forty marks between the brackets are the full bar, so this holds only if the progress was
    // drawn to its end.
    EXPECT_TRUE(out.contains(QString("[%1]").arg(QString(40, '#')))) << out.toStdString();
}

// A named table's boxes are on the written pages, where the window's boxes
// would stand, and the pages are the exporter's own drawing with them.
TEST_F(BatchExport, DrawsTheBoxesOfANamedSelectionTable) {
    const QString file = Path("take.wav");
    ASSERT_TRUE(WriteTake(file, 3 * 44100));
    QFile table(Path("take.Table.1.selections.txt"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("Selection\tView\tChannel\tBegin Time (s)\tEnd Time (s)\tLow Freq (Hz)\tHigh Freq (Hz)\tAnnotation\n"
                "1\tSpectrogram 1\t1\t0.5\t1.0\t2000\t6000\tcall\n");
    // Closing flushes the rows to disk; the program reads the table from another process and would
    // not see what is still buffered here.
    table.close();
    const ProgramRun run = RunProgram({"--export-pages", Path("pages"), "--size", "300x200", "--selections",
                                       table.fileName(), file});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QImage written(QDir(Path("pages")).filePath("page-0001.png"));
    ASSERT_FALSE(written.isNull());

    // The geometry is built from the same page size as the command line and the program's
    // defaults: transform and panel 128, bandwidth and overlap 2. If a default changes, these
    // numbers have to follow, or the expected box stands elsewhere.
    const PageGeometry geometry(MakeRect(0, 0, 200, 300), 128, 128, 2, 2);
    // Columns are 128 samples apart, so 0.5 s, sample 22050, falls near column 172, and 1.0 s near
    // column 344. The page has one panel of 300 columns, so the selection runs on past the page
    // and only its first part can be seen here.
    const std::vector<BoxPiece> pieces = BoxPieces(geometry, 0, PlainSelection(0.5, 1.0, 2000.0, 6000.0));
    ASSERT_FALSE(pieces.empty());
    const Rect box = pieces.front().rect;
    const RGBColor c = SelectionBoxes::sColour;
    // The box is placed in rows of the unframed page, so dividing its top by 128 gives the panel
    // and the remainder gives the row within that panel.
    const QImage panel = PanelOf(written, box.top / 128, 300, 128);
    for (int x = box.left; x < box.right; ++x) {
        // The colour has 16 bits a component and the image 8, so the high byte is compared: 0xFFFF
        // becomes 255. Only the top edge is looked at here; the comparison of the whole panel
        // below covers the other edges.
        EXPECT_EQ(panel.pixel(x, box.top % 128), qRgb(c.red >> 8, c.green >> 8, c.blue >> 8)) << x;
    }

    PageBatchExporter::Request request;
    request.width = 300, request.height = 200, request.file = file, request.selections = table.fileName();
    PageBatchExporter exporter(request);
    QString failure;
    // The second read is skipped when the first fails, so the message shown belongs to the step
    // that failed.
    ASSERT_TRUE(exporter.ReadFile(&failure) && exporter.ReadSelections(TableOverlay::Read, &failure))
        << failure.toStdString();
    EXPECT_EQ(PanelOf(written, 0, 300, 128), ImagePixels(&exporter.DrawPage(0)).copy(0, 0, 300, 128));
}

// The settings options as the request holds them, the defaults where none is given.
TEST_F(BatchExport, TheTransformAndOverlapOptionsReachTheRequest) {
    QString failure;
    // The list begins with the program's name, as a command line does. Parsing does not need the
    // sound file to exist: this test writes no take.wav.
    const auto given = PageBatchExporter::ParseRequest(
        {"TarvolinLive", "--export-pages", "pages", "--transform", "16384", "--overlap", "16", "take.wav"}, &failure);
    ASSERT_TRUE(given) << failure.toStdString();
    EXPECT_EQ(given->transformSize, 16384);
    EXPECT_EQ(given->overlap, 16);
    const auto defaults = PageBatchExporter::ParseRequest({"TarvolinLive", "--export-pages", "pages", "take.wav"},
                                                          &failure);
    ASSERT_TRUE(defaults) << failure.toStdString();
    EXPECT_EQ(defaults->transformSize, 128);
    EXPECT_EQ(defaults->overlap, 2);
}

// The commands and the three numbers describe the same settings twice, once as steps from the
// window's defaults and once as values for the request. A row makes sense only if both end at the
// same place.
struct WindowPageCase {
    const char* name;
    std::vector<UInt32> commands;  // given to the window
    int transformSize, overlap, bandwidth;
};

// Takes the folder from BatchExport and the row from GoogleTest's parameter interface;
// TestWithParam can't be used here because it would bring in a second Test base.
class BatchPageOfTheWindow : public BatchExport, public ::testing::WithParamInterface<WindowPageCase> {};

// The pages are the main window's pictures: a page drawn here equals the
// window's image moved to the same start with the same settings.
TEST_P(BatchPageOfTheWindow, EqualsTheWindowsImageAtItsStart) {
    const WindowPageCase& c = GetParam();
    const QString file = Path("take.wav");
    ASSERT_TRUE(WriteTake(file, 30 * 44100));
    AppHarness harness;
    harness.App().OpenSoundFile(file);
    // Colour on and one gain step down are the counterparts of colour = true and gainSteps = -1 in
    // the request below. They are settings other than the defaults, so a page that ignored them
    // would differ.
    harness.Command('colr');
    harness.Command('gan-');
    for (UInt32 command : c.commands) harness.Command(command);
    MainWindow& window = *harness.App().GetMainWindow();
    // The page takes its size from the window's own image, so both have the same number of panels
    // and columns whatever size the window opens at.
    const Rect bounds = window.GetGWorld()->GetDim();
    PageBatchExporter::Request request;
    request.width = bounds.right, request.height = bounds.bottom, request.file = file;
    request.colour = true, request.gainSteps = -1;
    request.transformSize = c.transformSize, request.overlap = c.overlap, request.bandwidth = c.bandwidth;
    PageBatchExporter exporter(request);
    QString failure;
    ASSERT_TRUE(exporter.ReadFile(&failure)) << failure.toStdString();
    // Page 2 is the third page, counted from 0, so there must be more than two. A later page also
    // tests the start position, which page 0 would not.
    ASSERT_GT(exporter.GetPageCount(), 2);
    // The window takes a 32-bit position, and page starts are 64-bit sample positions. The file
    // has 1323000 samples, so the cast loses nothing here.
    window.GetWindowBufferPosition()->SetWindowStartToBufferPos(SInt32(exporter.GetPageStart(2)));
    EXPECT_EQ(ImagePixels(&exporter.DrawPage(2)), ImagePixels(window.GetGWorld()));
}

// Four steps of tra+ double the transform from 128 to 2048, and bdw+ takes the bandwidth from 2 to
// 1. Both rows have transforms 128 samples apart, 128 * 2 / 2 and 2048 * 1 / 16, so the starts of
// their pages agree while the transforms differ.
INSTANTIATE_TEST_SUITE_P(PageBatchExporter, BatchPageOfTheWindow,
                         ::testing::Values(WindowPageCase{"Defaults", {}, 128, 2, 2},
                                           WindowPageCase{"Transform2048Overlap16Bandwidth1",
                                                          {'tra+', 'tra+', 'tra+', 'tra+', 'ov16', 'bdw+'},
                                                          2048, 16, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The view's options reach the request, and a page in that view is the
// window's picture in the same view.
TEST_F(BatchExport, PagesInAViewAreTheWindowsPicturesInThatView) {
    QString failure;
    // The file is named here but written only further down, since parsing comes before any
    // reading.
    const auto request = PageBatchExporter::ParseRequest(
        {"TarvolinLive", "--export-pages", "pages", "--levels", "db", "--db-floor", "-90", "--db-range", "60",
         "--colour-map", "magma", "--frequency-scale", "log", "--band", "100", "8000", Path("take.wav")},
        &failure);
    ASSERT_TRUE(request) << failure.toStdString();
    ViewSettings view;
    view.levels = LevelMapping::Decibels, view.floor = -90.0, view.range = 60.0, view.map = ColourMap::kMagma;
    view.scale = FrequencyScale::Log, view.bandLow = 100.0, view.bandHigh = 8000.0;
    // The whole view is compared at once, so an option that changed another field of the view
    // would be noticed too.
    EXPECT_EQ(request->view, view);
    // A colour map such as magma belongs to the view and leaves the separate colour setting off;
    // four-colour, parsed next, is the name that turns it on.
    EXPECT_FALSE(request->colour);
    const auto four = PageBatchExporter::ParseRequest(
        {"TarvolinLive", "--export-pages", "pages", "--colour-map", "four-colour", "take.wav"}, &failure);
    ASSERT_TRUE(four);
    EXPECT_TRUE(four->colour) << "four colours are the colour setting's";

    ASSERT_TRUE(WriteTake(Path("take.wav"), 20 * 44100));
    AppHarness harness;
    harness.App().OpenSoundFile(Path("take.wav"));
    MainWindow& window = *harness.App().GetMainWindow();
    // The window is given the expected view built by hand, not the parsed one; the check above has
    // shown that they are equal.
    harness.App().GetSoundAnalyzer()->SetView(view);
    const Rect bounds = window.GetGWorld()->GetDim();
    // The parsed request is kept as it is except for its size, which must be the window's for the
    // images to be comparable.
    PageBatchExporter::Request given = *request;
    given.width = bounds.right, given.height = bounds.bottom;
    PageBatchExporter exporter(given);
    ASSERT_TRUE(exporter.ReadFile(&failure)) << failure.toStdString();
    ASSERT_GT(exporter.GetPageCount(), 1);
    window.GetWindowBufferPosition()->SetWindowStartToBufferPos(SInt32(exporter.GetPageStart(1)));
    EXPECT_EQ(ImagePixels(&exporter.DrawPage(1)), ImagePixels(window.GetGWorld()));
}

// Page counts and starts for files of known lengths: every whole transform is
// on a page, one hop after the one before it.
struct PagesCase {
    // The expected last start is (pages - 1) * width * (height / panelSize) * transformSize *
    // bandwidth / overlap, with the division of the height rounded down.
    // SmallWindowShortTransforms has 100 * 2 places 8 samples apart, 1600 samples a page, and 27 *
    // 1600 = 43200. A height of 95 still holds two panels of 32 and gives the same.
    const char* name;
    int64_t samples;
    int width, height, transformSize, bandwidth, panelSize, overlap;
    int64_t pages;
    int64_t lastStart;
};

class BatchPages : public BatchExport, public ::testing::WithParamInterface<PagesCase> {};

TEST_P(BatchPages, CoverTheWholeFile) {
    const PagesCase& c = GetParam();
    const QString file = Path("take.wav");
    ASSERT_TRUE(WriteTake(file, c.samples));
    PageBatchExporter::Request request;
    request.width = c.width, request.height = c.height, request.transformSize = c.transformSize;
    request.bandwidth = c.bandwidth, request.panelSize = c.panelSize, request.overlap = c.overlap;
    request.file = file;
    PageBatchExporter exporter(request);
    QString failure;
    ASSERT_TRUE(exporter.ReadFile(&failure)) << failure.toStdString();
    EXPECT_EQ(exporter.GetPageCount(), c.pages);
    EXPECT_EQ(exporter.GetPageStart(c.pages - 1), c.lastStart);
    // Page 1 is asked for even where the file has a single page, so GetPageStart has to answer for
    // a page past the last one. In those rows the loop compares only page 0 with 0; the spacing is
    // tested by the rows with more pages.
    const int64_t pageRange = exporter.GetPageStart(1);
    for (int64_t page = 0; page < c.pages; ++page) EXPECT_EQ(exporter.GetPageStart(page), page * pageRange);
}

// At the defaults (900x512, transform 128, bandwidth 2, panel 128) a page
// holds 3600 transforms 128 samples apart: 460800 samples. A transform is
// whole once its 256 samples and the 128 that the filter before the stride
// reads past them are there. At overlap 16 a transform of 16384 samples
// starts every 1024, and one of 16 every sample.
INSTANTIATE_TEST_SUITE_P(
    PageBatchExporter, BatchPages,
    ::testing::Values(PagesCase{"ShorterThanOneTransform", 100, 900, 512, 128, 2, 128, 2, 1, 0},
                      PagesCase{"TenSeconds", 441000, 900, 512, 128, 2, 128, 2, 1, 0},
                      PagesCase{"LastTransformEndsThePage", 461056, 900, 512, 128, 2, 128, 2, 1, 0},
                      PagesCase{"OneTransformMore", 461184, 900, 512, 128, 2, 128, 2, 2, 460800},
                      PagesCase{"SmallWindowShortTransforms", 44100, 100, 64, 16, 1, 32, 2, 28, 43200},
                      PagesCase{"RowsBelowTheLastPanelHoldNoPlace", 44100, 100, 95, 16, 1, 32, 2, 28, 43200},
                      PagesCase{"LongTransformsTallestPanels", 2646000, 900, 512, 1024, 4, 512, 2, 2, 1843200},
                      PagesCase{"LongestTransformsOverlap16", 2646000, 300, 128, 16384, 1, 128, 16, 9, 2457600},
                      PagesCase{"LongestTransformsWidestStride", 2646000, 300, 256, 16384, 4, 128, 2, 1, 0},
                      PagesCase{"ShortestTransformsEverySample", 44100, 100, 64, 16, 1, 32, 16, 221, 44000}),
    [](const auto& info) { return std::string(info.param.name); });

// Every bad argument gives one line that names the problem, status 2 (1 for
// a file or folder that fails), and no page.
struct BadCase {
    // The text in says need only occur somewhere in the error line, so a row can pin a whole
    // message or just the name of the option at fault.
    const char* name;
    int status;             // 2 for the arguments alone, 1 for a file or folder that fails
    QStringList arguments;  // FILE and DIR stand for a good sound file and folder
    const char* says;
};

class BatchBadArguments : public BatchExport, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BatchBadArguments, GiveOneClearLineAndANonZeroStatus) {
    ASSERT_TRUE(WriteTake(Path("take.wav"), 44100));
    // An empty file that exists but holds no sound. It also serves as a path that is a file where
    // a folder is wanted.
    QFile plain(Path("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QStringList arguments;
    for (QString argument : GetParam().arguments) {
        argument.replace("FILE", Path("take.wav")).replace("DIR", Path("pages")).replace("PLAIN", Path("plain.txt"));
        arguments << argument.replace("NOWHERE", Path("nowhere.wav"));
    }
    const ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.status, GetParam().status) << run.err.toStdString();
    // Exactly one line break means one line of output: a usage text after the message, or a second
    // message, would fail.
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("TarvolinLive: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(GetParam().says)) << run.err.toStdString();
    // This also holds when the folder was never made, so it asks only that no page was written,
    // not that the folder is absent.
    EXPECT_TRUE(PageFiles(Path("pages")).isEmpty());
}

// Rows that leave an option out depend on its default. A height of 100 fails because the default
// panel has 128 rows, and 300 fails only once the panel is 512. The band from 1000 to 1100 Hz is
// too narrow because a bin at transform 128 and bandwidth 2 is 44100 / 256, about 172 Hz, wide.
// The same bandwidth puts the top of the band at 11025 Hz, so 12000 is refused.
INSTANTIATE_TEST_SUITE_P(
    PageBatchExporter, BatchBadArguments,
    ::testing::Values(
        BadCase{"UnknownOption", 2, {"--export-pages", "DIR", "--frobnicate", "FILE"}, "frobnicate"},
        BadCase{"FolderMissing", 2, {"--export-pages"}, "export-pages"},
        BadCase{"FolderEmpty", 2, {"--export-pages=", "FILE"}, "folder"},
        BadCase{"NoFile", 2, {"--export-pages", "DIR"}, "sound file"},
        BadCase{"TwoFiles", 2, {"--export-pages", "DIR", "FILE", "FILE"}, "one sound file"},
        BadCase{"SizeWithoutHeight", 2, {"--export-pages", "DIR", "--size", "900", "FILE"}, "--size 900"},
        BadCase{"SizeNotANumber", 2, {"--export-pages", "DIR", "--size", "wide", "FILE"}, "--size wide"},
        BadCase{"SizeNoWidth", 2, {"--export-pages", "DIR", "--size", "0x512", "FILE"}, "width"},
        BadCase{"SizeNegative", 2, {"--export-pages", "DIR", "--size", "-900x512", "FILE"}, "--size -900x512"},
        BadCase{"SizeShorterThanAPanel", 2, {"--export-pages", "DIR", "--size", "900x100", "FILE"}, "no whole panel"},
        BadCase{"SizeShorterThanTheChosenPanel", 2,
                {"--export-pages", "DIR", "--panel", "512", "--size", "900x300", "FILE"},
                "no whole panel of 512"},
        BadCase{"SizeTooLargeForAPicture", 2, {"--export-pages", "DIR", "--size", "32767x512", "FILE"}, "32767"},
        BadCase{"SizeMissing", 2, {"--export-pages", "DIR", "FILE", "--size"}, "size"},
        BadCase{"TransformNotAPowerOfTwo", 2, {"--export-pages", "DIR", "--transform", "100", "FILE"},
                "--transform 100"},
        BadCase{"TransformTooShort", 2, {"--export-pages", "DIR", "--transform", "8", "FILE"}, "--transform 8"},
        BadCase{"TransformTooLong", 2, {"--export-pages", "DIR", "--transform", "32768", "FILE"},
                "--transform 32768: the transform size must be a power of two from 16 to 16384"},
        BadCase{"TransformNotAPowerOfTwo2000", 2, {"--export-pages", "DIR", "--transform", "2000", "FILE"},
                "--transform 2000: the transform size must be a power of two from 16 to 16384"},
        BadCase{"OverlapThree", 2, {"--export-pages", "DIR", "--overlap", "3", "FILE"},
                "--overlap 3: the overlap must be 2, 4, 8 or 16"},
        BadCase{"OverlapOne", 2, {"--export-pages", "DIR", "--overlap", "1", "FILE"},
                "--overlap 1: the overlap must be 2, 4, 8 or 16"},
        BadCase{"OverlapThirtyTwo", 2, {"--export-pages", "DIR", "--overlap", "32", "FILE"},
                "--overlap 32: the overlap must be 2, 4, 8 or 16"},
        BadCase{"OverlapNotANumber", 2, {"--export-pages", "DIR", "--overlap", "half", "FILE"},
                "--overlap half: the overlap must be 2, 4, 8 or 16"},
        BadCase{"OverlapMissing", 2, {"--export-pages", "DIR", "FILE", "--overlap"}, "overlap"},
        BadCase{"TransformNotANumber", 2, {"--export-pages", "DIR", "--transform", "big", "FILE"}, "--transform big"},
        BadCase{"BandwidthThree", 2, {"--export-pages", "DIR", "--bandwidth", "3", "FILE"}, "--bandwidth 3"},
        BadCase{"BandwidthZero", 2, {"--export-pages", "DIR", "--bandwidth", "0", "FILE"}, "--bandwidth 0"},
        BadCase{"BandwidthEight", 2, {"--export-pages", "DIR", "--bandwidth", "8", "FILE"}, "--bandwidth 8"},
        BadCase{"PanelSeven", 2, {"--export-pages", "DIR", "--panel", "7", "FILE"}, "--panel 7"},
        BadCase{"PanelTooTall", 2, {"--export-pages", "DIR", "--panel", "1024", "FILE"}, "--panel 1024"},
        BadCase{"PanelNotAPowerOfTwo", 2, {"--export-pages", "DIR", "--panel", "100", "FILE"}, "--panel 100"},
        BadCase{"GainStepsTooMany", 2, {"--export-pages", "DIR", "--gain-steps", "17", "FILE"}, "--gain-steps 17"},
        BadCase{"GainStepsTooFew", 2, {"--export-pages", "DIR", "--gain-steps", "-9", "FILE"}, "--gain-steps -9"},
        BadCase{"GainStepsNotWhole", 2, {"--export-pages", "DIR", "--gain-steps", "1.5", "FILE"}, "--gain-steps 1.5"},
        BadCase{"ColourWithAValue", 2, {"--export-pages", "DIR", "--colour=yes", "FILE"}, "colour"},
        BadCase{"LevelsUnknown", 2, {"--export-pages", "DIR", "--levels", "loud", "FILE"},
                "--levels loud: must be one of gain, db"},
        BadCase{"FloorAboveFullScale", 2, {"--export-pages", "DIR", "--db-floor", "6", "FILE"},
                "--db-floor 6: must be a number of dB from -200 to 0"},
        BadCase{"FloorNotANumber", 2, {"--export-pages", "DIR", "--db-floor", "low", "FILE"}, "--db-floor low"},
        BadCase{"RangeTooNarrow", 2, {"--export-pages", "DIR", "--db-range", "5", "FILE"},
                "--db-range 5: must be a number of dB from 10 to 200"},
        BadCase{"ColourMapUnknown", 2, {"--export-pages", "DIR", "--colour-map", "plasma", "FILE"},
                "--colour-map plasma: must be one of grey, four-colour, grey-inverted, viridis, magma, inferno, cividis"},
        BadCase{"ScaleUnknown", 2, {"--export-pages", "DIR", "--frequency-scale", "bark", "FILE"},
                "--frequency-scale bark: must be one of linear, log, mel, erb"},
        BadCase{"BandOneNumber", 2, {"--export-pages", "DIR", "FILE", "--band", "100"}, "--band needs two numbers"},
        BadCase{"BandNotNumbers", 2, {"--export-pages", "DIR", "--band", "low", "high", "FILE"},
                "--band low high: LOW and HIGH in Hz must be numbers"},
        BadCase{"BandAboveTheTop", 2, {"--export-pages", "DIR", "--band", "100", "12000", "FILE"},
                "--band 100 12000: the band must lie within 0 Hz and the top of the band, 11025 Hz"},
        BadCase{"BandUpsideDown", 2, {"--export-pages", "DIR", "--band", "5000", "1000", "FILE"},
                "--band 5000 1000: the band's highest frequency must lie above its lowest"},
        BadCase{"BandNarrowerThanTwoBins", 2, {"--export-pages", "DIR", "--band", "1000", "1100", "FILE"},
                "--band 1000 1100: the band must span at least two bins"},
        BadCase{"LogBandFromZero", 2,
                {"--export-pages", "DIR", "--frequency-scale", "log", "--band", "0", "5000", "FILE"},
                "--band 0 5000: a logarithmic scale has no place for 0 Hz"},
        BadCase{"SelectionsNamedNothing", 2, {"--export-pages", "DIR", "--selections=", "FILE"},
                "--selections needs the selection table"},
        BadCase{"SelectionsMissing", 1, {"--export-pages", "DIR", "--selections", "NOWHERE", "FILE"},
                "could not read the selection table"},
        BadCase{"SelectionsNotText", 1, {"--export-pages", "DIR", "--selections", "FILE", "FILE"},
                "is not text"},
        BadCase{"FileMissing", 1, {"--export-pages", "DIR", "NOWHERE"}, "nowhere.wav"},
        BadCase{"FileNotSound", 1, {"--export-pages", "DIR", "PLAIN"}, "plain.txt"},
        BadCase{"FolderIsAFile", 1, {"--export-pages", "PLAIN", "FILE"}, "is not a folder"},
        BadCase{"FolderInsideAFile", 1, {"--export-pages", "PLAIN/pages", "FILE"}, "could not be made"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
