// The selection table as a person uses it: a take recorded through the sound
// input, selections dragged in the main window and added with Return, the
// table's window driven through its real view (edit, sort, Delete, double
// click), Undo and Redo, files saved, opened and offered, and the table of a
// cut-off take brought back by the take's recovery.
#include "AppHarness.h"
#include "BoxPlacement.h"
#include "FileBackedMemory.h"
#include "MadeSelections.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "NumberText.h"
#include "PageExporter.h"
#include "RamSoundBuffer.h"
#include "SelectionColumns.h"
#include "SelectionsMenu.h"
#include "SoundFiles.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"
#include "analysis/AnalysisSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <sndfile.h>

namespace menutest {

using namespace testsound;

// Panel 0 of the 900 x 512 main window, places 100 to 600 and rows 10 to 119
// of 128: samples 12800 to 76800 at the default hop of 128.
const Point kFrom{10, 100}, kTo{120, 600};
constexpr int64_t kBegin = 12800, kEnd = 76800;
constexpr int64_t kPanelSamples = 900 * 128;

std::vector<double> Calls(double seconds) {
    std::vector<double> x = Zeros(seconds);
    AddHarmonicSeries(x, 400.0, 8000.0, 6000.0, 3);
    AddWhiteNoise(x, 300.0, 5);
    return x;
}

Selection At(double begin, double end, double low, double high, const QString& annotation = {}) {
    return PlainSelection(begin, end, low, high, annotation);
}

class SelectionsMenuTest : public ::testing::Test {
protected:
    // A take file left by an earlier test would be offered for recovery.
    void SetUp() override {
        QDir(UserStateFolder() + "/TarvolinLive").removeRecursively();
        harness = std::make_unique<AppHarness>();
    }

    SelectionsMenu& Menu() { return *harness->App().GetCapabilities()->GetSelectionsMenu(); }
    SelectionModel& Model() { return Menu().GetModel(); }
    QTableView& View() { return Menu().GetWindow().View(); }
    MainWindow& Main() { return *harness->App().GetMainWindow(); }
    void Record(double seconds) {
        harness->Command('rec+');
        harness->RecordInChunks(Recorded(Calls(seconds)), kChunkSamples);
        harness->Command('rec-');
        harness->Key('1', controlKey);  // back to the take's first page
    }
    void SelectAndReturn(Point from, Point to) {
        harness->Drag(Main().GetMainWindow(), from, {to});
        harness->Key('\r', 0, kEventRawKeyDown, Main().GetMainWindow());
    }
    QModelIndex Cell(int shownRow, const QString& column) {
        return Menu().GetWindow().Proxy().index(shownRow, int(Model().ShownColumns().indexOf(column)));
    }
    QString Text(int shownRow, const QString& column) { return Cell(shownRow, column).data().toString(); }

    QTemporaryDir folder;
    std::unique_ptr<AppHarness> harness;
};

TEST_F(SelectionsMenuTest, TheWindowAddsEditsSortsDeletesAndUndoes) {
    Record(4.0);
    SelectAndReturn(kFrom, kTo);
    SelectAndReturn({140, 50}, {250, 300});  // panel 1
    ASSERT_EQ(Model().rowCount(), 2);
    EXPECT_TRUE(Menu().GetWindow().isVisible());
    EXPECT_EQ(Text(0, columns::kBegin), QString::fromStdString(SecondsText(kBegin / kRate)));
    EXPECT_EQ(Text(0, columns::kEnd), QString::fromStdString(SecondsText(kEnd / kRate)));
    EXPECT_GT(Text(0, "Peak Freq (Hz)").toDouble(), 0.0);
    EXPECT_NEAR(Text(1, columns::kBegin).toDouble(), (kPanelSamples + 50 * 128) / kRate, 1e-6);

    // The annotation is typed into its cell's editor and taken with Return.
    View().setFocus();
    View().edit(Cell(0, columns::kAnnotation));
    auto* editor = View().findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "tawny owl");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view takes the editor's text after the key
    EXPECT_EQ(Model().At(0).annotation, "tawny owl");

    View().sortByColumn(int(Model().ShownColumns().indexOf(columns::kBegin)), Qt::DescendingOrder);
    EXPECT_EQ(Text(0, columns::kSelection), "2");

    // Delete acts in the table's window, which is in front now.
    harness->Command('stbl');
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Menu().GetWindow()));
    View().setFocus();
    View().selectRow(0);
    QTest::keyClick(&View(), Qt::Key_Delete);
    ASSERT_EQ(Model().rowCount(), 1);
    EXPECT_EQ(Model().At(0).number, 1);

    // The menu's key equivalents reach the table from its own window.
    QTest::keyClick(&View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Model().rowCount(), 2);
    harness->Command('undo');
    EXPECT_EQ(Model().At(0).annotation, "");
    harness->Command('redo');
    EXPECT_EQ(Model().At(0).annotation, "tawny owl");
    harness->Command('undo');
    harness->Command('undo');
    harness->Command('undo');
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(harness->Beeps(), 0);

    // Without a selection there is nothing to add.
    Main().GetMainWindowSelection()->SetNoSelection();
    harness->Key('\r', 0, kEventRawKeyDown, Main().GetMainWindow());
    EXPECT_EQ(harness->Beeps(), 1);
}

