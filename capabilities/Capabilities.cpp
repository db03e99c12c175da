// Makes the capabilities, connects them to the core and to each other, and
// routes to them what the application object passes on.
#include "Capabilities.h"

#include "CursorReadout.h"
#include "DataWindow.h"
#include "DropoutList.h"
#include "DropoutTicks.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "Measuring.h"
#include "OverlapMenu.h"
#include "OverlayStack.h"
#include "PageExporter.h"
#include "PlayCursor.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"
#include "SectionAnalyzer.h"
#include "SelectionsMenu.h"
#include "CallDetection.h"
#include "SettingsKeeper.h"
#include "SoundAnalyzer.h"
#include "SoundFileOpener.h"
#include "SoundPlayer.h"
#include "SoundSourceInterface.h"
#include "TakeFile.h"
#include "TakeRecovery.h"
#include "UnsavedTakeGuard.h"
#include "ViewMenu.h"
#include "WindowBufferPosition.h"

namespace {

constexpr char kEscapeCharacter = 27;

}  // namespace

// Shows the dropouts as they change: ticks in the main window, marks on the
// progress bar, the count in the data window.
class Capabilities::DropoutShower : public DropoutList::Listener {
public:
    explicit DropoutShower(const CoreObjects& theCore) : core(theCore) {}

    void DropoutsCleared(const DropoutList&) override {
        core.dataWindow->WriteDropoutCount(0);
        core.mainWindow->GetRamSoundBufferProgressBar()->Redraw();
    }

    void DropoutsAdded(const DropoutList& list, std::size_t first) override {
        const auto& dropouts = list.GetDropouts();
        for (std::size_t i = first; i < dropouts.size(); ++i) core.mainWindow->RedrawOverlayAt(dropouts[i].position);
        core.dataWindow->WriteDropoutCount(int(dropouts.size()));
        core.mainWindow->GetRamSoundBufferProgressBar()->DrawDropoutMarks();
    }

private:
    CoreObjects core;
};

Capabilities::Capabilities(const CoreObjects& theCore) : core(theCore) {
    dropoutList = new DropoutList();
    takeFile = new TakeFile(RamSoundBuffer::sBufferNumBytes);
    takeRecovery = new TakeRecovery();
    cursorReadout = new CursorReadout();
    soundPlayer = new SoundPlayer();
    playCursor = new PlayCursor();
    unsavedTakeGuard = new UnsavedTakeGuard();
    soundFileOpener = new SoundFileOpener();
    settingsKeeper = new SettingsKeeper();
    pageExporter = new PageExporter();
    measuring = new Measuring({core.mainWindow, core.ramSoundBuffer, core.soundSourceInterface, core.sectionAnalyzer,
                               soundFileOpener});
    overlays = new OverlayStack();
    overlapMenu = new OverlapMenu(*core.soundAnalyzer, *core.mainWindow);
    viewMenu = new ViewMenu(*core.soundAnalyzer, *core.mainWindow);
    ConnectTakeSafety();
    ConnectPlayback();
    ConnectFiles();
    ConnectSettings();
    ConnectMeasuring();
    ConnectView();
    ConnectSelections();
    AddCommands();
}

// The take file is opened here, before the buffer records into it.
void Capabilities::ConnectTakeSafety() {
    RamSoundBufferProgressBar* progressBar = core.mainWindow->GetRamSoundBufferProgressBar();
    dropoutShower = new DropoutShower(core);
    dropoutList->AddListener(dropoutShower);
    dropoutTicks = new DropoutTicks(*dropoutList);
    overlays->Add(dropoutTicks);
    core.mainWindow->SetOverlay(overlays);
    core.soundSourceInterface->SetDropoutList(dropoutList);
    core.ramSoundBuffer->SetDropoutList(dropoutList);
    progressBar->SetDropoutList(dropoutList);
    DataWindow* dataWindow = core.dataWindow;
    takeFile->SetNoteListener([dataWindow](const std::string& note) { dataWindow->WriteInputStatus(note); });
    takeRecovery->SetTakeFile(takeFile);
    takeRecovery->SetRamSoundBuffer(core.ramSoundBuffer);
    takeRecovery->SetWindowBufferPosition(core.mainWindow->GetWindowBufferPosition());
    takeRecovery->SetDataWindow(core.dataWindow);
    takeRecovery->SetRamSoundBufferProgressBar(progressBar);
    takeFile->Open();
    core.ramSoundBuffer->SetTakeFile(takeFile);
}

