// Connects the table to the main window, its menu commands and keys, and
// the files it is read from and written to.
#include "SelectionsMenu.h"

#include "MadeSelections.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "Measuring.h"
#include "OfferQuestion.h"
#include "RamSoundBuffer.h"
#include "SaveQuestion.h"
#include "SectionMeasurement.h"
#include "TableFiles.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

constexpr char kReturnCharacter = '\r';
// The keypad's Enter key sends this character, not a carriage return.
constexpr char kEnterCharacter = 3;

// Key repeats are a separate event kind and are not asked for, so holding Return down adds one
// selection.
const EventTypeSpec kKeyEvents[] = {{kEventClassKeyboard, kEventRawKeyDown}};

const char* const kSelectionTableFilter = "Selection table (*.selections.txt)";
const char* const kLabelsFilter = "Labels (*.txt)";

// Any what other than "open" is worded as a save. The alert raises the reason's first letter, so
// "disk full" reads "Disk full." before the outcome.
void ReportFailure(const QString& what, const QString& path, const QString& reason, const QString& outcome) {
    std::fprintf(stderr, "TarvolinLive: could not %s \"%s\": %s\n", qPrintable(what), qPrintable(path),
                 qPrintable(reason));
    SysBeep(1);
    const QString done = what == "open" ? QStringLiteral("opened") : QStringLiteral("saved");
    // Both texts go into one arg call, which fills the places in a single pass; with two calls, a
    // "%2" inside the path would be taken for a place to fill.
    StandardAlert(kAlertStopAlert, QString("The selection table \"%1\" could not be %2.").arg(path, done),
                  QString("%1%2. %3").arg(reason.left(1).toUpper(), reason.mid(1), outcome), nullptr);
}

}  // namespace

// Members are built in the order the header declares them: core before the navigator and store
// that read it, model before the window and boxes that refer to it. The main window must already
// exist, since it is used here.
SelectionsMenu::SelectionsMenu(const Core& theCore)
    : core(theCore), window(model), boxes(model), navigator(*core.mainWindow), store(core.takePath) {
    QObject::connect(&model, &SelectionModel::Changed, [this] { TableChanged(); });
    window.SetShowListener([this](int number) { ShowSelection(number); });
    Measuring* measuring = core.measuring;
    navigator.SetShownListener([measuring] { measuring->SectionChanged(); });
    // The handler receives this object as a bare pointer, so the destructor has to remove it
    // before the object is gone.
    InstallEventHandler(GetWindowEventTarget(core.mainWindow->GetMainWindow()), KeyHandler, 1, kKeyEvents, this,
                        &keyHandler);
}

SelectionsMenu::~SelectionsMenu() {
    if (keyHandler) RemoveEventHandler(keyHandler);
}

// The actions capture this object, so whoever keeps them must not run them after it is destroyed.
void SelectionsMenu::AddCommands(const std::function<void(UInt32, std::function<void()>)>& add) {
    add('sadd', [this] { AddSelection(); });
    add('stbl', [this] {
        // Unlike ShowWindowBehind, this command takes the keys: activateWindow asks for them
        // explicitly, even after that method has marked the window to show without activating.
        window.show();
        window.raise();
        window.activateWindow();
    });
    add('undo', [this] { model.UndoStack()->undo(); });
    add('redo', [this] { model.UndoStack()->redo(); });
    add('snxt', [this] { Step(1); });
    add('sprv', [this] { Step(-1); });
    add('sopn', [this] { OpenTable(); });
    add('ssav', [this] { SaveTable(); });
}

// Return in the main window adds its selection, while recording too. The
// handler sits on the main window, which outlives this menu; from a text
// field or a dialog the key stays with them.
OSStatus SelectionsMenu::KeyHandler(EventHandlerCallRef, EventRef event, void* userData) {
    // Both start at zero, so an event that lacks the character matches neither key.
    char character = 0;
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    if ((character == kReturnCharacter || character == kEnterCharacter) && modifiers == 0) {
        static_cast<SelectionsMenu*>(userData)->AddSelection();
    }
    // Returned even after a selection was added, so the event still travels on to other handlers.
    return eventNotHandledErr;
}

double SelectionsMenu::SoundSeconds() const {
    return double(core.ramSoundBuffer->GetBufferNumRecordedShorts()) / RamSoundBuffer::sSampleRate;
}

// The section is the selection's recorded samples within its band,
// measured inside, whatever Include or Exclude says. A section too short to
// measure is still added, with its measurements left empty.
void SelectionsMenu::AddSelection() {
    // Without a range of recorded samples there is nothing to add: the beep is the only effect and
    // the table stays as it was.
    int64_t first = 0, count = 0;
    MainWindowSelection& selection = *core.mainWindow->GetMainWindowSelection();
    if (!selection.CalculateSampleRange(core.ramSoundBuffer->GetBufferNumRecordedShorts(), &first, &count)) {
        SysBeep(1);
        return;
    }
    // The band comes from the current section; only the mode and the time are replaced, in this
    // local copy. The end is the sample after the last one: first 1000 and count 500 give 1000 to
    // 1500.
    SoundSection section = core.measuring->Section();
    section.mode = SectionMode::kInclude;
    section.time = {first, first + count};
    const Refusable<SectionMeasurement> measurement = MeasureSection(section, core.measuring->GetSettings());
    const Selection made = measurement.IsRefused() ? PlainSelection(SampleTime(double(section.time.begin)),
                                                                    SampleTime(double(section.time.end)),
                                                                    section.band.low, section.band.high)
                                                   : MeasuredSelection(measurement.Get());
    model.Append({made}, QStringLiteral("Add Selection"));
    ShowWindowBehind();
}

