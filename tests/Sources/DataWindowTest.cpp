#include "DataWindow.h"

#include "AppHarness.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One line of the readout: where and how it is drawn, and its text.
struct TextLine {
    short baseline;
    short size;
    short face;
    std::string text;
};

// The readout as it should look: the lines drawn once each, with the same
// toolbox calls, into a fresh port of the data window's size.
QImage Expected(WindowRef window, const std::vector<TextLine>& lines) {
    const Rect bounds = GetWindowPort(window)->Bounds();
    GrafPort reference(bounds.right, bounds.bottom);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(&reference);
    ForeColor(blackColor);
    for (const TextLine& line : lines) {
        TextSize(line.size);
        TextFace(line.face);
        MoveTo(20, line.baseline);
        DrawString(PString(line.text.c_str()));
    }
    SetPort(saved);
    return PortToImage(reference, reference.Bounds());
}

TextLine Elapsed(const std::string& text) { return TextLine{40, 36, bold, text}; }

// The figures the settings lines show.
struct Figures {
    int transformSize, bandwidthHz, overlap, hop;
    std::string frequencyHz;
    int timeMs, panelMs;
};

// The view's lines below the readout.
std::vector<TextLine> ViewLines(const std::string& levels, const std::string& map, const std::string& scale,
                                const std::string& band) {
    return {TextLine{200, 10, normal, "Levels = " + levels}, TextLine{215, 10, normal, "Colour map = " + map},
            TextLine{230, 10, normal, "Frequency scale = " + scale}, TextLine{245, 10, normal, "Band shown = " + band}};
}

// The top of the band at each bandwidth, as the band line writes it.
std::string TopOfBand(int bandwidthHz) {
    return bandwidthHz == 22050 ? "22.05 kHz" : bandwidthHz == 11025 ? "11.025 kHz" : "5.5125 kHz";
}

// The settings lines at the given save rate and figures, with the default view.
std::vector<TextLine> SettingsLines(const std::string& saveRate, const Figures& f) {
    std::vector<TextLine> lines = ViewLines("gain", "Grey", "Linear", "0 Hz to " + TopOfBand(f.bandwidthHz));
    lines.insert(lines.begin(), {
            TextLine{60, 10, normal, "Save AIFF at " + saveRate + " kHz"},
            TextLine{75, 10, normal, "Transform size = " + std::to_string(f.transformSize)},
            TextLine{90, 10, normal, "Bandwidth = " + std::to_string(f.bandwidthHz) + " Hz"},
            TextLine{105, 10, normal,
                     "Overlap = " + std::to_string(f.overlap) + ", hop = " + std::to_string(f.hop) +
                         (f.hop == 1 ? " sample" : " samples")},
            TextLine{120, 10, normal, "Frequency Resolution = " + f.frequencyHz + " Hz"},
            TextLine{135, 10, normal, "Time Resolution = " + std::to_string(f.timeMs) + " ms"},
            TextLine{150, 10, normal, "Duration of one panel = " + std::to_string(f.panelMs) + " ms"}});
    return lines;
}

// The figures of the default settings in the main window's own width (900).
const Figures kDefaultFigures{128, 11025, 2, 128, "172", 5, 2612};
std::vector<TextLine> DefaultLines() { return SettingsLines("44.1", kDefaultFigures); }

void SendDrawContent(WindowRef window) {
    EventRef event;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowDrawContent, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
}

class DataWindowTest : public ::testing::Test {
protected:
    DataWindow& Data() { return *harness.App().GetDataWindow(); }
    WindowRef Window() { return Data().GetWindow(); }
    QImage Pixels() { return WindowPixels(Window()); }
    SoundAnalyzer& Analyzer() { return *harness.App().GetSoundAnalyzer(); }