TEST_F(SelectionsMenuTest, ADoubleClickOrAStepShowsTheSelectionsPageAndSelectsItsBox) {
    Record(25.0);
    Model().Append({At(15.0, 15.5, 1000.0, 3000.0), At(2.0, 2.5, 500.0, 800.0)}, "Add");
    harness->Command('stbl');
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Menu().GetWindow()));
    QSortFilterProxyModel& proxy = Menu().GetWindow().Proxy();
    const QPoint row = View().visualRect(proxy.index(0, 5)).center();
    // The first click chooses the row; the double click on it shows the selection.
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, row);
    const int64_t begin = SampleAt(15.0);
    EXPECT_EQ(Main().GetWindowBufferPosition()->GetWindowPositionInBuffer(), begin / kPanelSamples * kPanelSamples);
    int64_t first = 0, end = 0;
    ASSERT_TRUE(Main().GetMainWindowSelection()->SelectedSamples(&first, &end));
    EXPECT_LE(first, begin);
    EXPECT_GT(first + 128, begin);
    EXPECT_GE(end, SampleAt(15.5));
    EXPECT_LT(end - 128, SampleAt(15.5));
    EXPECT_EQ(Menu().GetCurrent(), 1);
    EXPECT_EQ(View().currentIndex().row(), 0);

    harness->Command('snxt');
    EXPECT_EQ(Menu().GetCurrent(), 2);
    EXPECT_EQ(Main().GetWindowBufferPosition()->GetWindowPositionInBuffer(), 0);
    harness->Command('snxt');
    EXPECT_EQ(Menu().GetCurrent(), 2);
    harness->Command('sprv');
    EXPECT_EQ(Menu().GetCurrent(), 1);
    EXPECT_EQ(harness->Beeps(), 0);
}

// The box is drawn in the window's image, shown in the window, and exported
// with the page, where the window's selection does not cover it.
TEST_F(SelectionsMenuTest, BoxesAreDrawnInTheWindowAndInExportedPages) {
    Record(4.0);
    // Places 100..599 of panel 0; at the default bandwidth of 11025 Hz, rows 8
    // and 40 of 128 show 689.0625 Hz and 3445.3125 Hz.
    Model().Append({At(kBegin / kRate, kEnd / kRate, 8 * 11025.0 / 128, 40 * 11025.0 / 128)}, "Add");
    const RGBColor c = SelectionBoxes::sColour;
    const QRgb box = qRgb(c.red >> 8, c.green >> 8, c.blue >> 8);
    const QImage shown = WindowPixels(Main().GetMainWindow());
    const int top = 127 - 40, bottom = 127 - 8;
    for (const QPoint p : {QPoint(100, top), QPoint(599, top), QPoint(100, bottom), QPoint(599, bottom), QPoint(300, top)}) {
        EXPECT_EQ(shown.pixel(p), box) << p.x() << "," << p.y();
    }
    EXPECT_NE(shown.pixel(99, top), box);
    EXPECT_NE(shown.pixel(300, top - 1), box);

    const QString path = folder.filePath("page.png");
    harness->ScriptSaveAnswer(path);
    harness->Command('expp');
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    const Point origin = PageExporter::PanelOrigin(0, 128);
    EXPECT_EQ(picture.pixel(origin.h + 100, origin.v + top), box);
    EXPECT_EQ(picture.pixel(origin.h + 599, origin.v + bottom), box);
}

struct FormatCase {
    const char* name;
    const char* filter;
    const char* file;
};

class SavedTables : public SelectionsMenuTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SavedTables, OpenAgainAsTheyWereSaved) {
    Record(4.0);
    Model().Append({At(0.5, 1.0, 500.0, 4000.0, "owl"), At(2.0, 3.0, 100.0, 9000.0, "wren")}, "Add");
    const QString path = folder.filePath(GetParam().file);
    harness->ScriptSaveAnswer(path, GetParam().filter);
    harness->Command('ssav');
    ASSERT_TRUE(QFile::exists(path));
    Model().Remove({1, 2});
    harness->ScriptOpenAnswer(path);
    harness->Command('sopn');
    ASSERT_EQ(Model().rowCount(), 2);
    EXPECT_EQ(Model().At(1).annotation, "wren");
    EXPECT_DOUBLE_EQ(Model().At(1).end, 3.0);
    EXPECT_DOUBLE_EQ(Model().At(1).high, 9000.0);
    EXPECT_TRUE(harness->Alerts().empty());
    harness->Command('undo');
    EXPECT_EQ(Model().rowCount(), 0) << "opening a table is a step of its own";
}

