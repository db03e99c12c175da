#include "MainWindow.h"

#include "CursorReadout.h"
#include "DataWindow.h"
#include "DropoutList.h"
#include "GWorldWrapper.h"
#include "MainWindowSelection.h"
#include "PlaceWalk.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "SoundSourceInterface.h"
#include "SpectrumPlotter.h"
#include "WaveFormPlotter.h"
#include "WindowBufferPosition.h"

#include <algorithm>

namespace {

// Pixels of the red tick that marks a dropout's column, from the panel's top.
constexpr short kDropoutTickLength = 5;

const EventTypeSpec kMainWindowEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                           {kEventClassWindow, kEventWindowClickContentRgn},
                                           {kEventClassWindow, kEventWindowBoundsChanged},
                                           {kEventClassWindow, kEventWindowZoom}};
const EventTypeSpec kCloseEvent[] = {{kEventClassWindow, kEventWindowClose}};
const EventTypeSpec kScalesEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                       {kEventClassWindow, kEventWindowBoundsChanged},
                                       {kEventClassWindow, kEventWindowClose}};

WindowRef EventWindow(EventRef event) {
    WindowRef window = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
    return window;
}

}  // namespace

MainWindow::MainWindow() {
    IBNibRef nib;
    if (CreateNibReference("main", &nib) == noErr) {
        if (CreateWindowFromNib(nib, "MainWindow", &theWindow) == noErr) {
            ShowWindow(theWindow);
            InstallStandardEventHandler(GetWindowEventTarget(theWindow));
            InstallEventHandler(GetWindowEventTarget(theWindow), MainWindowCloseHandler, 1, kCloseEvent, this,
                                nullptr);
            InstallEventHandler(GetWindowEventTarget(theWindow), MainWindowEventHandler, 4, kMainWindowEvents, this,
                                nullptr);
        }
        for (auto [name, window] : {std::pair{"FreqScale", &freqScaleWindow}, {"TimeScale", &timeScaleWindow}}) {
            if (CreateWindowFromNib(nib, name, window) != noErr) continue;
            scalesShown ? ShowWindow(*window) : HideWindow(*window);
            InstallEventHandler(GetWindowEventTarget(*window), ScalesWindowEventHandler, 3, kScalesEvents, this,
                                nullptr);
        }
        DisposeNibReference(nib);
    }
    const Rect windowBounds = WindowBounds();
    gww = new GWorldWrapper(32, windowBounds, -1);
    inverseGww = new GWorldWrapper(32, windowBounds, -1);
    ResizeGWorlds();
    waveFormPlotter = new WaveFormPlotter();
    spectrumPlotter = new SpectrumPlotter();
    mainWindowSelection = new MainWindowSelection(theWindow);
    mainWindowSelection->SetMainWindow(this);
    windowBufferPosition = new WindowBufferPosition();
    windowBufferPosition->SetMainWindow(this);
    windowBufferPosition->SetMainWindowSelection(mainWindowSelection);
    transformOverlapScaler = sTransformOverlapScaler;
}

MainWindow::~MainWindow() {
    DisposeWindow(theWindow);
    delete gww;
    delete waveFormPlotter;
    delete spectrumPlotter;
    delete windowBufferPosition;
    delete mainWindowSelection;
    delete inverseGww;
    DisposeWindow(freqScaleWindow);
    DisposeWindow(timeScaleWindow);
}

void MainWindow::SetRamSoundBuffer(RamSoundBuffer* buffer) {
    ramSoundBuffer = buffer;
    TL_ASSERT(windowBufferPosition);
    windowBufferPosition->SetRamSoundBuffer(buffer);
    TL_ASSERT(waveFormPlotter);
    waveFormPlotter->SetRamSoundBuffer(buffer);
    TL_ASSERT(spectrumPlotter);
    spectrumPlotter->SetRamSoundBuffer(buffer);
}

void MainWindow::SetSoundAnalyzer(SoundAnalyzer* analyzer) {
    soundAnalyzer = analyzer;
    TL_ASSERT(waveFormPlotter);
    waveFormPlotter->SetSoundAnalyzer(analyzer);
    TL_ASSERT(spectrumPlotter);
    spectrumPlotter->SetSoundAnalyzer(analyzer);
    TL_ASSERT(mainWindowSelection);
    mainWindowSelection->SetSoundAnalyzer(analyzer);
}

