#include "DataWindow.h"

#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "SoundSourceInterface.h"

namespace {

const EventTypeSpec kDataWindowEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                           {kEventClassWindow, kEventWindowClickContentRgn},
                                           {kEventClassWindow, kEventWindowBoundsChanged},
                                           {kEventClassWindow, kEventWindowZoom}};

void DrawNumber(long n) {
    Str255 text;
    NumToString(n, text);
    DrawString(text);
}

void DrawTwoDigits(long n) {
    if (n <= 9) DrawString(PString("0"));
    DrawNumber(n);
}

}  // namespace

class DataWindow::Band {
public:
    Band(WindowRef window, Rect band, short size) {
        GetPort(&saved);
        SetPortWindowPort(window);
        EraseRect(&band);
        ForeColor(blackColor);
        TextSize(size);
    }
    ~Band() { SetPort(saved); }

private:
    GrafPtr saved = nullptr;
};

DataWindow::DataWindow(MainWindow* theMainWindow) : mainWindow(theMainWindow) {
    IBNibRef nib;
    if (CreateNibReference("main", &nib) != noErr) return;
    if (CreateWindowFromNib(nib, "DataWindow", &theWindow) == noErr) {
        // It stays open until the main window is destroyed, so it has no close box.
        ChangeWindowAttributes(theWindow, kWindowNoAttributes, kWindowCloseBoxAttribute);
        ShowWindow(theWindow);
        InstallStandardEventHandler(GetWindowEventTarget(theWindow));
        InstallEventHandler(GetWindowEventTarget(theWindow), DataWindowEventHandler, 4, kDataWindowEvents, this,
                            nullptr);
    }
    DisposeNibReference(nib);
}

DataWindow::~DataWindow() { DisposeWindow(theWindow); }

void DataWindow::WriteElapsedTime() {
    const auto ticks = SInt32(TickCount() - soundSourceInterface->GetTimeStartedRecording());
    // Called for every chunk; the figure changes once a second.
    if (drawnElapsedSeconds == ticks / 60) return;
    drawnElapsedSeconds = ticks / 60;
    Band band(theWindow, MakeRect(0, 0, 42, 200), 36);
    TextFace(bold);
    MoveTo(20, 40);
    DrawTwoDigits(ticks / 3600);
    DrawString(PString(":"));
    DrawTwoDigits((ticks % 3600) / 60);
    TextFace(normal);
}

void DataWindow::WriteSaveRate() {
    Band band(theWindow, MakeRect(50, 0, 60, 200), 10);
    MoveTo(20, 60);
    DrawString(PString(ramSoundBuffer->GetSaveRate() ? "Save AIFF at 22.05 kHz" : "Save AIFF at 44.1 kHz"));
}

void DataWindow::WriteTransformSize() {
    {
        Band band(theWindow, MakeRect(65, 0, 75, 200), 10);
        MoveTo(20, 75);
        DrawString(PString("Transform size = "));
        DrawNumber(soundAnalyzer->GetTransformSize());
    }
    WriteResolution();
}

void DataWindow::WriteBandwidth() {
    {
        Band band(theWindow, MakeRect(80, 0, 90, 200), 10);
        MoveTo(20, 90);
        DrawString(PString("Bandwidth = "));
        DrawNumber(22050 / soundAnalyzer->GetBandwidth());
        DrawString(PString(" Hz"));
    }
    WriteResolution();
}

void DataWindow::WriteResolution() {
    const int n = soundAnalyzer->GetTransformSize();
    const int b = soundAnalyzer->GetBandwidth();
    const long long panelRange = mainWindow->CalculatePanelRangeInBufferShorts();
    Band band(theWindow, MakeRect(95, 0, 135, 200), 10);
    MoveTo(20, 105);
    DrawString(PString("Frequency Resolution = "));
    DrawNumber(((22050 / b) * 2) / n);
    DrawString(PString(" Hz"));
    MoveTo(20, 120);
    DrawString(PString("Time Resolution = "));
    DrawNumber((n * b * 1000) / 44100);
    DrawString(PString(" ms"));
    MoveTo(20, 135);
    DrawString(PString("Duration of one panel = "));
    DrawNumber(long(panelRange * 1000 / 44100));
    DrawString(PString(" ms"));
}

OSStatus DataWindow::DataWindowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
    auto* self = static_cast<DataWindow*>(userData);
    if (GetEventKind(event) == kEventWindowDrawContent) {
        self->WriteSaveRate();
        self->WriteTransformSize();
        self->WriteBandwidth();
    }
    return noErr;
}
