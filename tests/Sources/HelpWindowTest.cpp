/*
 * Sends help commands to an application harness and checks which window comes to the front. Pages
 * are compared by WindowRef, so the tests can tell a page that is reused from one that is built
 * again. A request creates or re-shows the page of its topic, and a dismissal hides that page and
 * hands the front to the main window. Two parameter tables run the same checks over further topics
 * and over the ways to dismiss a page.
 */
#include "HelpWindow.h"

#include "AppHarness.h"
#include "MainWindow.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <string>

namespace {

class HelpWindowTest : public ::testing::Test {
protected:
    WindowRef MainWindowRef() { return harness.App().GetMainWindow()->GetMainWindow(); }
    HelpWindow& Help() { return *harness.App().GetHelpWindow(); }
    // Asks for the Getting Started page and returns the window in front.
    WindowRef RequestPage() {
        harness.Command('hsta');
        return FrontWindow();
    }

    AppHarness harness;
};

// A held help key asks for the page many times a second.
TEST_F(HelpWindowTest, EveryRequestBringsTheOnePageOfItsTopicToTheFront) {
    WindowRef page = RequestPage();
    ASSERT_EQ(GetWindowName(page), "HelpGettingStarted");
    // Counted once the page is open, so the 30 requests that follow have to leave the number
    // unchanged.
    const std::size_t windows = AllWindows().size();
    for (int request = 0; request < 30; ++request) {
        // Puts the main window in front again; otherwise the page would still be frontmost and the
        // next request would prove nothing.
        SelectWindow(MainWindowRef());
        EXPECT_EQ(RequestPage(), page);
        EXPECT_TRUE(IsWindowVisible(page));
    }
    EXPECT_EQ(AllWindows().size(), windows);
}

TEST_F(HelpWindowTest, EachTopicHasItsOwnPage) {
    WindowRef gettingStarted = RequestPage();
    harness.Command('hpar');
    WindowRef parameters = FrontWindow();
    harness.Command('hmov');
    WindowRef moving = FrontWindow();
    EXPECT_EQ(GetWindowName(parameters), "HelpParameters");
    EXPECT_EQ(GetWindowName(moving), "HelpMoving");
    EXPECT_TRUE(IsWindowVisible(gettingStarted));
    EXPECT_TRUE(IsWindowVisible(parameters));
    // Two other pages were opened since, so this request has to find the first page again by its
    // topic, not return the latest one.
    EXPECT_EQ(RequestPage(), gettingStarted);
}

struct TopicCase {
    const char* name;
    UInt32 command;
    HelpWindow::HelpType topic;
    const char* page;
    const char* heading;
};

class SectionTopic : public HelpWindowTest, public ::testing::WithParamInterface<TopicCase> {};

// The measuring topics open a page of their own, in front, with its text.
TEST_P(SectionTopic, OpensItsPageInFront) {
    harness.Command(GetParam().command);
    EXPECT_EQ(Help().GetHelpType(), GetParam().topic);
    WindowRef page = FrontWindow();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetWindowName(page), GetParam().page);
    auto* text = GetWindowContentWidget(page)->findChild<QLabel*>("helpText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(GetParam().heading));
    // Asks again while the page is already in front: the same window must stay there, neither
    // replaced nor toggled away.
    harness.Command(GetParam().command);
    EXPECT_EQ(FrontWindow(), page);
}

INSTANTIATE_TEST_SUITE_P(
    Topics, SectionTopic,
    ::testing::Values(TopicCase{"Frequency", 'fqhp', HelpWindow::kHelpFrequency, "HelpFrequency", "Frequency Analysis"},
                      TopicCase{"Time", 'tmhp', HelpWindow::kHelpTime, "HelpTime", "Time Analysis"},
                      TopicCase{"Section", 'schp', HelpWindow::kHelpSection, "HelpSection", "Include and Exclude"},
                      TopicCase{"View", 'vwhp', HelpWindow::kHelpView, "HelpView", "Decibel Levels"},
                      TopicCase{"Selections", 'slhp', HelpWindow::kHelpSelections, "HelpSelections",
                                "Detect Calls While Recording"}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds a close event by hand and sends it straight to the window's own target, so the window
// need not be in front. The event belongs to this function and is released after the synchronous
// send.
void SendClose(WindowRef window) {
    EventRef event;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    SendEventToEventTarget(event, GetWindowEventTarget(window));
    ReleaseEvent(event);
}

struct DismissCase {
    const char* name;
    // A plain function pointer is enough because the table's lambdas capture nothing; harness and
    // page come in as arguments.
    void (*dismiss)(AppHarness&, WindowRef page);
};

class Dismiss : public HelpWindowTest, public ::testing::WithParamInterface<DismissCase> {};

TEST_P(Dismiss, HidesThePageAndBringsTheMainWindowForward) {
    WindowRef page = RequestPage();
    GetParam().dismiss(harness, page);
    EXPECT_FALSE(IsWindowVisible(page));
    EXPECT_EQ(FrontWindow(), MainWindowRef());
    // The same WindowRef after a dismissal shows that the page was hidden, not destroyed.
    EXPECT_EQ(RequestPage(), page);
    EXPECT_TRUE(IsWindowVisible(page));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Dismiss,
    ::testing::Values(DismissCase{"Click", [](AppHarness& h, WindowRef page) { h.Click(page, Point{30, 30}); }},
                      DismissCase{"Key", [](AppHarness& h, WindowRef page) { h.Key('q', 0, kEventRawKeyDown, page); }},
                      DismissCase{"Close", [](AppHarness&, WindowRef page) { SendClose(page); }},
                      DismissCase{"CloseFromBehind",
                                  [](AppHarness& h, WindowRef page) {
                                      // Here the page is behind when it is closed, so the main
                                      // window must keep the front rather than gain it.
                                      SelectWindow(h.App().GetMainWindow()->GetMainWindow());
                                      SendClose(page);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