void Capabilities::ConnectPlayback() {
    cursorReadout->SetMainWindow(core.mainWindow);
    cursorReadout->SetSoundAnalyzer(core.soundAnalyzer);
    cursorReadout->SetRamSoundBuffer(core.ramSoundBuffer);
    cursorReadout->SetDataWindow(core.dataWindow);
    CursorReadout* readout = cursorReadout;
    core.mainWindow->SetRedrawnListener([this, readout] {
        readout->Refresh();
        measuring->SectionChanged();
    });
    soundPlayer->SetSoundSourceInterface(core.soundSourceInterface);
    soundPlayer->SetRamSoundBuffer(core.ramSoundBuffer);
    soundPlayer->SetMainWindow(core.mainWindow);
    soundPlayer->SetPlayCursor(playCursor);
    playCursor->SetMainWindow(core.mainWindow);
}

// The save line names the format the next save writes.
void Capabilities::ConnectFiles() {
    DataWindow* dataWindow = core.dataWindow;
    core.ramSoundBuffer->SetSaveFormatListener([dataWindow] { dataWindow->WriteSaveRate(); });
    unsavedTakeGuard->SetRamSoundBuffer(core.ramSoundBuffer);
    SoundSourceInterface* input = core.soundSourceInterface;
    unsavedTakeGuard->SetBeforeSaving([input] {
        if (input->GetIsRecording()) input->StopRecording();
    });
    soundFileOpener->SetRamSoundBuffer(core.ramSoundBuffer);
    soundFileOpener->SetSoundSourceInterface(core.soundSourceInterface);
    soundFileOpener->SetWindowBufferPosition(core.mainWindow->GetWindowBufferPosition());
    soundFileOpener->SetDataWindow(core.dataWindow);
    soundFileOpener->SetUnsavedTakeGuard(unsavedTakeGuard);
    soundFileOpener->SetMainWindow(core.mainWindow);
    soundFileOpener->SetSoundPlayer(soundPlayer);
    soundFileOpener->SetDropoutList(dropoutList);
    pageExporter->SetMainWindow(core.mainWindow);
    pageExporter->SetSoundAnalyzer(core.soundAnalyzer);
    pageExporter->SetSoundFileOpener(soundFileOpener);
}

void Capabilities::ConnectSettings() {
    settingsKeeper->SetSoundAnalyzer(core.soundAnalyzer);
    settingsKeeper->SetMainWindow(core.mainWindow);
    settingsKeeper->SetDataWindow(core.dataWindow);
    settingsKeeper->SetRamSoundBuffer(core.ramSoundBuffer);
    settingsKeeper->SetSoundSourceInterface(core.soundSourceInterface);
    settingsKeeper->SetSoundPlayer(soundPlayer);
    settingsKeeper->SetWindowBufferPosition(core.mainWindow->GetWindowBufferPosition());
}

// The windows measure again whenever the section may have changed: a drag, a
// redraw of the main window (a move, new settings, the end of a take) or
// Include/Exclude.
void Capabilities::ConnectMeasuring() {
    overlays->Add(measuring->GetMarks());
    Measuring* measurer = measuring;
    core.mainWindow->GetMainWindowSelection()->SetDraggedListener([measurer] { measurer->SectionChanged(); });
    core.sectionAnalyzer->SetChangedListener([measurer] { measurer->SectionChanged(); });
}

// The table's boxes are drawn over the section's marks. A new take or file
// asks about the table's unsaved edits, after the take's own question.
void Capabilities::ConnectSelections() {
    selectionsMenu = new SelectionsMenu(
        {core.mainWindow, core.ramSoundBuffer, measuring, takeFile->GetBlock() ? takeFile->GetPath() : QString()});
    overlays->Add(selectionsMenu->GetBoxes());
    settingsKeeper->AddKeptWidget("SelectionTable", &selectionsMenu->GetWindow());
    SelectionsMenu* menu = selectionsMenu;
    soundFileOpener->SetMayOpen([menu] { return menu->MayGiveUpTable(); });
    soundFileOpener->SetOpenedListener([menu](const QString& path) { menu->FileOpened(path); });
    takeRecovery->SetAnsweredListener([menu](bool recovered) { menu->RecoveryAnswered(recovered); });
    callDetection = new CallDetection({core.soundSourceInterface, core.ramSoundBuffer, core.soundAnalyzer, measuring,
                                       &selectionsMenu->GetModel()});
}

// However the view changed (a View menu item, the colour toggle, a gain step
// in the decibel mapping, the settings brought back), the data window, the
// scales and the menu's marks show it.
void Capabilities::ConnectView() {
    const CoreObjects shower = core;
    ViewMenu* menu = viewMenu;
    core.soundAnalyzer->SetViewListener([shower, menu] {
        shower.dataWindow->WriteView();
        shower.mainWindow->RedrawScales();
        menu->ShowChoice();
    });
}

