#include "WindowBufferPosition.h"

#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "RamSoundBuffer.h"
#include "RamSoundBufferProgressBar.h"
#include "SoundSourceInterface.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr SInt32 kShortsPerSecond = RamSoundBuffer::sSampleRate * RamSoundBuffer::sNumChannels;

const EventTypeSpec kNavigationEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                           {kEventClassWindow, kEventWindowClickContentRgn},
                                           {kEventClassWindow, kEventWindowHandleContentClick},
                                           {kEventClassControl, kEventControlHit}};

struct StepButton {
    OSType signature;
    SInt32 id;
};
// Indexed by ScrollAmount.
constexpr StepButton kStepButtons[] = {{'pgbk', 1}, {'pnbk', 3}, {'pgfd', 2}, {'pnfd', 4}};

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
    ramSoundBufferProgressBar = new RamSoundBufferProgressBar(theWindow);
    ramSoundBufferProgressBar->SetWindowBufferPosition(this);
}

WindowBufferPosition::~WindowBufferPosition() {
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

SInt32 WindowBufferPosition::CalcLastPossibleWindowPosition() {
    return std::max(ramSoundBuffer->GetBufferNumRecordedShorts() - mainWindow->CalculateWindowRangeInBufferShorts(),
                    0);
}

// A window without a whole panel has no panel step: it stays put.
SInt32 WindowBufferPosition::PanelStep() {
    numberOfPanels = mainWindow->GetNumberOfPanels();
    return numberOfPanels == 0 ? 0 : mainWindow->CalculateWindowRangeInBufferShorts() / numberOfPanels;
}

void WindowBufferPosition::ClearSelectionAndRedraw() {
    mainWindowSelection->SetNoSelection();
    mainWindow->RedrawWholeWindow();
    WriteTotalTime();
}

void WindowBufferPosition::PageScroll(ScrollAmount amount, bool highlightButton) {
    SInt32& position = windowPositionInBuffer;
    switch (amount) {
        case kPageBack: position = std::max(position - mainWindow->CalculateWindowRangeInBufferShorts(), 0); break;
        case kPanelBack: position = std::max(position - PanelStep(), 0); break;
        case kPageForward:
            position = std::min(position + mainWindow->CalculateWindowRangeInBufferShorts(),
                                CalcLastPossibleWindowPosition());
            break;
        case kPanelForward: position = std::min(position + PanelStep(), CalcLastPossibleWindowPosition()); break;
    }
    if (highlightButton) {
        const ControlID id{kStepButtons[amount].signature, kStepButtons[amount].id};
        ControlRef button;
        if (GetControlByID(theWindow, &id, &button) == noErr) {
            HiliteControl(button, kControlButtonPart);
            if (!unhiliteButtonTimer) {
                InstallEventLoopTimer(GetMainEventLoop(), 0, 0.5, UnhiliteButtonEventHandler, this,
                                      &unhiliteButtonTimer);
            }
        }
        QDFlushPortBuffer(GetWindowPort(theWindow), nullptr);
    }
    ClearSelectionAndRedraw();
}

void WindowBufferPosition::UnhiliteButtonEventHandler(EventLoopTimerRef theTimer, void* userData) {
    auto* windowBufferPosition = static_cast<WindowBufferPosition*>(userData);
    for (const StepButton& step : kStepButtons) {
        const ControlID id{step.signature, step.id};
        ControlRef button;
        if (GetControlByID(windowBufferPosition->theWindow, &id, &button) == noErr) HiliteControl(button, 0);
    }
    TL_ASSERT(theTimer == windowBufferPosition->unhiliteButtonTimer);
    RemoveEventLoopTimer(theTimer);
    windowBufferPosition->unhiliteButtonTimer = nullptr;
}

// A field that cannot be found or read counts as 0. The number is read as
// atoi reads it, but held to a billion either way so no typed text overflows.
long long WindowBufferPosition::ReadTimeField(OSType signature, SInt32 id) {
    const ControlID controlID{signature, id};
    ControlRef field;
    if (GetControlByID(theWindow, &controlID, &field) != noErr) return 0;
    long size = 0;
    GetControlDataSize(field, kControlEditTextPart, kControlEditTextTextTag, &size);
    std::string text(std::size_t(size), '\0');
    GetControlData(field, kControlEditTextPart, kControlEditTextTextTag, size, text.data(), nullptr);
    return std::clamp(std::strtoll(text.c_str(), nullptr, 10), -1000000000LL, 1000000000LL);
}

// The product is formed in 64 bits, so any typed time lands in range.
void WindowBufferPosition::SetFromTimeIndexText() {
    const long long minutes = ReadTimeField('min ', 5);
    const long long seconds = ReadTimeField('sec ', 6);
    const long long position = (minutes * 60 + seconds) * kShortsPerSecond;
    windowPositionInBuffer = SInt32(std::clamp<long long>(position, 0, CalcLastPossibleWindowPosition()));
    ClearSelectionAndRedraw();
}

void WindowBufferPosition::SetWindowStartToBufferPos(SInt32 position) {
    windowPositionInBuffer = position;
    mainWindowSelection->SetNoSelection();
    if (!soundSourceInterface->GetIsRecording()) mainWindow->RedrawWholeWindow();
    WriteTotalTime();
}

void WindowBufferPosition::SetLastRecordedPositionToLowerRight() {
    SetWindowStartToBufferPos(CalcLastPossibleWindowPosition());
}

void WindowBufferPosition::ResetToBeginning() {
    windowPositionInBuffer = 0;
    WriteTotalTime();
}

void WindowBufferPosition::DrawTime(SInt32 shorts) {
    DrawNumberWithLeadingZero(shorts / (60 * kShortsPerSecond));
    DrawString(PString(":"));
    DrawNumberWithLeadingZero((shorts % (60 * kShortsPerSecond)) / kShortsPerSecond);
    DrawString(PString("."));
    DrawNumberWithLeadingZero((shorts % kShortsPerSecond) / 441);
}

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
    SetPort(saved);
}

void WindowBufferPosition::UpdateTimeIndexText() {
    const SInt32 wholeSeconds = windowPositionInBuffer / kShortsPerSecond;
    const std::pair<ControlID, std::string> fields[] = {{{'min ', 5}, std::to_string(wholeSeconds / 60)},
                                                        {{'sec ', 6}, std::to_string(wholeSeconds % 60)}};
    for (const auto& [id, text] : fields) {
        ControlRef field;
        if (GetControlByID(theWindow, &id, &field) != noErr) continue;
        SetControlData(field, kControlEditTextPart, kControlEditTextTextTag, long(text.size()), text.data());
        Draw1Control(field);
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
            switch (id.id) {
                case 1: self->PageScroll(kPageBack, false); break;
                case 2: self->PageScroll(kPageForward, false); break;
                case 3: self->PageScroll(kPanelBack, false); break;
                case 4: self->PageScroll(kPanelForward, false); break;
                case 7: self->SetFromTimeIndexText(); break;
                default: break;
            }
            break;
        }
        default:
            break;
    }
    CallNextEventHandler(call, event);
    return noErr;
}
