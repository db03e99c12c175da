/*
 * Keeps the place in the recording where the main window starts and runs the navigation window
 * that shows and changes it. Buttons and the typed time both end in GoTo, which either returns to
 * the live page or stores the new start, drops the selection and redraws. Positions count 16-bit
 * samples, called shorts, from the start of the buffer. The recording code moves the start by
 * SetWindowStartToBufferPos and ResetToBeginning instead. The buffer, main window and selection
 * must be set before any of these moves.
 */
#include "WindowBufferPosition.h"

#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"
#include "SoundSourceInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// At 44100 Hz mono this is 44100, which is why dividing a remainder by 441 below gives hundredths
// of a second.
constexpr SInt32 kShortsPerSecond = RamSoundBuffer::sSampleRate * RamSoundBuffer::sNumChannels;

// InstallEventHandler is told the number of entries as a plain 4, so the two must change together.
const EventTypeSpec kNavigationEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                           {kEventClassWindow, kEventWindowClickContentRgn},
                                           {kEventClassWindow, kEventWindowHandleContentClick},
                                           {kEventClassControl, kEventControlHit}};

// The ids in the table are the ones ProcessControlHit receives: 1 and 3 step back, 2 and 4 step
// forward.
struct StepButton {
    OSType signature;
    SInt32 id;
};
// Indexed by ScrollAmount.
constexpr StepButton kStepButtons[] = {{'pgbk', 1}, {'pnbk', 3}, {'pgfd', 2}, {'pnfd', 4}};

// Pads to two digits: 7 is drawn as 07, 123 as it is. A negative n would get its zero before the
// minus sign.
void DrawNumberWithLeadingZero(long n) {
    if (n <= 9) DrawString(PString("0"));
    Str255 text;
    NumToString(n, text);
    DrawString(text);
}

}  // namespace

WindowBufferPosition::WindowBufferPosition() {
    IBNibRef nib;
    if (CreateNibReference("main", &nib) == noErr) {
        if (CreateWindowFromNib(nib, "WindBuffPos", &theWindow) == noErr) {
            // It stays open until the main window is destroyed, so it has no close box.
            ChangeWindowAttributes(theWindow, kWindowNoAttributes, kWindowCloseBoxAttribute);
            ShowWindow(theWindow);
            InstallStandardEventHandler(GetWindowEventTarget(theWindow));
            InstallEventHandler(GetWindowEventTarget(theWindow), WindBuffPosWindEventHandler, 4, kNavigationEvents,
                                this, nullptr);
        }
        DisposeNibReference(nib);
    }
    // Made after the window, because the bar is given theWindow.
    ramSoundBufferProgressBar = new RamSoundBufferProgressBar(theWindow);
    ramSoundBufferProgressBar->SetWindowBufferPosition(this);
}

WindowBufferPosition::~WindowBufferPosition() {
    // A timer left running would call its handler with a pointer to this destroyed object.
    if (unhiliteButtonTimer) RemoveEventLoopTimer(unhiliteButtonTimer);
    DisposeWindow(theWindow);
    delete ramSoundBufferProgressBar;
}

void WindowBufferPosition::SetRamSoundBuffer(RamSoundBuffer* buffer) {
    ramSoundBuffer = buffer;
    TL_ASSERT(ramSoundBufferProgressBar);
    ramSoundBufferProgressBar->SetRamSoundBuffer(buffer);
}

void WindowBufferPosition::SetMainWindow(MainWindow* window) {
    mainWindow = window;
    TL_ASSERT(ramSoundBufferProgressBar);
    ramSoundBufferProgressBar->SetMainWindow(window);
}

RamSoundBufferProgressBar* WindowBufferPosition::GetRamSoundBufferProgressBar() const {
    TL_ASSERT(ramSoundBufferProgressBar);
    return ramSoundBufferProgressBar;
}

// The start at which the window's end meets the recording's end: 500000 shorts recorded and a
// window of 200000 give 300000. A recording shorter than the window gives 0.
SInt32 WindowBufferPosition::CalcLastPossibleWindowPosition() {
    const int64_t recorded = ramSoundBuffer->GetBufferNumRecordedShorts();
    return SInt32(std::max<int64_t>(recorded - mainWindow->CalculateWindowRangeInBufferShorts(), 0));
}