WindowBufferPosition* MainWindow::GetWindowBufferPosition() const {
    TL_ASSERT(windowBufferPosition);
    return windowBufferPosition;
}

RamSoundBufferProgressBar* MainWindow::GetRamSoundBufferProgressBar() const {
    TL_ASSERT(windowBufferPosition);
    return windowBufferPosition->GetRamSoundBufferProgressBar();
}

MainWindowSelection* MainWindow::GetMainWindowSelection() const {
    TL_ASSERT(mainWindowSelection);
    return mainWindowSelection;
}

Rect MainWindow::WindowBounds() const {
    Rect bounds;
    return *GetPortBounds(GetWindowPort(theWindow), &bounds);
}

SInt32 MainWindow::GetNumberOfPanels() { return WindowBounds().bottom / soundAnalyzer->GetPanelSize(); }

SInt32 MainWindow::CalculateNumSamplesPerTransform() {
    numSamplesPerTransform = soundAnalyzer->GetTransformSize() * soundAnalyzer->GetBandwidth();
    return numSamplesPerTransform;
}

int64_t MainWindow::CalculateWindowRangeInBufferShorts() {
    const Rect bounds = WindowBounds();
    numberOfPanels = bounds.bottom / soundAnalyzer->GetPanelSize();
    numTransformsInWindow = bounds.right * numberOfPanels;
    windowRangeInBufferShorts =
        int64_t(numTransformsInWindow) * CalculateNumSamplesPerTransform() / transformOverlapScaler;
    return windowRangeInBufferShorts;
}

SInt32 MainWindow::CalculatePanelRangeInBufferShorts() {
    panelWidth = WindowBounds().right;
    panelRangeInBufferShorts = panelWidth * CalculateNumSamplesPerTransform() / transformOverlapScaler;
    return panelRangeInBufferShorts;
}

void MainWindow::ResizeGWorlds() {
    const Rect windowBounds = WindowBounds();
    gww->UpdateGWorldFromRect(windowBounds);
    inverseGww->UpdateGWorldFromRect(windowBounds);
    inverseGww->StartUsingGWorld();
    ForeColor(blackColor);
    PaintRect(&windowBounds);
    inverseGww->FinishUsingGWorld();
}

// Places fill the panels like lines of text.
Point MainWindow::PlaceTop(SInt32 place) const {
    const SInt32 width = gww->GetDim().right;
    return {SInt16((place / width) * soundAnalyzer->GetPanelSize()), SInt16(place % width)};
}

SInt32 MainWindow::HopInBufferShorts() { return CalculateNumSamplesPerTransform() / transformOverlapScaler; }

// The place whose transform begins in the hop before the dropout's position,
// so the tick stands where the sound changes.
void MainWindow::MarkDropout(int64_t position) {
    if (!soundSourceInterface->GetIsRecording()) return;  // the redraw at the end shows it
    if (!GetShowsLivePage()) return;                       // the return to live redraws it
    const int64_t windowPos = windowBufferPosition->GetWindowPositionInBuffer();
    if (position < windowPos) return;
    const int64_t place = (position - windowPos) / HopInBufferShorts();
    if (place >= transformWindowIndex) return;  // ticked when it is placed
    gww->StartUsingGWorld();
    DrawDropoutTick(SInt32(place));
    gww->FinishUsingGWorld();
    const Point top = PlaceTop(SInt32(place));
    const Rect tick = MakeRect(top.v, top.h, top.v + kDropoutTickLength, top.h + 1);
    gww->CopyWorldBits(tick, tick, GetWindowPort(theWindow));
}

void MainWindow::DrawDropoutTick(SInt32 place) {
    const Point top = PlaceTop(place);
    ForeColor(redColor);
    MoveTo(top.h, top.v);
    Line(0, kDropoutTickLength - 1);
    ForeColor(blackColor);
}

// Only places that show a whole transform of the take get a tick.
void MainWindow::DrawDropoutTicks() {
    if (!dropoutList) return;
    const int64_t windowPos = windowBufferPosition->GetWindowPositionInBuffer();
    const int64_t drawn = PlacesWithWholeTransforms(*soundAnalyzer, *ramSoundBuffer, gww->GetDim(), long(windowPos));
    const int64_t hop = HopInBufferShorts();
    for (const SoundInputDropout& dropout : dropoutList->GetDropouts()) {
        if (dropout.position < windowPos) continue;
        const int64_t place = (dropout.position - windowPos) / hop;
        if (place < drawn) DrawDropoutTick(SInt32(place));
    }
}

