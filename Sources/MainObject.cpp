#include "MainObject.h"

#include "CursorReadout.h"
#include "DataWindow.h"
#include "DropoutList.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "PageExporter.h"
#include "PlayCursor.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"
#include "SectionAnalyzer.h"
#include "SettingsKeeper.h"
#include "SoundAnalyzer.h"
#include "SoundPlayer.h"
#include "SoundFileOpener.h"
#include "SoundSourceInterface.h"
#include "TakeFile.h"
#include "TakeRecovery.h"
#include "UnsavedTakeGuard.h"
#include "WindowBufferPosition.h"

#include <algorithm>

EventLoopTimerRef MainObject::sIdleEventTimer = nullptr;

namespace {

constexpr double kIdleEventRatePerSec = 400.0;
constexpr char kEscapeCharacter = 27;
constexpr char kEndCharacter = 4;

const char* const kInterfaceEntries[] = {"MainMenu",     "MainWindow",   "FreqScale",          "TimeScale",
                                         "DataWindow",   "LevelsWindow", "WindBuffPos",        "AboutBox",
                                         "TarvolinLive", "HelpGettingStarted", "HelpParameters", "HelpMoving"};

}  // namespace

QStringList MainObject::MissingInterfaceEntries() {
    QStringList missing;
    for (const char* entry : kInterfaceEntries) {
        if (!NibHasEntry("main", entry)) missing << entry;
    }
    return missing;
}

MainObject::MainObject(bool resetSettings) {
    soundSourceInterface = new SoundSourceInterface();
    ramSoundBuffer = new RamSoundBuffer();
    soundAnalyzer = new SoundAnalyzer();
    sectionAnalyzer = new SectionAnalyzer();
    mainWindow = new MainWindow();
    windowBufferPosition = mainWindow->GetWindowBufferPosition();
    dataWindow = new DataWindow(mainWindow);
    helpWindow = new HelpWindow(mainWindow);
    cursorReadout = new CursorReadout();
    soundPlayer = new SoundPlayer();
    playCursor = new PlayCursor();
    unsavedTakeGuard = new UnsavedTakeGuard();
    soundFileOpener = new SoundFileOpener();
    settingsKeeper = new SettingsKeeper();
    pageExporter = new PageExporter();
    takeFile = new TakeFile(RamSoundBuffer::sBufferNumBytes);
    takeRecovery = new TakeRecovery();
    dropoutList = new DropoutList();

    soundSourceInterface->SetRamSoundBuffer(ramSoundBuffer);
    soundSourceInterface->SetDropoutList(dropoutList);
    ramSoundBuffer->SetDropoutList(dropoutList);
    mainWindow->SetDropoutList(dropoutList);
    mainWindow->GetRamSoundBufferProgressBar()->SetDropoutList(dropoutList);
    soundFileOpener->SetDropoutList(dropoutList);
    dropoutList->SetMainWindow(mainWindow);
    dropoutList->SetDataWindow(dataWindow);
    dropoutList->SetRamSoundBufferProgressBar(mainWindow->GetRamSoundBufferProgressBar());
    soundSourceInterface->SetMainWindow(mainWindow);
    soundSourceInterface->SetWindowBufferPosition(windowBufferPosition);
    soundSourceInterface->SetDataWindow(dataWindow);
    soundSourceInterface->SetRamSoundBufferProgressBar(mainWindow->GetRamSoundBufferProgressBar());
    ramSoundBuffer->SetSoundAnalyzer(soundAnalyzer);
    ramSoundBuffer->SetRamSoundBufferProgressBar(mainWindow->GetRamSoundBufferProgressBar());
    soundAnalyzer->SetSoundSourceInterface(soundSourceInterface);
    soundAnalyzer->SetRamSoundBuffer(ramSoundBuffer);
    soundAnalyzer->SetMainWindow(mainWindow);
    soundAnalyzer->SetWindowBufferPosition(windowBufferPosition);
    soundAnalyzer->SetMainWindowSelection(mainWindow->GetMainWindowSelection());
    soundAnalyzer->SetDataWindow(dataWindow);
    mainWindow->SetSoundSourceInterface(soundSourceInterface);
    mainWindow->SetRamSoundBuffer(ramSoundBuffer);
    mainWindow->SetSoundAnalyzer(soundAnalyzer);
    mainWindow->SetDataWindow(dataWindow);
    windowBufferPosition->SetSoundSourceInterface(soundSourceInterface);
    windowBufferPosition->SetSoundAnalyzer(soundAnalyzer);
    dataWindow->SetSoundSourceInterface(soundSourceInterface);
    dataWindow->SetRamSoundBuffer(ramSoundBuffer);
    dataWindow->SetSoundAnalyzer(soundAnalyzer);
    cursorReadout->SetMainWindow(mainWindow);
    cursorReadout->SetSoundAnalyzer(soundAnalyzer);
    cursorReadout->SetRamSoundBuffer(ramSoundBuffer);
    cursorReadout->SetDataWindow(dataWindow);
    mainWindow->SetCursorReadout(cursorReadout);
    soundPlayer->SetSoundSourceInterface(soundSourceInterface);
    soundPlayer->SetRamSoundBuffer(ramSoundBuffer);
    soundPlayer->SetMainWindow(mainWindow);
    soundPlayer->SetPlayCursor(playCursor);
    playCursor->SetMainWindow(mainWindow);
    playCursor->SetSoundAnalyzer(soundAnalyzer);
    unsavedTakeGuard->SetRamSoundBuffer(ramSoundBuffer);
    soundFileOpener->SetRamSoundBuffer(ramSoundBuffer);
    soundFileOpener->SetSoundSourceInterface(soundSourceInterface);
    soundFileOpener->SetWindowBufferPosition(windowBufferPosition);
    soundFileOpener->SetDataWindow(dataWindow);
    soundFileOpener->SetUnsavedTakeGuard(unsavedTakeGuard);
    soundFileOpener->SetMainWindow(mainWindow);
    soundFileOpener->SetSoundPlayer(soundPlayer);
    settingsKeeper->SetSoundAnalyzer(soundAnalyzer);
    settingsKeeper->SetMainWindow(mainWindow);
    settingsKeeper->SetDataWindow(dataWindow);
    settingsKeeper->SetRamSoundBuffer(ramSoundBuffer);
    settingsKeeper->SetSoundSourceInterface(soundSourceInterface);
    settingsKeeper->SetSoundPlayer(soundPlayer);
    settingsKeeper->SetWindowBufferPosition(windowBufferPosition);
    pageExporter->SetMainWindow(mainWindow);
    pageExporter->SetSoundAnalyzer(soundAnalyzer);
    pageExporter->SetSoundFileOpener(soundFileOpener);
    takeFile->SetDataWindow(dataWindow);
    takeRecovery->SetTakeFile(takeFile);
    takeRecovery->SetRamSoundBuffer(ramSoundBuffer);
    takeRecovery->SetWindowBufferPosition(windowBufferPosition);
    takeRecovery->SetDataWindow(dataWindow);
    takeRecovery->SetRamSoundBufferProgressBar(mainWindow->GetRamSoundBufferProgressBar());
    takeFile->Open();
    ramSoundBuffer->SetTakeFile(takeFile);

    ToolBoxInit();
    MenuBarInit();
    EventHandlersInit();
    dataWindow->WriteTransformSize();
    dataWindow->WriteBandwidth();
    dataWindow->WriteSaveRate();
    if (!resetSettings) settingsKeeper->RestoreSettings();
    DoAboutBox();
    takeRecovery->OfferRecovery();
}

