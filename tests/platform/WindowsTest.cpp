/*
 * Drives a window of the Carbon-style API through its Qt frame widget and checks that both sides
 * agree. Close requests made on the frame go through the window's event handlers, attribute
 * changes show up in the frame's flags, and a modal loop sets Qt's active modal widget. The
 * fixture installs the standard handler before a test adds its own, so the later handler is asked
 * first.
 */
#include "Windows.h"

#include "AppHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <string>

namespace {

// One window of the interface file, shown, with the standard handler.
class ToolboxWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window = NewWindowFromInterfaceFile("DataWindow");
        ASSERT_NE(window, nullptr);
        InstallStandardEventHandler(GetWindowEventTarget(window));
        ShowWindow(window);
    }
    void TearDown() override { DisposeWindow(window); }
    QWidget* Frame() { return GetWindowFrameWidget(window); }

    WindowRef window = nullptr;
};

struct CloseSeen {
    int count = 0;
    WindowRef window = nullptr;
};

// Returning noErr marks the event as handled, which keeps it from the standard handler that would
// hide the window.
OSStatus NoteClose(EventHandlerCallRef, EventRef event, void* userData) {
    auto* seen = static_cast<CloseSeen*>(userData);
    ++seen->count;
    GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof seen->window, nullptr,
                      &seen->window);
    return noErr;
}

TEST_F(ToolboxWindow, ACloseRequestBecomesTheCloseEventAndItsHandlersDecide) {
    CloseSeen seen;
    const EventTypeSpec close{kEventClassWindow, kEventWindowClose};
    InstallEventHandler(GetWindowEventTarget(window), NoteClose, 1, &close, &seen, nullptr);
    // False means the frame did not accept Qt's close: the request was turned into the event and
    // left to the handlers.
    EXPECT_FALSE(Frame()->close());
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.window, window);
    EXPECT_TRUE(IsWindowVisible(window)) << "the handler kept the window";
}

struct CloseBoxCase {
    const char* name;
    bool removeCloseBox;
    bool giveItBack;
    bool hides;  // on a close request, under the standard handler
};

class CloseBox : public ToolboxWindow, public ::testing::WithParamInterface<CloseBoxCase> {};

TEST_P(CloseBox, DecidesTheCloseButtonAndWhetherTheStandardHandlerHides) {
    const CloseBoxCase& c = GetParam();
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    EXPECT_EQ(attributes & kWindowCloseBoxAttribute, kWindowCloseBoxAttribute) << "windows start with one";
    // The first mask is what to set and the second what to clear, so the two calls are opposites.
    if (c.removeCloseBox) ChangeWindowAttributes(window, kWindowNoAttributes, kWindowCloseBoxAttribute);
    if (c.giveItBack) ChangeWindowAttributes(window, kWindowCloseBoxAttribute, kWindowNoAttributes);
    GetWindowAttributes(window, &attributes);
    // The flag, the button and the hiding go together, so one expected value serves all three
    // checks. For "Removed" it is false: no attribute, no button hint, and the window is still
    // visible after close().
    EXPECT_EQ((attributes & kWindowCloseBoxAttribute) != 0, c.hides);
    EXPECT_EQ(Frame()->windowFlags().testFlag(Qt::WindowCloseButtonHint), c.hides);
    // Qt hides a widget when its window flags change, so the frame has to be shown again after the
    // change.
    EXPECT_TRUE(IsWindowVisible(window)) << "changing the attributes leaves the window shown";
    Frame()->close();
    EXPECT_EQ(IsWindowVisible(window), !c.hides);
}

INSTANTIATE_TEST_SUITE_P(Windows, CloseBox,
                         ::testing::Values(CloseBoxCase{"AsCreated", false, false, true},
                                           CloseBoxCase{"Removed", true, false, false},
                                           CloseBoxCase{"RemovedAndGivenBack", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeWindowAttributesWithoutAWindow, IsRefused) {
    EXPECT_EQ(ChangeWindowAttributes(nullptr, kWindowNoAttributes, kWindowCloseBoxAttribute), paramErr);
    WindowAttributes attributes = 7;
    EXPECT_EQ(GetWindowAttributes(nullptr, &attributes), paramErr);
}

// Qt applies a modality only when a window is shown; the loop makes a window
// that was shown before it modal all the same.
TEST_F(ToolboxWindow, AModalLoopMakesAnAlreadyShownWindowApplicationModalUntilItEnds) {
    QObject context;
    QWidget* modalInLoop = nullptr;
    // Queued before the loop starts, because RunAppModalLoopForWindow returns only after the loop
    // is quit. The callback therefore runs inside the loop, where it can see the modal widget and
    // end the loop.
    QTimer::singleShot(0, &context, [&] {
        modalInLoop = QApplication::activeModalWidget();
        QuitAppModalLoopForWindow(window);
    });
    EXPECT_EQ(RunAppModalLoopForWindow(window), noErr);
    EXPECT_EQ(modalInLoop, Frame());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(QuitAppModalLoopForWindow(window), paramErr) << "no loop runs any more";
}

}  // namespace