void MainWindow::EraseWholeWindow() {
    SetPortWindowPort(theWindow);
    const Rect windowBounds = WindowBounds();
    EraseRect(&windowBounds);
    transformWindowIndex = 0;
    browsingTake = false;
}

void MainWindow::RedrawWholeWindow() {
    gww->StartUsingGWorld();
    const Rect bounds = gww->GetDim();
    // Rows below the last whole panel belong to no panel; smaller panels may
    // have drawn there before.
    const int panelSize = soundAnalyzer->GetPanelSize();
    const Rect belowPanels = MakeRect(SInt16(bounds.bottom / panelSize * panelSize), 0, bounds.bottom, bounds.right);
    EraseRect(&belowPanels);
    if (plotType == kWaveForm) {
        waveFormPlotter->RedrawWholeImage(bounds, windowBufferPosition->GetWindowPositionInBuffer());
    } else {
        spectrumPlotter->RedrawWholeImage(bounds, windowBufferPosition->GetWindowPositionInBuffer());
    }
    DrawDropoutTicks();
    gww->FinishUsingGWorld();
    const Rect windowBounds = WindowBounds();
    TL_ASSERT(windowBounds.left == bounds.left && windowBounds.top == bounds.top &&
              windowBounds.right == bounds.right && windowBounds.bottom == bounds.bottom);
    gww->CopyWorldBits(windowBounds, GetWindowPort(theWindow));
    mainWindowSelection->Redraw();
    // What lies under the pointer may have moved, or changed its scale.
    if (cursorReadout) cursorReadout->Refresh();
}

void MainWindow::RedrawShownPage() {
    if (IsRecording()) ResumeLivePlacement();
    RedrawWholeWindow();
}

bool MainWindow::IsRecording() const { return soundSourceInterface && soundSourceInterface->GetIsRecording(); }

bool MainWindow::GetShowsLivePage() const { return !(browsingTake && IsRecording()); }

SInt32 MainWindow::GetLivePagePosition() const {
    return GetShowsLivePage() ? windowBufferPosition->GetWindowPositionInBuffer() : livePagePosition;
}

// On the live page the window position follows it; off it, only the live
// page's own start moves.
void MainWindow::SetLivePagePosition(SInt32 position) {
    if (GetShowsLivePage()) {
        windowBufferPosition->SetWindowStartToBufferPos(position);
    } else {
        livePagePosition = position;
    }
}

void MainWindow::LeaveLivePage() {
    if (!GetShowsLivePage() || !IsRecording()) return;
    livePagePosition = windowBufferPosition->GetWindowPositionInBuffer();
    browsingTake = true;
}

void MainWindow::ReturnToLivePage() {
    if (!IsRecording()) return;
    const SInt32 live = GetLivePagePosition();
    browsingTake = false;
    windowBufferPosition->SetWindowStartToBufferPos(live);
    RedrawShownPage();
}

// Puts the live placement where it would be had the take been drawn live
// from its page's start with the settings and the window of now: the page
// moves on by whole window ranges while a transform lies beyond it, and the
// next place and transform follow the last whole transform on the page. A
// whole redraw of that page then draws exactly the columns placed so far.
void MainWindow::ResumeLivePlacement() {
    const Rect bounds = WindowBounds();
    const int64_t capacity = int64_t(bounds.right) * (bounds.bottom / soundAnalyzer->GetPanelSize());
    if (capacity == 0) return;
    const int64_t span = CalculateNumSamplesPerTransform();
    const int64_t hop = span / transformOverlapScaler;
    const int64_t range = capacity * hop;
    const int64_t recorded = ramSoundBuffer->GetBufferNumRecordedShorts();
    int64_t page = GetLivePagePosition();
    if (page + span <= recorded) page += (recorded - span - page) / range * range;
    const int64_t whole = page + span <= recorded ? (recorded - span - page) / hop + 1 : 0;
    transformWindowIndex = SInt32(std::min(whole, capacity));
    if (page != GetLivePagePosition()) SetLivePagePosition(SInt32(page));
    soundAnalyzer->SetNextTransformIndex(int(page + transformWindowIndex * hop));
}