// A window without a whole panel has no panel step: it stays put.
int64_t WindowBufferPosition::PanelStep() {
    // Asked anew for every step; a range of 200000 shorts over 4 panels gives a step of 50000.
    numberOfPanels = mainWindow->GetNumberOfPanels();
    return numberOfPanels == 0 ? 0 : mainWindow->CalculateWindowRangeInBufferShorts() / numberOfPanels;
}

void WindowBufferPosition::ClearSelectionAndRedraw() {
    mainWindowSelection->SetNoSelection();
    mainWindow->RedrawWholeWindow();
    WriteTotalTime();
}

// Backward steps stop at 0, forward steps at the last possible window
// position. The sums are 64-bit: a large window's range alone can pass 2^31.
int64_t WindowBufferPosition::StepTarget(ScrollAmount amount) {
    const int64_t position = windowPositionInBuffer;
    switch (amount) {
        case kPageBack: return std::max<int64_t>(position - mainWindow->CalculateWindowRangeInBufferShorts(), 0);
        case kPanelBack: return std::max<int64_t>(position - PanelStep(), 0);
        case kPageForward:
            return std::min<int64_t>(position + mainWindow->CalculateWindowRangeInBufferShorts(),
                                     CalcLastPossibleWindowPosition());
        case kPanelForward: return std::min<int64_t>(position + PanelStep(), CalcLastPossibleWindowPosition());
    }
    return position;
}

bool WindowBufferPosition::IsRecording() const {
    return soundSourceInterface && soundSourceInterface->GetIsRecording();
}

// Only a forward step during a recording can reach the live page. From 100000, a step of 200000
// lands on 300000 and so reaches a live page at 280000. A target past the last possible position
// counts too, so the step joins the live page instead of stopping short of it.
bool WindowBufferPosition::StepReachesLivePage(ScrollAmount amount) {
    if (!IsRecording() || amount == kPageBack || amount == kPanelBack) return false;
    const int64_t step = amount == kPageForward ? mainWindow->CalculateWindowRangeInBufferShorts() : PanelStep();
    const int64_t target = windowPositionInBuffer + step;
    return target >= mainWindow->GetLivePagePosition() || target > CalcLastPossibleWindowPosition();
}

void WindowBufferPosition::PageScroll(ScrollAmount amount, bool highlightButton) {
    const int64_t target = StepReachesLivePage(amount) ? mainWindow->GetLivePagePosition() : StepTarget(amount);
    if (highlightButton) {
        const ControlID id{kStepButtons[amount].signature, kStepButtons[amount].id};
        ControlRef button;
        if (GetControlByID(theWindow, &id, &button) == noErr) {
            HiliteControl(button, kControlButtonPart);
            // One timer serves all four buttons, so a further step while it is pending installs no
            // second one.
            if (!unhiliteButtonTimer) {
                InstallEventLoopTimer(GetMainEventLoop(), 0, 0.5, UnhiliteButtonEventHandler, this,
                                      &unhiliteButtonTimer);
            }
        }
        // Puts the highlight on the screen before GoTo starts redrawing the main window.
        QDFlushPortBuffer(GetWindowPort(theWindow), nullptr);
    }
    GoTo(target);
}

// Only an exact match during a recording counts as the live page, so PageScroll passes the main
// window's own live position.
void WindowBufferPosition::GoTo(int64_t position) {
    const int64_t held = std::clamp<int64_t>(position, 0, ramSoundBuffer->GetBufferNumRecordedShorts());
    if (IsRecording() && held == mainWindow->GetLivePagePosition()) {
        mainWindow->ReturnToLivePage();
        return;
    }
    // Comes before the redraw and the times, because ShownPageText asks the main window whether
    // the live page is showing.
    mainWindow->LeaveLivePage();
    windowPositionInBuffer = SInt32(held);
    ClearSelectionAndRedraw();
}

