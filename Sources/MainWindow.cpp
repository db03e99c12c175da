// The main window's panels: placing live transforms, whole redraws, paging
// during a take, and the window's own events.
#include "MainWindow.h"

#include "DataWindow.h"
#include "GWorldWrapper.h"
#include "LivePage.h"
#include "MainWindowSelection.h"
#include "PageOverlay.h"
#include "RamSoundBuffer.h"
#include "ScaleWindows.h"
#include "SoundAnalyzer.h"
#include "SoundSourceInterface.h"
#include "SpectrumPlotter.h"
#include "WaveFormPlotter.h"
#include "WindowBufferPosition.h"

namespace {

// The handler for this list is installed with a count of 4, which must stay equal to the number of
// entries here.
const EventTypeSpec kMainWindowEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                           {kEventClassWindow, kEventWindowClickContentRgn},
                                           {kEventClassWindow, kEventWindowBoundsChanged},
                                           {kEventClassWindow, kEventWindowZoom}};
const EventTypeSpec kCloseEvent[] = {{kEventClassWindow, kEventWindowClose}};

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
        // Both callbacks read soundAnalyzer, which is null until SetSoundAnalyzer, so the scales
        // may ask for geometry or settings only after that call. The view is a local copy in which
        // the colour map is replaced by the one currently shown.
        scaleWindows = new ScaleWindows(nib, theWindow, [this] { return GetPageGeometry(); }, [this] {
            ViewSettings shown = soundAnalyzer->GetView();
            shown.map = soundAnalyzer->GetColourMapShown();
            return shown;
        });
        DisposeNibReference(nib);
    }
    const Rect windowBounds = WindowBounds();
    gww = new GWorldWrapper(32, windowBounds, -1);
    inverseGww = new GWorldWrapper(32, windowBounds, -1);
    // The images already have the window's size; this call is still needed because it paints
    // inverseGww black.
    ResizeGWorlds();
    waveFormPlotter = new WaveFormPlotter();
    spectrumPlotter = new SpectrumPlotter();
    mainWindowSelection = new MainWindowSelection(theWindow);
    mainWindowSelection->SetMainWindow(this);
    windowBufferPosition = new WindowBufferPosition();
    windowBufferPosition->SetMainWindow(this);
    windowBufferPosition->SetMainWindowSelection(mainWindowSelection);
    // The callbacks capture this and read the members when they run, so the live page follows
    // later changes. soundSourceInterface is set only after construction, hence its null test:
    // until then no recording is reported.
    livePage = new LivePage({[this] { return soundSourceInterface && soundSourceInterface->GetIsRecording(); },
                             [this] { return windowBufferPosition->GetWindowPositionInBuffer(); },
                             [this](SInt32 position) { windowBufferPosition->SetWindowStartToBufferPos(position); }});
}

// The live page goes before windowBufferPosition, which its callbacks use. The buffer, analyzer,
// sound source, data window and overlay were handed in from outside and are not deleted here.
MainWindow::~MainWindow() {
    DisposeWindow(theWindow);
    delete gww;
    delete waveFormPlotter;
    delete spectrumPlotter;
    delete livePage;
    delete windowBufferPosition;
    delete mainWindowSelection;
    delete inverseGww;
    delete scaleWindows;
}

// The buffer stays the caller's. It is passed on to the objects made in the constructor, so they
// all read the same recording; a new helper that reads samples must be added here too.
void MainWindow::SetRamSoundBuffer(RamSoundBuffer* buffer) {
    ramSoundBuffer = buffer;
    TL_ASSERT(windowBufferPosition);
    windowBufferPosition->SetRamSoundBuffer(buffer);
    TL_ASSERT(waveFormPlotter);
    waveFormPlotter->SetRamSoundBuffer(buffer);
    TL_ASSERT(spectrumPlotter);
    spectrumPlotter->SetRamSoundBuffer(buffer);
}

