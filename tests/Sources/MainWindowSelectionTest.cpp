/*
 * Checks the rectangle a user drags out over the spectrogram: where it ends, how it is shown, how
 * it follows a change of panel height and what removes it. The fixture records a take and stops
 * it; the tests then send mouse input, read the rectangle back and compare the window with the
 * main image pixel by pixel. The main image keeps the plain picture and the window shows the
 * selection in inverted colours, so the difference between the two tells what is selected on
 * screen. Interrupted drags use a held button and steps that run while the drag waits.
 */
#include "MainWindowSelection.h"

#include "HeldButton.h"
#include "SpectrogramFixture.h"
#include "Signals.h"
#include "WindowBufferPosition.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <deque>
#include <functional>
#include <vector>

namespace {

// Stands for no selection. Top equals bottom and left equals right, so no pixel counts as inside,
// and a check against it demands the plain picture everywhere.
const Rect kNone = MakeRect(-1, -1, -1, -1);

// A stopped take in an 800 x 600 window at the default panel size of 128, so
// the window shows a picture that an inversion visibly changes.
class Selection : public SpectrogramFixture {
protected:
    void SetUp() override {
        // Sized before recording so that the take is drawn in this layout: 352800 samples at a hop
        // of 128 fill about 2750 of the 3200 places, which puts a picture in each of the four
        // panels.
        SizeWindow(Window(), 800, 600, true);
        harness.Command('rec+');
        harness.RecordInChunks(SweepWithNoise(882 * 400), 882);
        harness.Command('rec-');
    }
    WindowRef Window() { return Main().GetMainWindow(); }
    MainWindowSelection& Sel() { return *Main().GetMainWindowSelection(); }
    // The last point decides where the drag ends; without points it is a press and release in one
    // place.
    void DragFrom(Point from, std::vector<Point> through) { harness.Drag(Window(), from, through); }

    // The window shows the main image, inverted inside r and as it is elsewhere.
    void ExpectShownInvertedOnly(const Rect& r) {
        const QImage image = MainImage(), window = MainWindowContent();
        ASSERT_EQ(image.size(), window.size());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The top and left edges belong to the rectangle, the bottom and right edges do
                // not.
                const bool inside = y >= r.top && y < r.bottom && x >= r.left && x < r.right;
                // The mask drops the alpha byte. The exclusive or below turns a colour into its
                // complement, such as 0x102030 into 0xEFDFCF.
                const QRgb picture = image.pixel(x, y) & 0xFFFFFF;
                ASSERT_EQ(window.pixel(x, y) & 0xFFFFFF, inside ? picture ^ 0xFFFFFF : picture)
                    << "x " << x << ", y " << y;
            }
        }
    }
};

struct DragCase {
    const char* name;
    Point from;
    std::vector<Point> through;
    Rect selection;
};

class SelectionDrag : public Selection, public ::testing::WithParamInterface<DragCase> {};

// A drag is bound to the panel where it began. From (40, 100) to (300, 50) the row is cut to 128,
// the end of panel 0, while the column goes to 50; the edges are then put in order, giving rows 40
// to 127 and columns 50 to 99.
TEST_P(SelectionDrag, StaysInTheAnchorPanelAndShowsInverted) {
    const DragCase& c = GetParam();
    DragFrom(Point{10, 10}, {Point{30, 40}});  // an earlier selection, which every new drag removes
    DragFrom(c.from, c.through);
    EXPECT_EQ(Sel().GetSelectionRect(), c.selection);
    ExpectShownInvertedOnly(c.selection);
}

// Points are (v, h): panel 0 holds rows 0-127, panel 2 rows 256-383.
INSTANTIATE_TEST_SUITE_P(
    MainWindowSelection, SelectionDrag,
    ::testing::Values(
        DragCase{"DownAndLeft_EndsAtTheAnchorPanelsBottom", {40, 100}, {{200, 80}, {300, 50}}, MakeRect(40, 50, 128, 100)},
        DragCase{"Upward_EndsAtTheAnchorPanelsTop", {300, 10}, {{10, 20}}, MakeRect(256, 10, 300, 20)},
        DragCase{"PastTheRightEdge_EndsAtTheWidth", {40, 700}, {{60, 950}}, MakeRect(40, 700, 60, 800)},
        DragCase{"AboveTheWindow_EndsAtRowZero", {40, 100}, {{-30, 200}}, MakeRect(0, 100, 40, 200)},
        DragCase{"PastTheLeftEdge_EndsAtColumnZero", {300, 100}, {{290, -40}}, MakeRect(290, 0, 300, 100)},
        DragCase{"ClickAndRelease_LeavesNoSelection", {40, 100}, {}, kNone}),
    [](const auto& info) { return info.param.name; });

TEST_F(Selection, ShowingTheSameSelectionTwiceRestoresThePicture) {
    DragFrom(Point{40, 100}, {Point{100, 300}});
    const Rect r = Sel().GetSelectionRect();
    // Inverting twice gives the first picture back, so showing the rectangle once more takes it
    // off the screen.
    Main().RedrawRect(r, true);
    ExpectShownInvertedOnly(kNone);
    // An empty rectangle must leave the window as it is, even with coordinates of -1.
    Main().RedrawRect(kNone, true);
    ExpectShownInvertedOnly(kNone);
}