    // Steps the settings with the menu commands until they are the ones asked for.
    void Settle(int transformSize, int stride, int overlap) {
        while (Analyzer().GetTransformSize() < transformSize) harness.Command('tra+');
        while (Analyzer().GetTransformSize() > transformSize) harness.Command('tra-');
        while (Analyzer().GetBandwidth() < stride) harness.Command('bdw-');
        while (Analyzer().GetBandwidth() > stride) harness.Command('bdw+');
        harness.Command(overlap == 2 ? 'ov02' : overlap == 4 ? 'ov04' : overlap == 8 ? 'ov08' : 'ov16');
    }
    void ResizeMainWindow(int width) {
        WindowRef main = harness.App().GetMainWindow()->GetMainWindow();
        SizeWindow(main, SInt16(width), GetWindowPort(main)->Bounds().bottom, true);
    }
    // Starts a take and lets one chunk arrive the given ticks later.
    void ChunkAfter(int ticks) {
        harness.Command('rec+');
        harness.Clock().Advance(ticks / 60.0);
        harness.Sound().QueueSamples(std::vector<int16_t>(882, 0));
        harness.RecordQueuedSound();
    }

    AppHarness harness;
};

TEST_F(DataWindowTest, StartsWithTheSettingsAndAnEmptyElapsedTime) {
    EXPECT_EQ(Pixels(), Expected(Window(), DefaultLines()));
}

struct FiguresCase {
    const char* name;
    int stride, mainWidth;
    Figures figures;
};

class FiguresShown : public DataWindowTest, public ::testing::WithParamInterface<FiguresCase> {};

// The main window is resized last, so its new width alone brings the panel
// duration shown.
TEST_P(FiguresShown, FollowTheSettingsAndTheMainWindowWidth) {
    const FiguresCase& c = GetParam();
    Settle(c.figures.transformSize, c.stride, c.figures.overlap);
    ResizeMainWindow(c.mainWidth);
    EXPECT_EQ(Pixels(), Expected(Window(), SettingsLines("44.1", c.figures)));
}