// A window shorter than one panel, or without width, has no place: live
// transforms are then skipped instead of paging on every one of them. Off the
// live page, the placement goes on without drawing.
void MainWindow::RedrawOneTransform(SInt32 bufferIndex, bool wrapWhenFull) {
    if (bufferIndex < GetLivePagePosition()) return;
    const Rect bounds = gww->GetDim();
    const Rect windowBounds = WindowBounds();
    TL_ASSERT(windowBounds.left == bounds.left && windowBounds.top == bounds.top &&
              windowBounds.right == bounds.right && windowBounds.bottom == bounds.bottom);
    const SInt32 windowWidth = bounds.right, windowHeight = bounds.bottom;
    const int panelSize = soundAnalyzer->GetPanelSize();
    const int transformSize = soundAnalyzer->GetTransformSize();
    const int bandwidth = soundAnalyzer->GetBandwidth();
    const SInt32 capacity = windowWidth * (windowHeight / panelSize);
    if (capacity == 0) return;
    if (transformWindowIndex >= capacity) {
        if (!wrapWhenFull) return;
        SetLivePagePosition(bufferIndex);
        transformWindowIndex = 0;
        if (GetShowsLivePage()) EraseWholeWindow();
    }
    const SInt32 place = transformWindowIndex++;
    if (!GetShowsLivePage()) return;
    const Point top = PlaceTop(place);
    const SInt32 xCoord = top.h, yCoord = top.v;
    TL_ASSERT(yCoord <= windowHeight - panelSize);
    gww->StartUsingGWorld();
    const int16_t* samples = ramSoundBuffer->GetStart() + bufferIndex;
    if (plotType == kWaveForm) {
        waveFormPlotter->RedrawOneTransform(samples, transformSize, bandwidth, yCoord, xCoord, panelSize);
    } else {
        spectrumPlotter->RedrawOneTransform(samples, transformSize, bandwidth, yCoord, xCoord, panelSize);
    }
    if (dropoutList && dropoutList->AnyIn(bufferIndex, bufferIndex + HopInBufferShorts())) DrawDropoutTick(place);
    gww->FinishUsingGWorld();
    const Rect column = MakeRect(yCoord, xCoord, yCoord + panelSize, xCoord + 1);
    gww->CopyWorldBits(column, column, GetWindowPort(theWindow));
}

// Sizing and placing the scale windows reports their new bounds, which asks
// for this redraw again; the redraw under way draws everything once, so the
// nested request has nothing to add (and would draw the text twice over).
void MainWindow::RedrawScales() {
    if (!scalesShown || redrawingScales) return;
    redrawingScales = true;
    EraseScales();
    const int panelSize = soundAnalyzer->GetPanelSize();
    const int bandwidth = soundAnalyzer->GetBandwidth();
    const int transformSize = soundAnalyzer->GetTransformSize();
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(theWindow);
    Point origin{0, 0};
    LocalToGlobal(&origin);
    SetPort(saved);
    DrawFrequencyScale(origin, panelSize, bandwidth);
    DrawTimeScale(origin, transformSize, bandwidth);
    redrawingScales = false;
}

// Kilohertz labels of one panel's height; label 5 × step marks 20000 / bandwidth Hz.
void MainWindow::DrawFrequencyScale(Point origin, int panelSize, int bandwidth) {
    ShowWindow(freqScaleWindow);
    SizeWindow(freqScaleWindow, 26, SInt16(panelSize + 10), true);
    MoveWindow(freqScaleWindow, SInt16(origin.h + 16), SInt16(origin.v - 5), false);
    SelectWindow(freqScaleWindow);
    SetPortWindowPort(freqScaleWindow);
    const int step = (44100 / bandwidth) / 11025;
    ForeColor(blackColor);
    TextSize(9);
    const int h = (panelSize * 40000) / 44100;
    MoveTo(23, SInt16(panelSize + 4));
    LineTo(23, SInt16(panelSize - h + 4));
    for (int i = 0; i <= 5; ++i) {
        const int value = i * step;
        const int y = panelSize - (i * h) / 5 + 4;
        Str255 text;
        NumToString(value, text);
        MoveTo(value <= 9 ? 5 : 1, SInt16(y));
        DrawString(text);
        MoveTo(15, SInt16(y));
        LineTo(23, SInt16(y));
    }
}

