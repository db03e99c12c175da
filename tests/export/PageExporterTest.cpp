/*
 * Drives the whole application through its menu commands and checks the PNG it exports. The
 * fixture records a take and goes back to its first window; a test then answers the save dialog in
 * advance, sends the export command and looks at the file, the beeps or the alerts. Panels are
 * compared pixel for pixel with both the off-screen image and the window, while the caption and
 * axes are only tested for ink. The last test needs no window and checks the numbers behind the
 * labels.
 */
#include "AppHarness.h"
#include "GWorldWrapper.h"
#include "MainWindow.h"
#include "PageExporter.h"
#include "RamSoundBuffer.h"
#include "Signals.h"
#include "SoundAnalyzer.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// The fixture feeds these 264600 samples in exactly 300 chunks of 882.
constexpr int kTakeSamples = 6 * 44100;  // longer than one window

// The view a picture is exported from, set up by menu commands.
struct ViewCase {
    const char* name;
    std::vector<UInt32> commands;
    bool movedOnAPage;  // exported from the take's second page
};

// Ink is a pixel that is not opaque white. QRect's right() and bottom() are the last column and
// row inside it, hence the inclusive loops. The area has to lie within the picture, because
// QImage::pixel gives no real colour outside it.
bool HasInk(const QImage& picture, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (picture.pixel(x, y) != qRgb(255, 255, 255)) return true;
        }
    }
    return false;
}

class ExportPicture : public ::testing::Test {
protected:
    void SetUp() override {
        harness.Command('rec+');
        harness.RecordInChunks(SweepWithNoise(kTakeSamples), 882);
        harness.Command('rec-');
        harness.Key('1', controlKey);  // back to the take's first window
    }
    // The answer is scripted before the command because the dialog asks for it while the command
    // runs. A missing or unreadable file comes back as a null image, so callers check isNull
    // before relying on the picture.
    QImage Export() {
        const QString path = folder.filePath("page.png");
        harness.ScriptSaveAnswer(path);
        harness.Command('expp');
        return QImage(path);
    }
    MainWindow& Window() { return *harness.App().GetMainWindow(); }

    // Declared before the harness and so destroyed after it: the folder outlives the application.
    QTemporaryDir folder;
    AppHarness harness;
};