// 1200 × 4096 / 2 samples make 2457600000 when multiplied by 1000: past the
// 32-bit range. Below 10 Hz the frequency resolution is written in tenths.
INSTANTIATE_TEST_SUITE_P(
    Settings, FiguresShown,
    ::testing::Values(
        FiguresCase{"Defaults_Width900", 2, 900, kDefaultFigures},
        FiguresCase{"Defaults_Width600", 2, 600, {128, 11025, 2, 128, "172", 5, 1741}},
        FiguresCase{"Transform1024_Stride4_Width1200", 4, 1200, {1024, 5512, 2, 2048, "10", 92, 55727}},
        FiguresCase{"Transform16_Stride1_Width600", 1, 600, {16, 22050, 2, 8, "2756", 0, 108}},
        FiguresCase{"Transform16_Overlap16_Stride1_Width600", 1, 600, {16, 22050, 16, 1, "2756", 0, 13}},
        FiguresCase{"Transform2048_Overlap4_Stride2_Width900", 2, 900, {2048, 11025, 4, 1024, "10", 92, 20897}},
        FiguresCase{"Transform4096_Overlap8_Stride2_Width900", 2, 900, {4096, 11025, 8, 1024, "5.4", 185, 20897}},
        FiguresCase{"Transform16384_Overlap16_Stride1_Width900", 1, 900, {16384, 22050, 16, 1024, "2.7", 371, 20897}},
        FiguresCase{"Transform16384_Stride4_Width900", 4, 900, {16384, 5512, 2, 32768, "0.7", 1486, 668734}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ElapsedCase {
    const char* name;
    int ticks;
    const char* text;
};

class ElapsedTime : public DataWindowTest, public ::testing::WithParamInterface<ElapsedCase> {};

TEST_P(ElapsedTime, ReadsMinutesAndSeconds) {
    ChunkAfter(GetParam().ticks);
    std::vector<TextLine> lines = DefaultLines();
    lines.push_back(Elapsed(GetParam().text));
    EXPECT_EQ(Pixels(), Expected(Window(), lines));
}

INSTANTIATE_TEST_SUITE_P(Ticks, ElapsedTime,
                         ::testing::Values(ElapsedCase{"JustUnderAMinute", 3599, "00:59"},
                                           ElapsedCase{"OneMinute", 3600, "01:00"},
                                           ElapsedCase{"TenMinutes", 36000, "10:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The save rate changes without its line being written, and the clock moves
// on: the draw-content event brings the new rate but keeps the figure shown.
TEST_F(DataWindowTest, DrawContentRedrawsTheSettingsButNotTheElapsedTime) {
    ChunkAfter(3599);
    harness.Clock().Advance(30.0);
    harness.App().GetRamSoundBuffer()->ChangeSaveRate();
    SendDrawContent(Window());
    std::vector<TextLine> lines = SettingsLines("22.05", kDefaultFigures);
    lines.push_back(Elapsed("00:59"));
    EXPECT_EQ(Pixels(), Expected(Window(), lines));
}

struct RewriteCase {
    const char* name;
    void (*rewrite)(DataWindow&);
};

class Rewrite : public DataWindowTest, public ::testing::WithParamInterface<RewriteCase> {};

// Each line erases everything its text can ink before drawing it again, so
// writing it again changes no pixel anywhere in the window.
TEST_P(Rewrite, LeavesTheWholeWindowAsItWas) {
    ChunkAfter(3599);
    const QImage before = Pixels();
    GetParam().rewrite(Data());
    EXPECT_EQ(Pixels(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Rewrite,
    ::testing::Values(RewriteCase{"SaveRate", [](DataWindow& d) { d.WriteSaveRate(); }},
                      RewriteCase{"TransformSize", [](DataWindow& d) { d.WriteTransformSize(); }},
                      RewriteCase{"Bandwidth", [](DataWindow& d) { d.WriteBandwidth(); }},
                      RewriteCase{"Overlap", [](DataWindow& d) { d.WriteOverlap(); }},
                      RewriteCase{"Resolution", [](DataWindow& d) { d.WriteResolution(); }},
                      RewriteCase{"InputStatus", [](DataWindow& d) { d.WriteInputStatus(""); }},
                      RewriteCase{"View", [](DataWindow& d) { d.WriteView(); }},
                      RewriteCase{"DrawContent", [](DataWindow& d) { SendDrawContent(d.GetWindow()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The input ends the take: the line below the resolutions says so, and it
// goes when the next take starts.
TEST_F(DataWindowTest, SaysWhyTheInputEndedTheTakeUntilTheNextTakeStarts) {
    ChunkAfter(60);
    harness.Sound().failed = true;
    harness.Clock().Run(0.0025);
    std::vector<TextLine> lines = DefaultLines();
    lines.push_back(Elapsed("00:01"));
    std::vector<TextLine> withStatus = lines;
    withStatus.push_back(TextLine{162, 10, normal, "The sound input stopped."});
    EXPECT_EQ(Pixels(), Expected(Window(), withStatus));
    harness.Sound().failed = false;
    harness.Command('rec+');
    EXPECT_EQ(Pixels(), Expected(Window(), lines));
}

struct ViewLinesCase {
    const char* name;
    std::vector<UInt32> commands;
    std::vector<std::vector<QString>> typed;  // the dialogs' answers, in turn
    std::vector<TextLine> lines;
};

class ViewLinesShown : public DataWindowTest, public ::testing::WithParamInterface<ViewLinesCase> {};

// The lines below the readout name the view however it was chosen; only
// they are compared, since some rows change the bandwidth too.
TEST_P(ViewLinesShown, NameTheLevelsMapScaleAndBandShown) {
    std::size_t answer = 0;
    for (UInt32 command : GetParam().commands) {
        if (answer < GetParam().typed.size()) harness.ScriptTypedValues(GetParam().typed[answer]);
        if (command == 'dbfl' || command == 'a4pt' || command == 'band') ++answer;
        harness.Command(command);
    }
    const QImage expected = Expected(Window(), GetParam().lines);
    EXPECT_EQ(Pixels().copy(0, 186, expected.width(), 67), expected.copy(0, 186, expected.width(), 67));
}

INSTANTIATE_TEST_SUITE_P(
    View, ViewLinesShown,
    ::testing::Values(
        ViewLinesCase{"Defaults", {}, {}, ViewLines("gain", "Grey", "Linear", "0 Hz to 11.025 kHz")},
        ViewLinesCase{"DecibelsWithATypedFloor",
                      {'lvdb', 'd060', 'dbfl'},
                      {{"-93.5"}},
                      ViewLines("decibels, floor -93.5 dBFS, range 60 dB", "Grey", "Linear", "0 Hz to 11.025 kHz")},
        ViewLinesCase{"TheFloorAGainStepDown",
                      {'lvdb', 'gan+'},
                      {},
                      ViewLines("decibels, floor -106 dBFS, range 80 dB", "Grey", "Linear", "0 Hz to 11.025 kHz")},
        ViewLinesCase{"Magma", {'mmag'}, {}, ViewLines("gain", "Magma", "Linear", "0 Hz to 11.025 kHz")},
        ViewLinesCase{"TheColourToggle",
                      {'colr'},
                      {},
                      ViewLines("gain", "Four Colours", "Linear", "0 Hz to 11.025 kHz")},
        ViewLinesCase{"MelFrom20Hz", {'fsml'}, {}, ViewLines("gain", "Grey", "Mel", "20 Hz to 11.025 kHz")},
        ViewLinesCase{"NotesOnTheLogScale",
                      {'fslg', 'notn', 'a4pt', 'band'},
                      {{"415"}, {"50", "8000"}},
                      ViewLines("gain", "Grey", "Logarithmic, notes at A4 = 415 Hz", "50 Hz to 8 kHz")},
        ViewLinesCase{"NotesOnlyOnTheLogScale",
                      {'notn', 'fser'},
                      {},
                      ViewLines("gain", "Grey", "ERB-rate", "20 Hz to 11.025 kHz")},
        ViewLinesCase{"ABandCutByANarrowerBandwidth",
                      {'band', 'bdw-'},
                      {{"1000", "9000"}},
                      ViewLines("gain", "Grey", "Linear", "1 kHz to 5.5125 kHz")},
        ViewLinesCase{"ABandPastANarrowerBandwidth",
                      {'band', 'bdw-'},
                      {{"8000", "10000"}},
                      ViewLines("gain", "Grey", "Linear", "0 Hz to 5.5125 kHz")}),
    [](const auto& info) { return std::string(info.param.name); });

struct SaveLineCase {
    const char* name;
    AIFFfileHandler::SaveFormat format;
    bool halfRate;
    const char* text;
};

class SaveLine : public DataWindowTest, public ::testing::WithParamInterface<SaveLineCase> {};

// The save line names the format and the rate that the next save writes.
TEST_P(SaveLine, NamesTheChosenFormatAndRate) {
    RamSoundBuffer& buffer = *harness.App().GetRamSoundBuffer();
    buffer.SetSaveFormat(GetParam().format);
    if (GetParam().halfRate) buffer.ChangeSaveRate();
    Data().WriteSaveRate();
    std::vector<TextLine> lines = DefaultLines();
    lines[0].text = GetParam().text;
    EXPECT_EQ(Pixels(), Expected(Window(), lines));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SaveLine,
    ::testing::Values(SaveLineCase{"AIFF", AIFFfileHandler::kSaveAIFF, false, "Save AIFF at 44.1 kHz"},
                      SaveLineCase{"AIFFHalfRate", AIFFfileHandler::kSaveAIFF, true, "Save AIFF at 22.05 kHz"},
                      SaveLineCase{"WAV", AIFFfileHandler::kSaveWAV, false, "Save WAV at 44.1 kHz"},
                      SaveLineCase{"FLACHalfRate", AIFFfileHandler::kSaveFLAC, true, "Save FLAC at 22.05 kHz"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