// Clears all four buttons, since it is not told which one was highlighted.
void WindowBufferPosition::UnhiliteButtonEventHandler(EventLoopTimerRef theTimer, void* userData) {
    auto* windowBufferPosition = static_cast<WindowBufferPosition*>(userData);
    for (const StepButton& step : kStepButtons) {
        const ControlID id{step.signature, step.id};
        ControlRef button;
        if (GetControlByID(windowBufferPosition->theWindow, &id, &button) == noErr) HiliteControl(button, 0);
    }
    TL_ASSERT(theTimer == windowBufferPosition->unhiliteButtonTimer);
    RemoveEventLoopTimer(theTimer);
    // The null pointer lets the next highlighted step install a timer again.
    windowBufferPosition->unhiliteButtonTimer = nullptr;
}

// A field that cannot be found or read counts as 0. The number is read as
// atoi reads it, but held to a billion either way so no typed text overflows.
long long WindowBufferPosition::ReadTimeField(OSType signature, SInt32 id) {
    const ControlID controlID{signature, id};
    ControlRef field;
    if (GetControlByID(theWindow, &controlID, &field) != noErr) return 0;
    // Stays 0 if the size cannot be read; the text is then empty and strtoll makes it 0.
    long size = 0;
    GetControlDataSize(field, kControlEditTextPart, kControlEditTextTextTag, &size);
    std::string text(std::size_t(size), '\0');
    GetControlData(field, kControlEditTextPart, kControlEditTextTextTag, size, text.data(), nullptr);
    return std::clamp(std::strtoll(text.c_str(), nullptr, 10), -1000000000LL, 1000000000LL);
}

// The product is formed in 64 bits, so any typed time lands in range.
void WindowBufferPosition::SetFromTimeIndexText() {
    // 2 minutes and 30 seconds give 150 * 44100 = 6615000. The largest fields give about 2.7e15,
    // far inside 64 bits.
    const long long minutes = ReadTimeField('min ', 5);
    const long long seconds = ReadTimeField('sec ', 6);
    const long long position = (minutes * 60 + seconds) * kShortsPerSecond;
    // GoTo alone would allow a start at the very end of the recording; a typed time stops where
    // the window is still filled.
    GoTo(std::clamp<long long>(position, 0, CalcLastPossibleWindowPosition()));
}

// Unlike GoTo, this leaves the choice of live page alone, and during a recording it changes the
// position and the times without redrawing the main window.
void WindowBufferPosition::SetWindowStartToBufferPos(int64_t position) {
    windowPositionInBuffer = SInt32(std::clamp<int64_t>(position, 0, ramSoundBuffer->GetBufferNumRecordedShorts()));
    mainWindowSelection->SetNoSelection();
    if (!soundSourceInterface->GetIsRecording()) mainWindow->RedrawWholeWindow();
    WriteTotalTime();
}

// EndRecording clears its recording flag before calling this, so the main window is redrawn with
// the end of the take.
void WindowBufferPosition::SetLastRecordedPositionToLowerRight() {
    SetWindowStartToBufferPos(CalcLastPossibleWindowPosition());
}

// StartRecording has already emptied the buffer position and erased the main window, so only the
// times are written here.
void WindowBufferPosition::ResetToBeginning() {
    windowPositionInBuffer = 0;
    WriteTotalTime();
}

// Empty when nothing is being recorded, which leaves the band in WriteTotalTime blank.
std::string WindowBufferPosition::ShownPageText() {
    if (!IsRecording()) return {};
    if (mainWindow->GetShowsLivePage()) return "Live";
    char time[32];
    const SInt32 shorts = windowPositionInBuffer;
    // 3000000 shorts are one minute (2646000), 8 seconds (352800) and 1200 left over, shown as
    // 01:08.02.
    std::snprintf(time, sizeof time, "%02d:%02d.%02d", shorts / (60 * kShortsPerSecond),
                  (shorts % (60 * kShortsPerSecond)) / kShortsPerSecond, (shorts % kShortsPerSecond) / 441);
    return std::string("Viewing ") + time + ", recording goes on";
}