class ExportPictureViews : public ExportPicture, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ExportPictureViews, PanelsInThePictureEqualTheWindowsImageBitForBit) {
    for (UInt32 command : GetParam().commands) harness.Command(command);
    if (GetParam().movedOnAPage) harness.Key('}');
    const QImage picture = Export();
    ASSERT_FALSE(picture.isNull());
    const QImage image = ImagePixels(Window().GetGWorld());
    const QImage window = WindowPixels(Window().GetMainWindow());
    const int panelSize = harness.App().GetSoundAnalyzer()->GetPanelSize();
    // Integer division leaves out a partial panel at the bottom of the image.
    const int panels = image.height() / panelSize;
    ASSERT_GT(panels, 0);
    EXPECT_EQ(picture.width(), PageExporter::PictureWidth(image.width()));
    EXPECT_EQ(picture.height(), PageExporter::PictureHeight(image.height(), panelSize));
    for (int p = 0; p < panels; ++p) {
        const Point origin = PageExporter::PanelOrigin(p, panelSize);
        // A loaded PNG may have another pixel format, and QImage's == fails on differing formats
        // even when the colours agree, so the cut-out is converted first.
        const QImage inPicture =
            picture.copy(origin.h, origin.v, image.width(), panelSize).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(inPicture, image.copy(0, p * panelSize, image.width(), panelSize)) << "panel " << p;
        EXPECT_EQ(inPicture, window.copy(0, p * panelSize, image.width(), panelSize)) << "panel " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(PageExporter, ExportPictureViews,
                         ::testing::Values(ViewCase{"GreyFirstPage", {}, false},
                                           ViewCase{"ColourShortPanelsSecondPage", {'colr', 'pan-', 'gan+'}, true},
                                           ViewCase{"LongTransformsTallPanels", {'tra+', 'tra+', 'pan+'}, false},
                                           ViewCase{"WaveForm", {'swdp'}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame writes in the caption band, beside each panel (the frequency axis)
// and under it (the time axis).
TEST_F(ExportPicture, TheFrameLabelsEveryPanelOutsideIt) {
    const QImage picture = Export();
    ASSERT_FALSE(picture.isNull());
    const int panelSize = harness.App().GetSoundAnalyzer()->GetPanelSize();
    const int width = Window().GetGWorld()->GetDim().right;
    EXPECT_TRUE(HasInk(picture, QRect(0, 0, picture.width(), PageExporter::sCaptionHeight)));
    for (int p = 0; p < Window().GetNumberOfPanels(); ++p) {
        const Point origin = PageExporter::PanelOrigin(p, panelSize);
        EXPECT_TRUE(HasInk(picture, QRect(0, origin.v, PageExporter::sLeftMargin, panelSize))) << "panel " << p;
        const QRect timeAxis(origin.h, origin.v + panelSize, width, PageExporter::sTimeAxisHeight);
        // The two halves are checked apart, so a label at one end cannot hide a missing one at the
        // other. For a width of 400 they cover columns 0 to 199 and 200 to 399 of the panel.
        EXPECT_TRUE(HasInk(picture, timeAxis.adjusted(0, 0, -width / 2, 0))) << "start of panel " << p;
        EXPECT_TRUE(HasInk(picture, timeAxis.adjusted(width / 2, 0, 0, 0))) << "end of panel " << p;
    }
}

TEST_F(ExportPicture, AWindowWithoutAWholePanelHasNoPictureAndBeeps) {
    WindowRef window = Window().GetMainWindow();
    GetWindowContentWidget(window)->setMinimumSize(0, 0);
    // One pixel short of a single panel, the greatest height that still holds none.
    SizeWindow(window, 400, SInt16(harness.App().GetSoundAnalyzer()->GetPanelSize() - 1), true);
    ASSERT_EQ(Window().GetNumberOfPanels(), 0);
    const QString path = folder.filePath("page.png");
    harness.ScriptSaveAnswer(path);
    harness.Command('expp');
    EXPECT_EQ(harness.Beeps(), 1);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ExportPicture, ACancelledDialogWritesNothing) {
    harness.ScriptSaveAnswer(std::nullopt);
    harness.Command('expp');
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(harness.Beeps(), 0);
    EXPECT_TRUE(harness.Alerts().empty());
}

// The picture is written beside the target and renamed over it, so a failed
// write leaves nothing behind and is told in a message box.
TEST_F(ExportPicture, AFailedWriteIsToldAndLeavesNoFile) {
    // The folder "missing" is never created, so no file can be opened in it.
    const QString path = folder.filePath("missing/page.png");
    harness.ScriptSaveAnswer(path);
    harness.Command('expp');
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(harness.Beeps(), 1);
    ASSERT_EQ(harness.Alerts().size(), 1u);
    EXPECT_EQ(harness.Alerts().front().type, kAlertStopAlert);
    EXPECT_TRUE(harness.Alerts().front().error.contains(path));
}

TEST_F(ExportPicture, ReplacesAnOlderFileWhole) {
    const QString path = folder.filePath("page.png");
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write(QByteArray(10 * 1000 * 1000, 'x'));  // longer than the picture
    older.close();
    const QImage picture = Export();
    EXPECT_FALSE(picture.isNull());
    // Overwriting the old bytes without cutting off the rest would leave at least 10000000 of
    // them.
    EXPECT_LT(QFile(path).size(), 10 * 1000 * 1000);
}

TEST(PageExporterLabels, APanelSpansTheSamplesOfItsPlaces) {
    SoundAnalyzer analyzer;
    analyzer.SetSettings(256, 8, 4, 64, SoundAnalyzer::sDefaultGain, true);
    const PageExporter::Labels labels = PageExporter::LabelsFor(analyzer, "a.wav", 4410, 900, false);
    // Each place advances 256 * 4 / 8 = 128 samples, so a panel of 900 places spans 115200.
    EXPECT_EQ(labels.panelRange, 900 * 256 * 4 / 8);
    EXPECT_EQ(labels.overlap, 8);
    EXPECT_EQ(labels.startSample, 4410);
    EXPECT_EQ(labels.panelSize, 64);
    EXPECT_TRUE(labels.colour);
}

}  // namespace