// The player goes first, while the cursor and the window it draws in are
// there; then the readout, which leaves the pointer's moves unread, since it
// reads the objects deleted after it. The help windows go before the main
// window they bring forward.
MainObject::~MainObject() {
    delete settingsKeeper;
    delete soundPlayer;
    delete playCursor;
    mainWindow->SetCursorReadout(nullptr);
    delete cursorReadout;
    cursorReadout = nullptr;
    delete pageExporter;
    delete soundFileOpener;
    delete unsavedTakeGuard;
    delete soundSourceInterface;
    delete takeRecovery;
    delete ramSoundBuffer;
    delete takeFile;
    delete soundAnalyzer;
    delete sectionAnalyzer;
    delete helpWindow;
    delete mainWindow;
    delete dataWindow;
    delete dropoutList;
}

void MainObject::ToolBoxInit() {
    InitCursor();
    if (EnterMovies() != noErr) ExitToShell();
    if (AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, QuitAppleEventHandler, 0, false) != noErr) {
        ExitToShell();
    }
}

OSErr MainObject::QuitAppleEventHandler(const AppleEvent*, AppleEvent*, long) {
    QuitApplicationEventLoop();
    return noErr;
}

void MainObject::MenuBarInit() {
    IBNibRef nib;
    if (CreateNibReference("main", &nib) == noErr) {
        SetMenuBarFromNib(nib, "MainMenu");
        DisposeNibReference(nib);
    }
    SetSectionCheckMarks(sectionAnalyzer->GetIncludeSection());
}