// The player goes first, while the cursor and the window it draws in are
// there; then the readout, which leaves the pointer's moves unread, since it
// reads the objects deleted after it. Once retired, the core may be gone.
void Capabilities::Retire() {
    if (retired) return;
    retired = true;
    delete settingsKeeper;
    settingsKeeper = nullptr;
    delete soundPlayer;
    soundPlayer = nullptr;
    delete playCursor;
    playCursor = nullptr;
    core.mainWindow->SetRedrawnListener(nullptr);
    delete cursorReadout;
    cursorReadout = nullptr;
    core.mainWindow->GetMainWindowSelection()->SetDraggedListener(nullptr);
    core.sectionAnalyzer->SetChangedListener(nullptr);
    core.mainWindow->SetOverlay(dropoutTicks);
    soundFileOpener->SetMayOpen(nullptr);
    soundFileOpener->SetOpenedListener(nullptr);
    delete callDetection;
    callDetection = nullptr;
    delete selectionsMenu;
    selectionsMenu = nullptr;
    delete measuring;
    measuring = nullptr;
    delete pageExporter;
    pageExporter = nullptr;
    delete soundFileOpener;
    soundFileOpener = nullptr;
    delete unsavedTakeGuard;
    unsavedTakeGuard = nullptr;
    delete takeRecovery;
    takeRecovery = nullptr;
    delete overlapMenu;
    overlapMenu = nullptr;
    core.soundAnalyzer->SetViewListener(nullptr);
    delete viewMenu;
    viewMenu = nullptr;
}

Capabilities::~Capabilities() {
    Retire();
    delete takeFile;
    delete overlays;
    delete dropoutTicks;
    delete dropoutShower;
    delete dropoutList;
}

void Capabilities::RestoreSettings() { settingsKeeper->RestoreSettings(); }

void Capabilities::OfferRecovery() { takeRecovery->OfferRecovery(); }

// The platform's quit request (SIGTERM, logout) does not ask about an unsaved
// take, so such a take stays in the take file, to be recovered at the next start.
void Capabilities::Closing(bool takeGivenUp) {
    if (takeGivenUp || core.ramSoundBuffer->GetTakeSaved()) takeFile->MarkClean();
    settingsKeeper->StoreSettings();
}

// The sound settings dialog offers the output too, which the player owns.
void Capabilities::AddCommands() {
    commands.Add('open', [this] { soundFileOpener->DoOpenCommand(); });
    commands.Add('sett', [this] { core.soundSourceInterface->DoSoundSettingsDialog(*soundPlayer->GetOutputDevice()); });
    commands.Add('play', [this] { soundPlayer->StartOrStopPlaying(); });
    commands.Add('svsl', [this] { SaveSelectionCommand(); });
    commands.Add('expp', [this] { pageExporter->DoExportPictureCommand(); });
    const auto add = [this](UInt32 id, std::function<void()> action) { commands.Add(id, std::move(action)); };
    measuring->AddCommands(add);
    selectionsMenu->AddCommands(add);
    callDetection->AddCommands(add);
    overlapMenu->AddCommands(add);
    viewMenu->AddCommands(add);
}

// Saving a selection needs one; without it the command is refused.
void Capabilities::SaveSelectionCommand() {
    int64_t first = 0, count = 0;
    MainWindowSelection& selection = *core.mainWindow->GetMainWindowSelection();
    if (!selection.CalculateSampleRange(core.ramSoundBuffer->GetBufferNumRecordedShorts(), &first, &count)) {
        SysBeep(1);
        return;
    }
    core.ramSoundBuffer->SaveSelection(first, count);
}

// Space starts and stops playing only when pressed, not when it repeats: held
// down to end a take, it would otherwise play what was just recorded.
void Capabilities::DoKey(char character, bool repeat) {
    if (character == ' ' && !repeat) soundPlayer->StartOrStopPlaying();
    if (character == kEscapeCharacter) soundPlayer->StopPlaying();
}

void Capabilities::PointerMoved(WindowRef window, Point where) {
    if (cursorReadout) cursorReadout->PointerMoved(window, where);
    if (measuring) measuring->PointerMoved(window, where);
}

void Capabilities::OpenSoundFile(const QString& path) { soundFileOpener->OpenFile(path); }

bool Capabilities::MayStartTake() {
    if (!unsavedTakeGuard->MayGiveUpTake(UnsavedTakeGuard::kRecording)) return false;
    if (selectionsMenu && !selectionsMenu->MayGiveUpTable()) return false;
    soundPlayer->StopPlaying();
    return true;
}

void Capabilities::TakeStarted() {
    soundFileOpener->ForgetFile();
    if (selectionsMenu) selectionsMenu->TakeStarted();
    if (callDetection) callDetection->TakeStarted();
}

bool Capabilities::MayQuit() {
    return unsavedTakeGuard->MayGiveUpTake(UnsavedTakeGuard::kQuitting) &&
           (!selectionsMenu || selectionsMenu->MayGiveUpTable());
}