// The width of 500 ms: one column per hop of transformSize × bandwidth / 2 samples.
void MainWindow::DrawTimeScale(Point origin, int transformSize, int bandwidth) {
    const int length = (transformOverlapScaler * (44100 / bandwidth)) / (transformSize * 2);
    ShowWindow(timeScaleWindow);
    SizeWindow(timeScaleWindow, SInt16(length + 20), 25, true);
    MoveWindow(timeScaleWindow, SInt16(origin.h + 65), SInt16(origin.v + 10), false);
    SelectWindow(timeScaleWindow);
    SetPortWindowPort(timeScaleWindow);
    ForeColor(blackColor);
    TextSize(9);
    MoveTo(10, 2);
    LineTo(SInt16(length + 10), 2);
    for (int j = 0; j <= 5; ++j) {
        const int x = (j * length) / 5 + 10;
        MoveTo(SInt16(x), 8);
        LineTo(SInt16(x), 2);
    }
    MoveTo(SInt16((2 * length) / 5 + 10), 20);
    DrawString(PString("500 ms"));
}

void MainWindow::EraseScales() {
    GrafPtr saved;
    GetPort(&saved);
    for (WindowRef window : {freqScaleWindow, timeScaleWindow}) {
        SetPortWindowPort(window);
        Rect bounds;
        EraseRect(GetPortBounds(GetWindowPort(window), &bounds));
    }
    SetPort(saved);
}

void MainWindow::ToggleScales() {
    scalesShown = !scalesShown;
    if (!scalesShown) {
        HideWindow(freqScaleWindow);
        HideWindow(timeScaleWindow);
    } else {
        RedrawScales();
    }
}

void MainWindow::SwitchBetweenWaveFormAndSpectrum() {
    plotType = plotType == kWaveForm ? kSpectrum : kWaveForm;
    RedrawShownPage();
}

// Without a whole panel or without width there is no place to click on.
void MainWindow::ProcessOptionClick(Point where) {
    const Rect windowBounds = WindowBounds();
    const SInt32 n = GetNumberOfPanels();
    if (n == 0 || windowBounds.right == 0) return;
    const int64_t panelIndex = where.v / soundAnalyzer->GetPanelSize();
    const int64_t perPanel = CalculateWindowRangeInBufferShorts() / n;
    // In 64 bits: one click low in a window thousands of pixels each way moves
    // more than 2^31 samples. The new position is held to the recording.
    const int64_t offset = perPanel * panelIndex + where.h * perPanel / windowBounds.right;
    windowBufferPosition->GoTo(windowBufferPosition->GetWindowPositionInBuffer() + offset);
}

void MainWindow::RedrawRect(Rect r, bool inverse) {
    if (inverse) {
        inverseGww->CopyWorldBitsInverse(r, r, GetWindowPort(theWindow));
    } else {
        gww->CopyWorldBits(r, r, GetWindowPort(theWindow));
    }
}

// The menu bar lives in this window, so closing it quits as the menu's quit does.
OSStatus MainWindow::MainWindowCloseHandler(EventHandlerCallRef, EventRef, void*) {
    ProcessHICommand(kHICommandQuit);
    return noErr;
}

OSStatus MainWindow::MainWindowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<MainWindow*>(userData);
    WindowRef window = EventWindow(event);
    switch (GetEventKind(event)) {
        case kEventWindowBoundsChanged: {
            // A move alone changes nothing that is drawn.
            UInt32 attributes = kWindowBoundsChangeSizeChanged;
            GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof attributes, nullptr,
                              &attributes);
            if (!(attributes & kWindowBoundsChangeSizeChanged)) break;
            self->ResizeGWorlds();
            self->RedrawShownPage();
            self->dataWindow->WriteResolution();
            break;
        }
        case kEventWindowClickContentRgn: {
            UInt32 modifiers = 0;
            Point where{};
            GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                              &modifiers);
            GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
            SetPortWindowPort(window);
            GlobalToLocal(&where);
            if (modifiers != 0) {
                self->ProcessOptionClick(where);
            } else {
                self->mainWindowSelection->ProcessMouseDown();
            }
            break;
        }
        case kEventWindowDrawContent:
            self->RedrawWholeWindow();
            break;
        default:
            break;
    }
    return noErr;
}

OSStatus MainWindow::ScalesWindowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<MainWindow*>(userData);
    switch (GetEventKind(event)) {
        case kEventWindowDrawContent:
        case kEventWindowBoundsChanged:
            self->RedrawScales();
            break;
        case kEventWindowClose:  // closing either scale is the same as toggling both off
            if (self->scalesShown) self->ToggleScales();
            break;
        default:
            break;
    }
    return noErr;
}