// Only the item of the current state carries a mark; the commands keep the
// two items consistent.
void MainObject::SetSectionCheckMarks(bool include) {
    MenuRef menu = GetMenuHandle(kSectionMenuID);
    CheckMenuItem(menu, include ? kIncludeSectionItem : kExcludeSectionItem, true);
}

void MainObject::EventHandlersInit() {
    const EventTypeSpec keys[] = {{kEventClassKeyboard, kEventRawKeyDown},
                                  {kEventClassKeyboard, kEventRawKeyRepeat},
                                  {kEventClassKeyboard, kEventRawKeyUp}};
    const EventTypeSpec mouse[] = {{kEventClassMouse, kEventMouseMoved}};
    const EventTypeSpec commands[] = {{kEventClassCommand, kEventProcessCommand}};
    InstallApplicationEventHandler(KeyboardHandler, 3, keys, this, nullptr);
    InstallApplicationEventHandler(MouseMovedHandler, 1, mouse, this, nullptr);
    InstallApplicationEventHandler(MenuHandler, 1, commands, this, nullptr);
}

// The settings are stored when the loop ends, while every window is still there.
// The platform's quit request (SIGTERM, logout) does not ask about an unsaved
// take, so such a take stays in the take file, to be recovered at the next start.
void MainObject::Run() {
    RunApplicationEventLoop();
    if (takeGivenUp || ramSoundBuffer->GetTakeSaved()) takeFile->MarkClean();
    settingsKeeper->StoreSettings();
    if (sIdleEventTimer) {
        RemoveEventLoopTimer(sIdleEventTimer);
        sIdleEventTimer = nullptr;
    }
}

// The gap between passes counts from the end of a pass. Passes come at most
// 400 times a second; while the input says no whole chunk can have arrived
// yet, the next pass waits for it, so the timer never costs more than the
// work it finds.
void MainObject::IdlingTimer(EventLoopTimerRef, void* userData) {
    auto* self = static_cast<MainObject*>(userData);
    self->DoIdle();
    if (!sIdleEventTimer) return;
    const double untilChunk = self->soundSourceInterface->SecondsUntilNextChunk();
    SetEventLoopTimerNextFireTime(sIdleEventTimer, std::max(1.0 / kIdleEventRatePerSec, untilChunk));
}

void MainObject::DoIdle() {
    soundSourceInterface->DoIdle();
    // An input that broke down ends the take within its pass, and the end draws
    // the whole window: live columns of the last chunks would land on top of it.
    if (soundSourceInterface->GetIsRecording() && ramSoundBuffer->HasNewUnprocessedData()) {
        soundAnalyzer->ProcessNewData();
    }
    if (ramSoundBuffer->GetBufferFull()) {
        soundSourceInterface->StopRecording();
        RemoveIdleTimer();
    }
}

void MainObject::RemoveIdleTimer() {
    if (sIdleEventTimer) RemoveEventLoopTimer(sIdleEventTimer);
    sIdleEventTimer = nullptr;
}

void MainObject::OpenSoundFile(const QString& path) { soundFileOpener->OpenFile(path); }

// A new take replaces the one in the buffer, so an unsaved one is asked about first.
void MainObject::StartRecordingCommand() {
    if (!soundSourceInterface->GetIsRecording()) {
        if (!unsavedTakeGuard->MayGiveUpTake(UnsavedTakeGuard::kRecording)) return;
        soundPlayer->StopPlaying();
        soundSourceInterface->StartRecording();
        if (soundSourceInterface->GetIsRecording()) soundFileOpener->ForgetFile();
    }
    if (!sIdleEventTimer) {
        InstallEventLoopTimer(GetMainEventLoop(), 0.0, 1.0 / kIdleEventRatePerSec, IdlingTimer, this,
                              &sIdleEventTimer);
    }
}

// A stop the input refused leaves the take going, and its idle passes with it.
void MainObject::StopRecordingCommand() {
    if (soundSourceInterface->GetIsRecording()) soundSourceInterface->StopRecording();
    if (!soundSourceInterface->GetIsRecording()) RemoveIdleTimer();
}

// The quit command and the main window's close button ask about an unsaved
// take; the platform's quit request goes straight to QuitAppleEventHandler.
void MainObject::QuitCommand() {
    if (!unsavedTakeGuard->MayGiveUpTake(UnsavedTakeGuard::kQuitting)) return;
    takeGivenUp = true;
    QuitApplicationEventLoop();
}

// Saving a selection needs one; without it the command is refused.
void MainObject::SaveSelectionCommand() {
    int64_t first = 0, count = 0;
    MainWindowSelection& selection = *mainWindow->GetMainWindowSelection();
    if (!selection.CalculateSampleRange(ramSoundBuffer->GetBufferNumRecordedShorts(), &first, &count)) {
        SysBeep(1);
        return;
    }
    ramSoundBuffer->SaveSelection(first, count);
}

