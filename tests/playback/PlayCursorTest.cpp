// The play cursor on the main window's picture: drawn as a thin line on the
// column being heard, and gone without a trace when it moves or stops.
#include "AppHarness.h"
#include "MainWindow.h"
#include "PlayCursor.h"
#include "Signals.h"
#include "SoundPlayer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>

namespace {

const QRgb kCursorPixel = qRgb(0, 0xC0, 0);

class Cursor : public ::testing::Test {
public:
    void SetUp() override {
        SizeWindow(Window(), 800, 600, true);
        harness.Command('rec+');
        harness.RecordInChunks(SweepWithNoise(600 * kChunkSamples), kChunkSamples);
        harness.Command('rec-');
        harness.Key('1', controlKey);
    }

    WindowRef Window() { return harness.App().GetMainWindow()->GetMainWindow(); }
    QImage Shown() { return WindowPixels(Window()).convertToFormat(QImage::Format_RGB32); }
    PlayCursor& Line() { return *harness.App().GetPlayCursor(); }
    void Follow(int64_t samples) {
        harness.Output().ProcessSamples(samples);
        harness.Clock().Run(0.04);
    }

    // The window shows picture, except for the line at r.
    void ExpectPictureWithLine(const QImage& picture, const Rect& r) {
        const QImage shown = Shown();
        ASSERT_EQ(shown.size(), picture.size());
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const bool onLine = x == r.left && y >= r.top && y < r.bottom;
                ASSERT_EQ(shown.pixel(x, y), onLine ? kCursorPixel : picture.pixel(x, y)) << "x " << x << ", y " << y;
            }
        }
    }

    AppHarness harness;
};

struct PictureCase {
    const char* name;
    std::function<void(Cursor&)> arrange;
    Rect firstLine;    // after 5 hops of sound
    int64_t later;     // samples of sound at the second look
    Rect laterLine;
};

class CursorOnPicture : public Cursor, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(CursorOnPicture, IsDrawnOnTheHeardColumnAndLeavesNoTrace) {
    GetParam().arrange(*this);
    const QImage before = Shown();
    harness.Key(' ');
    Follow(5 * kDefaultHop);
    ASSERT_EQ(Line().GetLineRect(), GetParam().firstLine);
    ExpectPictureWithLine(before, Line().GetLineRect());
    Follow(GetParam().later);
    ASSERT_EQ(Line().GetLineRect(), GetParam().laterLine);
    ExpectPictureWithLine(before, Line().GetLineRect());
    harness.Key(' ');
    EXPECT_TRUE(Shown() == before) << "the picture is as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Cursor, CursorOnPicture,
    ::testing::Values(PictureCase{"GreySpectrogram", [](Cursor&) {}, MakeRect(0, 5, 128, 6), 920 * kDefaultHop,
                                  MakeRect(128, 120, 256, 121)},
                      PictureCase{"ColourSpectrogram", [](Cursor& t) { t.harness.Command('colr'); },
                                  MakeRect(0, 5, 128, 6), 920 * kDefaultHop, MakeRect(128, 120, 256, 121)},
                      PictureCase{"WaveForm", [](Cursor& t) { t.harness.Command('swdp'); }, MakeRect(0, 5, 128, 6),
                                  920 * kDefaultHop, MakeRect(128, 120, 256, 121)},
                      // The selection's inverted pixels, from its column 100 of the second panel on.
                      PictureCase{"InASelection",
                                  [](Cursor& t) { t.harness.Drag(t.Window(), Point{140, 100}, {Point{250, 300}}); },
                                  MakeRect(128, 105, 256, 106), 150 * kDefaultHop, MakeRect(128, 250, 256, 251)}),
    [](const auto& info) { return std::string(info.param.name); });

// A redraw under the line (here, the switch to colour) is the picture from
// then on: taking the line away must not bring back the grey pixels it covered.
TEST_F(Cursor, LeavesNoOldPixelsAfterTheWindowWasRedrawnUnderIt) {
    harness.Key(' ');
    Follow(5 * kDefaultHop);
    harness.Command('colr');
    Follow(5 * kDefaultHop);
    Follow(6 * kDefaultHop);
    harness.Key(' ');
    const QImage shown = Shown();
    harness.App().GetMainWindow()->RedrawWholeWindow();
    EXPECT_TRUE(Shown() == shown) << "the window differs from a whole redraw";
}

// Paged past, the sound being heard is in no column of the window.
TEST_F(Cursor, IsHiddenWhileTheHeardSoundIsOutsideTheWindow) {
    harness.Key(' ');
    Follow(5 * kDefaultHop);
    harness.Key('}');
    Follow(6 * kDefaultHop);
    EXPECT_FALSE(Line().IsShown());
    const QImage shown = Shown();
    harness.App().GetMainWindow()->RedrawWholeWindow();
    EXPECT_TRUE(Shown() == shown);
}

}  // namespace