// GetPageGeometry goes through the analyzer, so this must be called before anything is drawn,
// clicked or resized. The selection needs it as well, for the panel height while dragging.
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

// GetPortBounds fills the local and returns a pointer to it; the dereference copies the value out
// before the local ends.
Rect MainWindow::WindowBounds() const {
    Rect bounds;
    return *GetPortBounds(GetWindowPort(theWindow), &bounds);
}

// Worked out anew on every call, so a resize or a changed setting takes effect without any notice.
// Drawing code keeps one result in a local, so that a single pass uses one grid.
PageGeometry MainWindow::GetPageGeometry() const { return soundAnalyzer->GetPageGeometry(WindowBounds()); }

SInt32 MainWindow::GetTransformWindowIndex() const { return livePage->GetNextPlace(); }

// Both images must match the window exactly, as the drawing methods assert. The black fill is what
// RedrawRect copies from to invert a selection, so it is painted again after each resize. The
// contents of gww are left to the caller to redraw.
void MainWindow::ResizeGWorlds() {
    const Rect windowBounds = WindowBounds();
    gww->UpdateGWorldFromRect(windowBounds);
    inverseGww->UpdateGWorldFromRect(windowBounds);
    inverseGww->StartUsingGWorld();
    ForeColor(blackColor);
    PaintRect(&windowBounds);
    inverseGww->FinishUsingGWorld();
}

// Only while recording and on the live page: the redraw at the end of a take,
// and the return to the live page, draw it anyway.
void MainWindow::RedrawOverlayAt(int64_t position) {
    if (!overlay || !livePage->IsRecording() || !GetShowsLivePage()) return;
    const PageGeometry page = GetPageGeometry();
    const int64_t pageStart = windowBufferPosition->GetWindowPositionInBuffer();
    const int64_t place = page.PlaceOfSample(pageStart, position);
    if (place < 0 || place >= livePage->GetNextPlace()) return;  // drawn over when it is placed
    gww->StartUsingGWorld();
    // The overlay returns the rectangle it touched, and only that part is copied to the window; an
    // empty one means there is nothing to copy.
    const Rect drawn = overlay->DrawOverPlace(page, place, page.FirstSample(pageStart, place));
    gww->FinishUsingGWorld();
    if (drawn.bottom > drawn.top) gww->CopyWorldBits(drawn, drawn, GetWindowPort(theWindow));
}

void MainWindow::EraseWholeWindow() {
    // EraseRect paints in the current port, which may be another window or an offscreen image.
    SetPortWindowPort(theWindow);
    const Rect windowBounds = WindowBounds();
    EraseRect(&windowBounds);
    livePage->Restart();
}

void MainWindow::RedrawWholeWindow() {
    gww->StartUsingGWorld();
    const Rect bounds = gww->GetDim();
    // The bounds come from the window's own port and not from the current one, so asking for the
    // geometry is right even while gww is being drawn into.
    const PageGeometry page = GetPageGeometry();
    // Rows below the last whole panel belong to no panel; smaller panels may
    // have drawn there before.
    const Rect belowPanels =
        MakeRect(SInt16(page.Panels() * page.GetPanelSize()), 0, bounds.bottom, bounds.right);
    EraseRect(&belowPanels);
    const int64_t pageStart = windowBufferPosition->GetWindowPositionInBuffer();
    if (plotType == kWaveForm) {
        waveFormPlotter->RedrawWholeImage(bounds, long(pageStart));
    } else {
        spectrumPlotter->RedrawWholeImage(bounds, long(pageStart));
    }
    // The overlay comes after the plotter, which would otherwise paint over it, and covers only
    // places with a whole recorded transform.
    if (overlay) overlay->DrawOverPage(page, pageStart, page.WholePlaces(pageStart, ramSoundBuffer->GetBufferNumRecordedShorts()));
    gww->FinishUsingGWorld();
    const Rect windowBounds = WindowBounds();
    TL_ASSERT(windowBounds.left == bounds.left && windowBounds.top == bounds.top &&
              windowBounds.right == bounds.right && windowBounds.bottom == bounds.bottom);
    gww->CopyWorldBits(windowBounds, GetWindowPort(theWindow));
    // The copy has just overwritten the inverted pixels in the window, so the selection must be
    // shown again after it.
    mainWindowSelection->Redraw();
    // What lies under the pointer may have moved, or changed its scale.
    if (redrawnListener) redrawnListener();
}