void MainObject::RestoreDefaults() {
    soundAnalyzer->RestoreDefaultSettings();
    dataWindow->WriteTransformSize();
    dataWindow->WriteBandwidth();
    mainWindow->RedrawShownPage();
    mainWindow->RedrawScales();
}

OSStatus MainObject::MenuHandler(EventHandlerCallRef, EventRef event, void* userData) {
    HICommand command;
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    static_cast<MainObject*>(userData)->DoCommand(command.commandID);
    return noErr;
}

void MainObject::DoCommand(UInt32 commandID) {
    SoundAnalyzer& analyzer = *soundAnalyzer;
    SectionAnalyzer& section = *sectionAnalyzer;
    switch (commandID) {
        case 'abou': DoAboutBox(); break;
        case 'quit': QuitCommand(); break;
        case 'open': soundFileOpener->DoOpenCommand(); break;
        case 'rec+': StartRecordingCommand(); break;
        case 'rec-': StopRecordingCommand(); break;
        case 'sett': soundSourceInterface->DoSoundSettingsDialog(*soundPlayer->GetOutputDevice()); break;
        case 'play': soundPlayer->StartOrStopPlaying(); break;
        case 'svaf': ramSoundBuffer->SaveAIFF(); break;
        case 'svsl': SaveSelectionCommand(); break;
        case 'expp': pageExporter->DoExportPictureCommand(); break;
        case 'sv22':
            ramSoundBuffer->ChangeSaveRate();
            dataWindow->WriteSaveRate();
            break;
        case 'tra+': analyzer.IncreaseTransformSize(); mainWindow->RedrawScales(); break;
        case 'tra-': analyzer.DecreaseTransformSize(); mainWindow->RedrawScales(); break;
        case 'bdw+': analyzer.IncreaseBandwidth(); mainWindow->RedrawScales(); break;
        case 'bdw-': analyzer.DecreaseBandwidth(); mainWindow->RedrawScales(); break;
        case 'pan+': analyzer.IncreasePanelSize(); mainWindow->RedrawScales(); break;
        case 'pan-': analyzer.DecreasePanelSize(); mainWindow->RedrawScales(); break;
        case 'gan+': analyzer.IncreaseGain(); break;
        case 'gan-': analyzer.DecreaseGain(); break;
        case 'colr': analyzer.ColorSpectrum(); break;
        case 'rest': RestoreDefaults(); break;
        case 'swdp': mainWindow->SwitchBetweenWaveFormAndSpectrum(); break;
        case 'insc':
            section.IncludeSection();
            CheckMenuItem(GetMenuHandle(kSectionMenuID), kIncludeSectionItem, true);
            CheckMenuItem(GetMenuHandle(kSectionMenuID), kExcludeSectionItem, false);
            break;
        case 'exsc':
            section.ExcludeSection();
            CheckMenuItem(GetMenuHandle(kSectionMenuID), kIncludeSectionItem, false);
            CheckMenuItem(GetMenuHandle(kSectionMenuID), kExcludeSectionItem, true);
            break;
        case 'rfqv': section.RawFrequencyAverage(); break;
        case 'nfqv': section.NormalizedFrequencyAverage(); break;
        case 'fqbw': section.CalculateFrequencyBandwidth(); break;
        case 'fqhm': section.CalculateFrequencyHarmonics(); break;
        case 'rtmv': section.RawTimeAverage(); break;
        case 'ntmv': section.NormalizedTimeAverage(); break;
        case 'tmit': section.CalculateTimeIntervals(); break;
        case 'svfp': section.SaveFrequencyPICT(); break;
        case 'svft': section.SaveFrequencyTEXT(); break;
        case 'svtp': section.SaveTimePICT(); break;
        case 'svtt': section.SaveTimeTEXT(); break;
        case 'hsta': helpWindow->ShowHelp(HelpWindow::kHelpGettingStarted); break;
        case 'hpar': helpWindow->ShowHelp(HelpWindow::kHelpParameters); break;
        case 'hmov': helpWindow->ShowHelp(HelpWindow::kHelpMoving); break;
        case 'fqhp': helpWindow->ShowHelp(HelpWindow::kHelpFrequency); break;
        case 'tmhp': helpWindow->ShowHelp(HelpWindow::kHelpTime); break;
        case 'schp': helpWindow->ShowHelp(HelpWindow::kHelpSection); break;
        default: break;
    }
}