// Draws from the current pen position, so the caller moves the pen and draws the label first.
void WindowBufferPosition::DrawTime(SInt32 shorts) {
    DrawNumberWithLeadingZero(shorts / (60 * kShortsPerSecond));
    DrawString(PString(":"));
    DrawNumberWithLeadingZero((shorts % (60 * kShortsPerSecond)) / kShortsPerSecond);
    DrawString(PString("."));
    DrawNumberWithLeadingZero((shorts % kShortsPerSecond) / 441);
}

// The caller's port is saved and put back, since this is called from the middle of other work that
// may draw elsewhere.
void WindowBufferPosition::WriteTotalTime() {
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(theWindow);
    const Rect band = MakeRect(105, 0, 115, 350);
    EraseRect(&band);
    ForeColor(blackColor);
    TextFace(normal);
    TextSize(10);
    MoveTo(10, 115);
    DrawString(PString("Total time recorded: "));
    DrawTime(ramSoundBuffer->GetBufferNumRecordedShorts());
    MoveTo(180, 115);
    DrawString(PString("Start of window: "));
    DrawTime(windowPositionInBuffer);
    // The page text has its own band, erased each time because "Live" would not cover a longer
    // text left there.
    const Rect shownBand = MakeRect(100, 380, 120, 890);
    EraseRect(&shownBand);
    TextFace(bold);
    MoveTo(400, 115);
    DrawString(PString(ShownPageText().c_str()));
    // The face belongs to this window's port and would otherwise stay bold for later drawing.
    TextFace(normal);
    SetPort(saved);
}

// The reverse of SetFromTimeIndexText, less the fraction: 3000000 shorts fill the fields with 1
// and 8.
void WindowBufferPosition::UpdateTimeIndexText() {
    const SInt32 wholeSeconds = windowPositionInBuffer / kShortsPerSecond;
    const std::pair<ControlID, std::string> fields[] = {{{'min ', 5}, std::to_string(wholeSeconds / 60)},
                                                        {{'sec ', 6}, std::to_string(wholeSeconds % 60)}};
    for (const auto& [id, text] : fields) {
        ControlRef field;
        if (GetControlByID(theWindow, &id, &field) != noErr) continue;
        SetControlData(field, kControlEditTextPart, kControlEditTextTextTag, long(text.size()), text.data());
        // Setting the text does not redraw the field by itself.
        Draw1Control(field);
    }
}

// Clicks ask for no highlight, as the standard handler already shows the press. Ids 5 and 6 are
// the time fields, which need no action here.
void WindowBufferPosition::ProcessControlHit(SInt32 id) {
    switch (id) {
        case 1: PageScroll(kPageBack, false); break;
        case 2: PageScroll(kPageForward, false); break;
        case 3: PageScroll(kPanelBack, false); break;
        case 4: PageScroll(kPanelForward, false); break;
        case 7: SetFromTimeIndexText(); break;
        case 8: mainWindow->ReturnToLivePage(); break;
        default: break;
    }
}

OSStatus WindowBufferPosition::WindBuffPosWindEventHandler(EventHandlerCallRef call, EventRef event,
                                                           void* userData) {
    auto* self = static_cast<WindowBufferPosition*>(userData);
    switch (GetEventKind(event)) {
        case kEventWindowClickContentRgn:
        case kEventWindowHandleContentClick: {
            Point where{};
            GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
            WindowRef window = nullptr;
            GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof window, nullptr, &window);
            // GlobalToLocal converts for the current port, so the clicked window's port must be
            // set first.
            SetPortWindowPort(window);
            GlobalToLocal(&where);
            self->ramSoundBufferProgressBar->ProcessMouseDown(where);
            break;
        }
        case kEventControlHit: {
            ControlRef control = nullptr;
            GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr,
                              &control);
            ControlID id{};
            GetControlID(control, &id);
            self->ProcessControlHit(id.id);
            break;
        }
        default:
            break;
    }
    // Every event is passed on, handled above or not, so content drawing reaches the next handler
    // too. Its result is dropped and noErr returned.
    CallNextEventHandler(call, event);
    return noErr;
}