void MainWindow::RedrawShownPage() {
    if (livePage->IsRecording()) ResumeLivePlacement();
    RedrawWholeWindow();
}

bool MainWindow::GetShowsLivePage() const { return livePage->GetShowsLivePage(); }

SInt32 MainWindow::GetLivePagePosition() const { return livePage->GetPosition(); }

void MainWindow::LeaveLivePage() { livePage->Leave(); }

void MainWindow::ReturnToLivePage() {
    // Transforms that arrived while another page was shown took their places without being drawn,
    // so the page has to be plotted again from the buffer.
    if (livePage->Return()) RedrawShownPage();
}

// Puts the live placement where it would be had the take been drawn live
// from its page's start with the settings and the window of now.
void MainWindow::ResumeLivePlacement() {
    const int64_t next = livePage->Resume(GetPageGeometry(), ramSoundBuffer->GetBufferNumRecordedShorts());
    // Zero is a valid index and is passed on; a negative result leaves the analyzer's index as it
    // is.
    if (next >= 0) soundAnalyzer->SetNextTransformIndex(int(next));
}

// A window shorter than one panel, or without width, has no place: live
// transforms are then skipped instead of paging on every one of them. Off the
// live page, the placement goes on without drawing.
void MainWindow::RedrawOneTransform(SInt32 bufferIndex, bool wrapWhenFull) {
    // A transform that starts before the live page has no column on it and must not use up a
    // place.
    if (bufferIndex < GetLivePagePosition()) return;
    const Rect bounds = gww->GetDim();
    const Rect windowBounds = WindowBounds();
    TL_ASSERT(windowBounds.left == bounds.left && windowBounds.top == bounds.top &&
              windowBounds.right == bounds.right && windowBounds.bottom == bounds.bottom);
    const int64_t capacity = GetPageGeometry().Places();
    if (capacity == 0) return;
    // Places count from 0: with a capacity of 1000 the last is 999, and a next place of 1000 means
    // the page is full. The transform that found no room then becomes the first of the new page.
    if (livePage->GetNextPlace() >= capacity) {
        if (!wrapWhenFull) return;
        livePage->StartPage(bufferIndex);
        if (GetShowsLivePage()) EraseWholeWindow();
    }
    // The place is taken whether or not the live page is shown; otherwise later transforms would
    // land too far left once the user returns.
    const SInt32 place = livePage->TakePlace();
    if (GetShowsLivePage()) DrawPlace(place, bufferIndex);
}

void MainWindow::DrawPlace(SInt32 place, SInt32 bufferIndex) {
    const PageGeometry page = GetPageGeometry();
    const Rect column = page.PlaceColumn(place);
    // The column must lie in a whole panel. With a height of 700 and panels of 256 the limit is
    // 444, so tops 0 and 256 pass and 512 does not.
    TL_ASSERT(column.top <= page.GetHeight() - page.GetPanelSize());
    gww->StartUsingGWorld();
    // The index counts 16-bit samples, not bytes.
    const int16_t* samples = ramSoundBuffer->GetStart() + bufferIndex;
    if (plotType == kWaveForm) {
        waveFormPlotter->RedrawOneTransform(samples, page.GetTransformSize(), page.GetBandwidth(), column.top,
                                            column.left, page.GetPanelSize());
    } else {
        spectrumPlotter->RedrawOneTransform(samples, page.GetTransformSize(), page.GetBandwidth(), column.top,
                                            column.left, page.GetPanelSize());
    }
    if (overlay) overlay->DrawOverPlace(page, place, bufferIndex);
    gww->FinishUsingGWorld();
    // Only the new column is copied, which keeps the cost of each live transform small.
    gww->CopyWorldBits(column, column, GetWindowPort(theWindow));
}