// Every key also goes on to the handlers behind this one.
OSStatus MainObject::KeyboardHandler(EventHandlerCallRef, EventRef event, void* userData) {
    char character = 0;
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    const EventKind kind = GetEventKind(event);
    if (kind == kEventRawKeyDown || kind == kEventRawKeyRepeat) {
        static_cast<MainObject*>(userData)->DoKey(character, modifiers, kind == kEventRawKeyRepeat);
    }
    return eventNotHandledErr;
}

// Space starts and stops playing only when pressed, not when it repeats: held
// down to end a take, it would otherwise play what was just recorded. During
// a take the steps browse it, and End shows its live page again.
void MainObject::DoKey(char character, UInt32 modifiers, bool repeat) {
    const bool recording = soundSourceInterface->GetIsRecording();
    switch (character) {
        case ' ':
            if (recording) {
                soundSourceInterface->StopRecording();
                return;
            }
            if (!repeat) soundPlayer->StartOrStopPlaying();
            break;
        case kEscapeCharacter:
            if (!recording) soundPlayer->StopPlaying();
            break;
        case kEndCharacter: mainWindow->ReturnToLivePage(); break;
        case '{': windowBufferPosition->PageScroll(WindowBufferPosition::kPageBack, true); break;
        case '[': windowBufferPosition->PageScroll(WindowBufferPosition::kPanelBack, true); break;
        case '}': windowBufferPosition->PageScroll(WindowBufferPosition::kPageForward, true); break;
        case ']': windowBufferPosition->PageScroll(WindowBufferPosition::kPanelForward, true); break;
        case 's': mainWindow->ToggleScales(); break;
        default: break;
    }
    // Control-1 alone, without any other modifier or lock, and not during a take.
    if (!recording && modifiers == controlKey && character == '1') {
        windowBufferPosition->ResetToBeginning();
        mainWindow->RedrawWholeWindow();
        windowBufferPosition->UpdateTimeIndexText();
        windowBufferPosition->WriteTotalTime();
    }
}

OSStatus MainObject::MouseMovedHandler(EventHandlerCallRef, EventRef event, void* userData) {
    Point where;
    WindowRef window = nullptr;
    GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
    GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr, &window);
    auto* self = static_cast<MainObject*>(userData);
    if (self->cursorReadout) self->cursorReadout->PointerMoved(window, where);
    return noErr;
}

void MainObject::DoAboutBox() {
    IBNibRef nib;
    if (CreateNibReference("main", &nib) != noErr) return;
    WindowRef window = nullptr;
    const OSStatus created = CreateWindowFromNib(nib, "AboutBox", &window);
    DisposeNibReference(nib);
    if (created != noErr) return;
    ShowWindow(window);
    InstallStandardEventHandler(GetWindowEventTarget(window));
    const EventTypeSpec aboutBoxEvents[] = {{kEventClassControl, kEventControlHit},
                                            {kEventClassWindow, kEventWindowClose}};
    InstallEventHandler(GetWindowEventTarget(window), AboutBoxHandler, 2, aboutBoxEvents, window, nullptr);
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(window);
    for (const char* family : {"Gadget", "Helvetica", "Times", "Geneva", "Courier", "Monaco"}) {
        short fontNum = 0;
        GetFNum(PString(family), &fontNum);
        if (fontNum != 0) {
            TextFont(fontNum);
            break;
        }
    }
    const Rect pictureFrame = MakeRect(160, 0, 230, 340);
    DrawPicture(GetPicture(128), &pictureFrame);
    TextSize(36);
    TextFace(bold | italic);
    ForeColor(blackColor);
    MoveTo(32, 130);
    DrawString(PString("TarvolinLive"));
    ForeColor(greenColor);
    MoveTo(30, 128);
    DrawString(PString("Tarvolin"));
    ForeColor(redColor);
    DrawString(PString("Live"));
    SetPort(saved);
    RunAppModalLoopForWindow(window);
    DisposeWindow(window);
    SelectWindow(mainWindow->GetMainWindow());
}

// The OK button (ID 1) and the close button end the about box alike.
OSStatus MainObject::AboutBoxHandler(EventHandlerCallRef call, EventRef event, void* userData) {
    WindowRef window = static_cast<WindowRef>(userData);
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlHit) {
        ControlRef control = nullptr;
        GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                          &control);
        ControlID id{};
        GetControlID(control, &id);
        if (id.id == 1) QuitAppModalLoopForWindow(window);
    }
    if (GetEventClass(event) == kEventClassWindow && GetEventKind(event) == kEventWindowClose) {
        QuitAppModalLoopForWindow(window);
    }
    CallNextEventHandler(call, event);
    return noErr;
}
