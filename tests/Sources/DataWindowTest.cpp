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

// The settings lines at the save rate of 44.1 kHz and the given figures.
std::vector<TextLine> SettingsLines(const std::string& saveRate, int transformSize, int bandwidthHz, int frequencyHz,
                                int timeMs, int panelMs) {
    return {TextLine{60, 10, normal, "Save AIFF at " + saveRate + " kHz"},
            TextLine{75, 10, normal, "Transform size = " + std::to_string(transformSize)},
            TextLine{90, 10, normal, "Bandwidth = " + std::to_string(bandwidthHz) + " Hz"},
            TextLine{105, 10, normal, "Frequency Resolution = " + std::to_string(frequencyHz) + " Hz"},
            TextLine{120, 10, normal, "Time Resolution = " + std::to_string(timeMs) + " ms"},
            TextLine{135, 10, normal, "Duration of one panel = " + std::to_string(panelMs) + " ms"}};
}

// The figures of the default settings in the main window's own width (900).
std::vector<TextLine> DefaultLines() { return SettingsLines("44.1", 128, 11025, 172, 5, 2612); }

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
    void Settle(int transformSize, int stride) {
        while (Analyzer().GetTransformSize() < transformSize) harness.Command('tra+');
        while (Analyzer().GetTransformSize() > transformSize) harness.Command('tra-');
        while (Analyzer().GetBandwidth() < stride) harness.Command('bdw-');
        while (Analyzer().GetBandwidth() > stride) harness.Command('bdw+');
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
    int transformSize, stride, mainWidth;
    int bandwidthHz, frequencyHz, timeMs, panelMs;
};

class Figures : public DataWindowTest, public ::testing::WithParamInterface<FiguresCase> {};

// The main window is resized last, so its new width alone brings the panel
// duration shown.
TEST_P(Figures, FollowTheSettingsAndTheMainWindowWidth) {
    const FiguresCase& c = GetParam();
    Settle(c.transformSize, c.stride);
    ResizeMainWindow(c.mainWidth);
    EXPECT_EQ(Pixels(), Expected(Window(), SettingsLines("44.1", c.transformSize, c.bandwidthHz, c.frequencyHz,
                                                         c.timeMs, c.panelMs)));
}

// 1200 × 4096 / 2 samples make 2457600000 when multiplied by 1000: past the
// 32-bit range.
INSTANTIATE_TEST_SUITE_P(
    Settings, Figures,
    ::testing::Values(FiguresCase{"Defaults_Width900", 128, 2, 900, 11025, 172, 5, 2612},
                      FiguresCase{"Defaults_Width600", 128, 2, 600, 11025, 172, 5, 1741},
                      FiguresCase{"Transform1024_Stride4_Width1200", 1024, 4, 1200, 5512, 10, 92, 55727},
                      FiguresCase{"Transform16_Stride1_Width600", 16, 1, 600, 22050, 2756, 0, 108}),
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
    std::vector<TextLine> lines = SettingsLines("22.05", 128, 11025, 172, 5, 2612);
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
                      RewriteCase{"Resolution", [](DataWindow& d) { d.WriteResolution(); }},
                      RewriteCase{"InputStatus", [](DataWindow& d) { d.WriteInputStatus(""); }},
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
    withStatus.push_back(TextLine{147, 10, normal, "The sound input stopped."});
    EXPECT_EQ(Pixels(), Expected(Window(), withStatus));
    harness.Sound().failed = false;
    harness.Command('rec+');
    EXPECT_EQ(Pixels(), Expected(Window(), lines));
}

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
