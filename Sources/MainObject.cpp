// The application object: construction order, handlers, command dispatch,
// the idle cycle and the about box.
#include "MainObject.h"

#include "DataWindow.h"
#include "HelpWindow.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"
#include "SectionAnalyzer.h"
#include "SoundAnalyzer.h"
#include "SoundSourceInterface.h"
#include "WindowBufferPosition.h"

#include <algorithm>

EventLoopTimerRef MainObject::sIdleEventTimer = nullptr;

namespace {

constexpr double kIdleEventRatePerSec = 400.0;
constexpr char kEndCharacter = 4;

const char* const kInterfaceEntries[] = {
    "MainMenu",     "MainWindow",         "FreqScale",      "TimeScale",  "DataWindow",    "LevelsWindow",
    "WindBuffPos",  "AboutBox",           "TarvolinLive",   "HelpGettingStarted", "HelpParameters", "HelpMoving",
    "HelpFrequency", "HelpTime",          "HelpSection",    "HelpView",           "FrequencyWindow",
    "TimeWindow",   "HelpSelections"};

const std::pair<UInt32, HelpWindow::HelpType> kHelpCommands[] = {
    {'hsta', HelpWindow::kHelpGettingStarted}, {'hpar', HelpWindow::kHelpParameters}, {'hmov', HelpWindow::kHelpMoving},
    {'fqhp', HelpWindow::kHelpFrequency},      {'tmhp', HelpWindow::kHelpTime},
    {'schp', HelpWindow::kHelpSection},        {'vwhp', HelpWindow::kHelpView},
    {'slhp', HelpWindow::kHelpSelections}};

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
    ConnectCore();
    capabilities = new Capabilities(
        {soundSourceInterface, ramSoundBuffer, soundAnalyzer, mainWindow, dataWindow, sectionAnalyzer});
    ToolBoxInit();
    MenuBarInit();
    EventHandlersInit();
    dataWindow->WriteTransformSize();
    dataWindow->WriteBandwidth();
    dataWindow->WriteSaveRate();
    if (!resetSettings) capabilities->RestoreSettings();
    DoAboutBox();
    capabilities->OfferRecovery();
}

void MainObject::ConnectCore() {
    RamSoundBufferProgressBar* progressBar = mainWindow->GetRamSoundBufferProgressBar();
    soundSourceInterface->SetRamSoundBuffer(ramSoundBuffer);
    soundSourceInterface->SetMainWindow(mainWindow);
    soundSourceInterface->SetWindowBufferPosition(windowBufferPosition);
    soundSourceInterface->SetDataWindow(dataWindow);
    soundSourceInterface->SetRamSoundBufferProgressBar(progressBar);
    ramSoundBuffer->SetSoundAnalyzer(soundAnalyzer);
    ramSoundBuffer->SetRamSoundBufferProgressBar(progressBar);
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
}

// The capabilities that use the core go first; the take file and the
// dropouts, which the buffer and the input use, go after them. The help
// windows go before the main window they bring forward.
MainObject::~MainObject() {
    capabilities->Retire();
    delete soundSourceInterface;
    delete ramSoundBuffer;
    delete soundAnalyzer;
    delete sectionAnalyzer;
    delete helpWindow;
    delete mainWindow;
    delete dataWindow;
    delete capabilities;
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

// Only the item of the current state carries a mark.
void MainObject::SetSectionCheckMarks(bool include) {
    MenuRef menu = GetMenuHandle(kSectionMenuID);
    CheckMenuItem(menu, kIncludeSectionItem, include);
    CheckMenuItem(menu, kExcludeSectionItem, !include);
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
void MainObject::Run() {
    RunApplicationEventLoop();
    capabilities->Closing(takeGivenUp);
    RemoveIdleTimer();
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

void MainObject::OpenSoundFile(const QString& path) { capabilities->OpenSoundFile(path); }

// A new take replaces the one in the buffer, so an unsaved one is asked about first.
void MainObject::StartRecordingCommand() {
    if (!soundSourceInterface->GetIsRecording()) {
        if (!capabilities->MayStartTake()) return;
        soundSourceInterface->StartRecording();
        if (soundSourceInterface->GetIsRecording()) capabilities->TakeStarted();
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
    if (!capabilities->MayQuit()) return;
    takeGivenUp = true;
    QuitApplicationEventLoop();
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

// The commands of the core; every other one goes to the capabilities first,
// so that one of them may take over a section or help command that the core
// only knows as doing nothing.
void MainObject::DoCommand(UInt32 commandID) {
    SoundAnalyzer& analyzer = *soundAnalyzer;
    switch (commandID) {
        case 'abou': DoAboutBox(); break;
        case 'quit': QuitCommand(); break;
        case 'rec+': StartRecordingCommand(); break;
        case 'rec-': StopRecordingCommand(); break;
        case 'svaf': ramSoundBuffer->SaveAIFF(); break;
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
        default:
            if (!capabilities->DoCommand(commandID) && !DoSectionCommand(commandID)) DoHelpCommand(commandID);
            break;
    }
}

// The marks of menu 133 follow the include flag; the analyses themselves are
// capabilities.
bool MainObject::DoSectionCommand(UInt32 commandID) {
    if (commandID != 'insc' && commandID != 'exsc') return false;
    commandID == 'insc' ? sectionAnalyzer->IncludeSection() : sectionAnalyzer->ExcludeSection();
    SetSectionCheckMarks(commandID == 'insc');
    return true;
}

bool MainObject::DoHelpCommand(UInt32 commandID) {
    const auto found = std::find_if(std::begin(kHelpCommands), std::end(kHelpCommands),
                                    [&](const auto& command) { return command.first == commandID; });
    if (found != std::end(kHelpCommands)) helpWindow->ShowHelp(found->second);
    return found != std::end(kHelpCommands);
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

// Space ends a take. During a take the steps browse it, and End shows its
// live page again. Other keys, outside a take, go on to the capabilities.
void MainObject::DoKey(char character, UInt32 modifiers, bool repeat) {
    const bool recording = soundSourceInterface->GetIsRecording();
    if (recording && character == ' ') {
        soundSourceInterface->StopRecording();
        return;
    }
    if (!recording) capabilities->DoKey(character, repeat);
    switch (character) {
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
    if (self->capabilities) self->capabilities->PointerMoved(window, where);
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