struct ScaleCase {
    const char* name;
    UInt32 command;
    Point from, to;
    Rect scaled;
};

class SelectionScaling : public Selection, public ::testing::WithParamInterface<ScaleCase> {};

// The selection keeps its panel, time and band when the panels change height,
// and shows over the picture redrawn at the new height.
TEST_P(SelectionScaling, FollowsThePanelHeight) {
    const ScaleCase& c = GetParam();
    // The shrinking case first grows the panels to 256, so its step down ends at 128. The drag has
    // to come after this, or the selection would be scaled twice.
    if (c.command == 'pan-') harness.Command('pan+');
    DragFrom(c.from, {c.to});
    harness.Command(c.command);
    EXPECT_EQ(Sel().GetSelectionRect(), c.scaled);
    ExpectShownInvertedOnly(c.scaled);
}

// Rows scale and columns stay: 40 and 100 double to 80 and 200, while 81 and 201 halve to 40.5 and
// 100.5 and lose the fraction.
INSTANTIATE_TEST_SUITE_P(MainWindowSelection, SelectionScaling,
                         ::testing::Values(ScaleCase{"Panel128To256_Doubles", 'pan+', {40, 10}, {100, 20},
                                                     MakeRect(80, 10, 200, 20)},
                                           ScaleCase{"Panel256To128_HalvesTowardZero", 'pan-', {81, 10}, {201, 20},
                                                     MakeRect(40, 10, 100, 20)}),
                         [](const auto& info) { return info.param.name; });

struct ClearCase {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*move)(AppHarness&);
};

class SelectionClearing : public Selection, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(SelectionClearing, LeavesNoneAndNoInvertedPixels) {
    DragFrom(Point{140, 100}, {Point{200, 300}});
    // Without a selection to begin with, the checks below would pass and prove nothing.
    ASSERT_TRUE(Sel().HasSelection());
    GetParam().move(harness);
    EXPECT_FALSE(Sel().HasSelection());
    ExpectShownInvertedOnly(kNone);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindowSelection, SelectionClearing,
    ::testing::Values(
        ClearCase{"PanelBackKey", [](AppHarness& h) { h.Key('['); }},
        ClearCase{"TransformSizeStep", [](AppHarness& h) { h.Command('tra-'); }},
        ClearCase{"BandwidthStep", [](AppHarness& h) { h.Command('bdw+'); }},
        ClearCase{"OptionClick",
                  [](AppHarness& h) {
                      h.Click(h.App().GetMainWindow()->GetMainWindow(), Point{10, 10}, Qt::AltModifier);
                  }},
        ClearCase{"EndOfANewTake",
                  [](AppHarness& h) {
                      h.Command('rec+');
                      h.RecordInChunks(SweepWithNoise(882 * 10), 882);
                      h.Command('rec-');
                  }}),
    [](const auto& info) { return info.param.name; });

struct DragEndCase {
    const char* name;
    // Runs while the drag waits for input, so it also gets the held button and can send mouse
    // events of its own.
    void (*during)(AppHarness&, HeldButton&);
    bool quits;
};

class DragEnd : public Selection, public ::testing::WithParamInterface<DragEndCase> {};

// The button goes down at (40, 100) and drags to (80, 200); then, with the
// drag waiting for more, something other than a release of the left button
// happens. The drag must end there, keeping what it selected.
TEST_P(DragEnd, WhileTheButtonIsHeldEndsTheDrag) {
    HeldButton mouse(Window());
    // The steps are handed over with the press because the drag waits inside that call. The first
    // one moves to (80, 200) with the button down; the second must make the call return. A later
    // position such as (90, 300) must not enter the rectangle.
    mouse.Press(Point{40, 100}, {[&] { mouse.Send(Point{80, 200}, Qt::LeftButton, Qt::NoButton, QEvent::MouseMove); },
                                 [&] { GetParam().during(harness, mouse); }});
    EXPECT_EQ(Sel().GetSelectionRect(), MakeRect(40, 100, 80, 200));
    EXPECT_EQ(ApplicationQuitRequested(), GetParam().quits);
}

// The first three cases also ask the application to quit; the last two end the drag alone.
INSTANTIATE_TEST_SUITE_P(
    MainWindowSelection, DragEnd,
    ::testing::Values(
        DragEndCase{"QuitCommand", [](AppHarness& h, HeldButton&) { h.Command('quit'); }, true},
        DragEndCase{"QuitEventOfTheSession", [](AppHarness&, HeldButton&) { SendQuitAppleEvent(); }, true},
        DragEndCase{"Sigterm", [](AppHarness&, HeldButton&) { std::raise(SIGTERM); }, true},
        DragEndCase{"LostRelease_AMoveWithoutTheButton",
                    [](AppHarness&, HeldButton& m) {
                        // The held buttons come before the changed one in these arguments, so this
                        // move reports that no button is down any more.
                        m.Send(Point{90, 300}, Qt::NoButton, Qt::NoButton, QEvent::MouseMove);
                    },
                    false},
        DragEndCase{"ReleaseOfAnotherButton",
                    [](AppHarness&, HeldButton& m) {
                        // Names the right button as the one let go, while the left one is no
                        // longer among the held buttons.
                        m.Send(Point{90, 300}, Qt::NoButton, Qt::RightButton, QEvent::MouseButtonRelease);
                    },
                    false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