void MainWindow::RedrawScales() {
    // scaleWindows stays null when the nib could not be opened, so each of the scale methods tests
    // it first.
    if (scaleWindows) scaleWindows->Redraw();
}

void MainWindow::EraseScales() {
    if (scaleWindows) scaleWindows->Erase();
}

void MainWindow::ToggleScales() {
    if (scaleWindows) scaleWindows->Toggle();
}

bool MainWindow::GetScalesShown() const { return scaleWindows && scaleWindows->GetShown(); }

WindowRef MainWindow::GetFreqScaleWindow() const { return scaleWindows ? scaleWindows->GetFreqScaleWindow() : nullptr; }

WindowRef MainWindow::GetTimeScaleWindow() const { return scaleWindows ? scaleWindows->GetTimeScaleWindow() : nullptr; }

void MainWindow::SwitchBetweenWaveFormAndSpectrum() {
    plotType = plotType == kWaveForm ? kSpectrum : kWaveForm;
    RedrawShownPage();
}

// Without a whole panel or without width there is no place to click on.
void MainWindow::ProcessOptionClick(Point where) {
    const PageGeometry page = GetPageGeometry();
    if (page.Panels() == 0 || page.GetWidth() == 0) return;
    // For example, with panels 256 high, a width of 1000 and 256000 samples per panel, a click at
    // row 300, column 500 gives panel 1 and an offset of 256000 + 128000 = 384000 samples.
    const int64_t panelIndex = where.v / page.GetPanelSize();
    const int64_t perPanel = page.PageSamples() / page.Panels();
    // In 64 bits: one click low in a window thousands of pixels each way moves
    // more than 2^31 samples. The new position is held to the recording.
    const int64_t offset = perPanel * panelIndex + where.h * perPanel / page.GetWidth();
    windowBufferPosition->GoTo(windowBufferPosition->GetWindowPositionInBuffer() + offset);
}

// The selection is inverted in the window only, so a plain copy from gww takes it away without
// plotting anything again.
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
    // Returning noErr keeps the standard handler from disposing of the window, which the
    // destructor does.
    return noErr;
}

// A move alone changes nothing that is drawn.
void MainWindow::BoundsChanged(EventRef event) {
    // Starting with the size flag set means that an event whose attributes cannot be read is
    // treated as a resize.
    UInt32 attributes = kWindowBoundsChangeSizeChanged;
    GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof attributes, nullptr, &attributes);
    if (!(attributes & kWindowBoundsChangeSizeChanged)) return;
    // The images are resized first, because the redraw asserts that they match the window.
    ResizeGWorlds();
    RedrawShownPage();
    dataWindow->WriteResolution();
}

void MainWindow::ContentClicked(EventRef event) {
    UInt32 modifiers = 0;
    Point where{};
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
    // The event gives global coordinates, and GlobalToLocal converts them for the current port, so
    // the clicked window's port must be set first.
    SetPortWindowPort(GetEventWindow(event));
    GlobalToLocal(&where);
    // Any modifier key moves the window start. A plain click starts a selection, which reads the
    // mouse position itself.
    if (modifiers != 0) {
        ProcessOptionClick(where);
    } else {
        mainWindowSelection->ProcessMouseDown();
    }
}

OSStatus MainWindow::MainWindowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    // The handler is static, so the window comes back through the userData given at installation.
    auto* self = static_cast<MainWindow*>(userData);
    switch (GetEventKind(event)) {
        case kEventWindowBoundsChanged: self->BoundsChanged(event); break;
        case kEventWindowClickContentRgn: self->ContentClicked(event); break;
        case kEventWindowDrawContent: self->RedrawWholeWindow(); break;
        default: break;
    }
    return noErr;
}
