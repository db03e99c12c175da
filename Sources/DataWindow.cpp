#include "DataWindow.h"

#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "SoundSourceInterface.h"
#include "ViewDescription.h"

#include <charconv>
#include <string>

namespace {

const EventTypeSpec kDataWindowEvents[] = {{kEventClassWindow, kEventWindowDrawContent},
                                           {kEventClassWindow, kEventWindowClickContentRgn},
                                           {kEventClassWindow, kEventWindowBoundsChanged},
                                           {kEventClassWindow, kEventWindowZoom}};

constexpr short kTextLeft = 20;
constexpr short kBandRight = 200;

std::string TwoDigits(long n) { return (n <= 9 ? "0" : "") + std::to_string(n); }

// Whole hertz, as always written, while that says enough; below 10 Hz, at
// the longest transforms, tenths, so that a bin of 0.7 Hz does not read 0.
std::string FrequencyResolution(int transformSize, int bandwidth) {
    const int whole = ((22050 / bandwidth) * 2) / transformSize;
    if (whole >= 10) return std::to_string(whole);
    char tenths[16];
    const auto end = std::to_chars(tenths, tenths + sizeof tenths, 44100.0 / bandwidth / transformSize,
                                   std::chars_format::fixed, 1).ptr;
    return std::string(tenths, end);
}

void DrawLine(short baseline, const std::string& text) {
    MoveTo(kTextLeft, baseline);
    DrawString(PString(text.c_str()));
}

}  // namespace

class DataWindow::Band {
public:
    // The band reaches from top down to the last baseline plus the font's
    // descent, so every pixel the text can ink is erased before it is drawn
    // again; drawing is clipped to the band, so nothing lands outside it.
    Band(WindowRef window, short top, short lastBaseline, short size, short face = normal,
         short right = kBandRight) {
        GetPort(&saved);
        SetPortWindowPort(window);
        ForeColor(blackColor);
        TextSize(size);
        TextFace(face);
        FontInfo font;
        GetFontInfo(&font);
        const Rect band = MakeRect(top, 0, lastBaseline + font.descent + 1, right);
        EraseRect(&band);
        ClipRect(&band);
    }
    ~Band() {
        GrafPtr port;
        GetPort(&port);
        Rect bounds;
        ClipRect(GetPortBounds(port, &bounds));
        TextFace(normal);
        SetPort(saved);
    }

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
    DrawElapsedSeconds(ticks / 60);
}

void DataWindow::WriteTakeLength(int numShorts) { DrawElapsedSeconds(numShorts / RamSoundBuffer::sSampleRate); }

// Called for every chunk while recording; the figure changes once a second.
void DataWindow::DrawElapsedSeconds(SInt32 seconds) {
    if (drawnElapsedSeconds == seconds) return;
    drawnElapsedSeconds = seconds;
    Band band(theWindow, 0, 40, 36, bold);
    DrawLine(40, TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60));
}

void DataWindow::WriteSaveRate() {
    Band band(theWindow, 50, 60, 10);
    const std::string format = AIFFfileHandler::FormatName(ramSoundBuffer->GetSaveFormat());
    DrawLine(60, "Save " + format + (ramSoundBuffer->GetSaveRate() ? " at 22.05 kHz" : " at 44.1 kHz"));
}

// The hop follows the transform size and the bandwidth, so their lines
// rewrite the overlap's too.
void DataWindow::WriteTransformSize() {
    {
        Band band(theWindow, 65, 75, 10);
        DrawLine(75, "Transform size = " + std::to_string(soundAnalyzer->GetTransformSize()));
    }
    WriteOverlap();
}

// The band shown is clamped to the top of the band, so it follows too.
void DataWindow::WriteBandwidth() {
    {
        Band band(theWindow, 80, 90, 10);
        DrawLine(90, "Bandwidth = " + std::to_string(22050 / soundAnalyzer->GetBandwidth()) + " Hz");
    }
    WriteOverlap();
    WriteView();
}

void DataWindow::WriteOverlap() {
    {
        const int64_t hop = soundAnalyzer->GetPageGeometry(MakeRect(0, 0, 0, 0)).Hop();
        Band band(theWindow, 95, 105, 10);
        DrawLine(105, "Overlap = " + std::to_string(soundAnalyzer->GetTransformOverlapScaler()) + ", hop = " +
                          std::to_string(hop) + (hop == 1 ? " sample" : " samples"));
    }
    WriteResolution();
}

void DataWindow::WriteResolution() {
    const int n = soundAnalyzer->GetTransformSize();
    const int b = soundAnalyzer->GetBandwidth();
    // A wide window at the longest transforms spans millions of samples per
    // panel: the product in milliseconds needs 64 bits.
    const int64_t panelRange = mainWindow->CalculatePanelRangeInBufferShorts();
    Band band(theWindow, 110, 150, 10);
    DrawLine(120, "Frequency Resolution = " + FrequencyResolution(n, b) + " Hz");
    DrawLine(135, "Time Resolution = " + std::to_string((int64_t(n) * b * 1000) / 44100) + " ms");
    DrawLine(150, "Duration of one panel = " + std::to_string(panelRange * 1000 / 44100) + " ms");
}

// Below the readout's band, across the whole width: the lines are longer
// than the settings' lines.
void DataWindow::WriteView() {
    const ViewSettings& view = soundAnalyzer->GetView();
    Rect bounds;
    GetPortBounds(GetWindowPort(theWindow), &bounds);
    Band band(theWindow, 188, 245, 10, normal, bounds.right);
    DrawLine(200, LevelsLine(view));
    DrawLine(215, ColourMapLine(soundAnalyzer->GetColourMapShown()));
    DrawLine(230, ScaleLine(view));
    DrawLine(245, BandLine(view, soundAnalyzer->GetTopFrequency()));
}

void DataWindow::WriteInputStatus(const std::string& status) {
    Band band(theWindow, 153, 162, 10);
    DrawLine(162, status);
}

// Drawn straight into the window, right of the band of the elapsed time,
// which never reaches that far.
void DataWindow::WriteDropoutCount(int count) {
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(theWindow);
    Rect bounds;
    GetPortBounds(GetWindowPort(theWindow), &bounds);
    const Rect area = MakeRect(26, kBandRight, 44, bounds.right);
    EraseRect(&area);
    if (count > 0) {
        ForeColor(redColor);
        TextSize(10);
        MoveTo(kBandRight, 40);
        DrawString(PString(("Dropouts: " + std::to_string(count)).c_str()));
        ForeColor(blackColor);
    }
    SetPort(saved);
}

void DataWindow::WriteCursorReadout(const std::string& text) {
    Rect bounds;
    GetPortBounds(GetWindowPort(theWindow), &bounds);
    Band band(theWindow, 168, 177, 10, normal, bounds.right);
    DrawLine(177, text);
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