// The window comes up without taking the keys from the main window, so the
// next Return adds the next selection.
void SelectionsMenu::ShowWindowBehind() {
    // A window already on screen is left alone. Otherwise the attribute must be set before show,
    // which is when it takes effect.
    if (window.isVisible()) return;
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();
}

// In the order the window shows the rows; from no selection shown, the
// first or the last.
void SelectionsMenu::Step(int direction) {
    const int rows = window.Proxy().rowCount();
    if (rows == 0) {
        SysBeep(1);
        return;
    }
    // The current selection may have been removed since it was shown; its row is then negative and
    // the step starts afresh.
    const int row = model.RowOfNumber(current);
    const int shownRow = row < 0 ? -1 : window.Proxy().mapFromSource(model.index(row, 0)).row();
    // With five rows, a step forward from row 4 stays at 4 and a step back from row 0 stays at 0,
    // so the end row is shown again instead of wrapping. With none shown, forward gives 0 and back
    // gives 4.
    const int next = shownRow < 0 ? (direction > 0 ? 0 : rows - 1) : std::clamp(shownRow + direction, 0, rows - 1);
    ShowSelection(model.At(window.Proxy().mapToSource(window.Proxy().index(next, 0)).row()).number);
}

// Double clicks and steps both arrive here. A number no longer in the table changes nothing. The
// current number is set whether or not the navigator can show the selection, so the next step
// continues from it.
void SelectionsMenu::ShowSelection(int number) {
    const int row = model.RowOfNumber(number);
    if (row < 0) return;
    current = number;
    window.MakeCurrent(number);
    navigator.Show(model.At(row));
}

// Every change is drawn and kept beside the take file at once. An empty
// table that stays empty (a new take's) leaves the page as it is.
void SelectionsMenu::TableChanged() {
    // Removing the last selection must still redraw, or its box would stay on the page: boxesShown
    // is then false, but boxesWereShown is still true.
    const bool boxesShown = !model.List().selections.empty();
    if (boxesShown || boxesWereShown) core.mainWindow->RedrawShownPage();
    boxesWereShown = boxesShown;
    // A failure to keep the table is only written to stderr; the table in memory and the edit
    // stand.
    const QString failure = store.Keep(model.List());
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "TarvolinLive: could not keep the selection table beside the take: %s\n",
                     qPrintable(failure));
    }
}

// The undo stack is marked clean after a successful open or save, so a table unchanged since then
// is given up without a question, as is an empty one.
bool SelectionsMenu::MayGiveUpTable() {
    if (model.UndoStack()->isClean() || model.List().selections.empty()) return true;
    switch (AskToSaveFirst("Save the selection table first?",
                           "Its changes since it was last saved are lost if you do not save them.")) {
        case SaveAnswer::kSave: return SaveTable();
        case SaveAnswer::kDiscard: return true;
        case SaveAnswer::kCancel: return false;
    }
    // Reached only by an answer outside the listed ones, which counts as Cancel.
    return false;
}

void SelectionsMenu::TakeStarted() {
    current = 0;
    model.Reset();
}

// The sound must already be in the buffer, because OpenTableFile reads the table against its
// length. The reset comes before the question, so declining the offer leaves an empty table.
void SelectionsMenu::FileOpened(const QString& path) {
    current = 0;
    model.Reset();
    const QString beside = TableBesideSound(path);
    if (beside.isEmpty()) return;
    if (AskToOpenOffered(QString("Open the selection table \"%1\"?").arg(QFileInfo(beside).fileName()),
                         "It lies beside the sound file and may hold the selections made in it.")) {
        OpenTableFile(beside);
    }
}

void SelectionsMenu::RecoveryAnswered(bool recovered) {
    if (!recovered) {
        store.Forget();
        return;
    }
    // Read before the model is touched: a change of the model makes TableChanged write the store,
    // which could replace the kept table with an empty one.
    std::optional<SelectionList> kept = store.Read(SoundSeconds());
    if (!kept) return;
    model.Reset();
    model.SetList(std::move(*kept));
}

void SelectionsMenu::OpenTable() {
    if (const std::optional<QString> path =
            AskOpenFileName("Open Selection Table", QString(kSelectionTableFilter) + ";;" + kLabelsFilter + ";;All files (*)")) {
        OpenTableFile(*path);
    }
}

bool SelectionsMenu::OpenTableFile(const QString& path) {
    // The file is read completely before anything changes, so a fault leaves the table and the
    // current selection as they were.
    TableReading reading = ReadTableFile(path, SoundSeconds());
    if (!reading.table) {
        ReportFailure("open", path, reading.fault, "The selection table is unchanged.");
        return false;
    }
    current = 0;
    model.Replace(std::move(*reading.table), QStringLiteral("Open Selection Table"));
    // This has to follow Replace, so that the table just opened counts as the saved state.
    model.UndoStack()->setClean();
    ShowWindowBehind();
    return true;
}

bool SelectionsMenu::SaveTable() {
    // The dialog writes the filter the user picked back here. Only the labels filter selects the
    // label format; anything else saves a selection table.
    QString chosen = kSelectionTableFilter;
    const std::optional<QString> path =
        AskSaveFileName("Save Selection Table", {kSelectionTableFilter, kLabelsFilter}, &chosen);
    if (!path) return false;
    const TableFormat format = chosen == kLabelsFilter ? TableFormat::kLabels : TableFormat::kSelectionTable;
    const QString failure = WriteTableFile(model.List(), format, *path);
    if (!failure.isEmpty()) {
        ReportFailure("save", *path, failure, "Any older file of that name is unchanged.");
        return false;
    }
    model.UndoStack()->setClean();
    return true;
}