INSTANTIATE_TEST_SUITE_P(SelectionsMenu, SavedTables,
                         ::testing::Values(FormatCase{"SelectionTable", "Selection table (*.selections.txt)",
                                                      "take.Table.1.selections.txt"},
                                           FormatCase{"Labels", "Labels (*.txt)", "take.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionsMenuTest, ABadTableIsToldOnceAndLeavesTheTableAsItWas) {
    Record(4.0);
    Model().Append({At(0.5, 1.0, 500.0, 4000.0, "owl")}, "Add");
    const QString path = folder.filePath("bad.selections.txt");
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("Selection\tView\tChannel\tBegin Time (s)\tEnd Time (s)\tLow Freq (Hz)\tHigh Freq (Hz)\n"
              "1\tSpectrogram 1\t1\t0.5\t1.0\t100\t2000\n"
              "2\tSpectrogram 1\t1\t3.0\t9.0\t100\t2000\n");
    bad.close();
    harness->ScriptOpenAnswer(path);
    harness->Command('sopn');
    ASSERT_EQ(harness->Alerts().size(), 1u);
    EXPECT_TRUE(harness->Alerts()[0].error.contains("bad.selections.txt"));
    const QString explanation = harness->Alerts()[0].explanation;
    EXPECT_TRUE(explanation.startsWith("Line 3: the selection ends (9.000000 s) past the sound's end (")) << explanation.toStdString();
    EXPECT_TRUE(explanation.endsWith(" s). The selection table is unchanged.")) << explanation.toStdString();
    ASSERT_EQ(Model().rowCount(), 1);
    EXPECT_EQ(Model().At(0).annotation, "owl");
    EXPECT_EQ(Model().UndoStack()->count(), 1);
}

TEST_F(SelectionsMenuTest, OpeningASoundFileOffersTheTableBesideIt) {
    const QString sound = folder.filePath("dawn.wav");
    ASSERT_TRUE(WriteSoundFile16(sound, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1}, Recorded(Calls(3.0))));
    QFile table(folder.filePath("dawn.Table.1.selections.txt"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("Selection\tBegin Time (s)\tEnd Time (s)\tLow Freq (Hz)\tHigh Freq (Hz)\tAnnotation\n"
                "1\t0.5\t1.0\t100\t2000\tblackbird\n");
    table.close();
    harness->ScriptOfferAnswer(true);
    harness->App().OpenSoundFile(sound);
    ASSERT_EQ(harness->OfferQuestions().size(), 1u);
    EXPECT_TRUE(harness->OfferQuestions()[0].contains("dawn.Table.1.selections.txt"));
    ASSERT_EQ(Model().rowCount(), 1);
    EXPECT_EQ(Model().At(0).annotation, "blackbird");
}

// With no take in memory, only the table is asked about.
TEST_F(SelectionsMenuTest, UnsavedEditsAreAskedAboutBeforeANewTake) {
    Model().Append({At(0.5, 1.0, 500.0, 4000.0)}, "Add");
    harness->ScriptSaveQuestionAnswer(SaveAnswer::kCancel);
    harness->Command('rec+');
    EXPECT_FALSE(harness->App().GetSoundSourceInterface()->GetIsRecording());
    EXPECT_EQ(harness->SaveQuestions().back(), "Save the selection table first?");
    EXPECT_EQ(Model().rowCount(), 1);
}

// The platform's quit request stands in for the crash: it leaves the take
// unfinished, and the table beside it as the last edit left it.
class RecoveredTables : public SelectionsMenuTest, public ::testing::WithParamInterface<RecoveryAnswer> {};

TEST_P(RecoveredTables, ComeBackWithTheirTakeOrGoWithIt) {
    harness->Command('rec+');
    harness->RecordInChunks(Recorded(Calls(3.0)), kChunkSamples);
    Model().Append({At(0.5, 1.0, 500.0, 4000.0), At(1.5, 2.0, 500.0, 4000.0)}, "Add");
    Model().Annotate(2, "nightjar");
    harness.reset();
    harness = std::make_unique<AppHarness>(GetParam());
    ASSERT_EQ(harness->RecoveryQuestions().size(), 1u);
    if (GetParam() == RecoveryAnswer::kRecover) {
        ASSERT_EQ(Model().rowCount(), 2);
        EXPECT_EQ(Model().At(1).annotation, "nightjar");
        EXPECT_EQ(Model().UndoStack()->count(), 0);
    } else {
        EXPECT_EQ(Model().rowCount(), 0);
        EXPECT_TRUE(QDir(UserStateFolder() + "/TarvolinLive").entryList({"*.selections.txt"}).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(SelectionsMenu, RecoveredTables,
                         ::testing::Values(RecoveryAnswer::kRecover, RecoveryAnswer::kDiscard),
                         [](const auto& info) {
                             return std::string(info.param == RecoveryAnswer::kRecover ? "Recover" : "Discard");
                         });

}  // namespace menutest
