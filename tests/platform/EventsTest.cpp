/*
 * Checks how Carbon events travel through handler chains, how their parameters are stored and read
 * back, and when event loop timers and ticks follow the clock. The chain and timer tests share one
 * pattern: a recording callback gets its settings through the user data pointer and appends to the
 * fixture's log, and the joined log is compared with one expected string, so order and count are
 * checked together. Fixtures keep the refs of what they install, because handlers on the
 * application target and timers would otherwise outlast the test. Time comes from a replaceable
 * clock source, which has to be put back after a test.
 */
#include "AppHarness.h"
#include "CarbonEvents.h"
#include "Controls.h"
#include "Timers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr EventClass kTestClass = 'test';
constexpr EventKind kTestKind = 7;
// The default for both Install and Send, so a test that names no type gets handlers and events
// that match.
constexpr EventTypeSpec kTestEvent{kTestClass, kTestKind};

// What a recording handler does when it runs.
struct Behaviour {
    std::string name;
    // By default a handler only records that it ran and lets the event go on.
    OSStatus result = eventNotHandledErr;
    bool callNext = false;
    // Must be set before the handler runs, since RecordingHandler uses it unchecked;
    // HandlerChain::Install does this.
    std::vector<std::string>* log = nullptr;
};

// Logs its name before it calls the next handler, so the log shows the order of entry. What the
// rest of the chain returned is only logged; the handler's own result is what it reports, even
// when the two differ.
OSStatus RecordingHandler(EventHandlerCallRef call, EventRef event, void* userData) {
    auto* behaviour = static_cast<Behaviour*>(userData);
    behaviour->log->push_back(behaviour->name);
    if (behaviour->callNext) {
        const OSStatus next = CallNextEventHandler(call, event);
        behaviour->log->push_back(behaviour->name + " got " + std::to_string(next));
    }
    return behaviour->result;
}

// Puts the separator before every entry but the first, so an empty log gives an empty string,
// which is what the cases without any run expect.
std::string Joined(const std::vector<std::string>& log) {
    std::string text;
    for (const std::string& entry : log) text += (text.empty() ? "" : ", ") + entry;
    return text;
}

// Sends one fresh event and returns what the chain reported. The event is released only after
// sending, as the handlers read it during the call.
OSStatus Send(EventTargetRef target, EventClass eventClass = kTestClass, EventKind kind = kTestKind) {
    EventRef event;
    CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
    const OSStatus result = SendEventToEventTarget(event, target);
    ReleaseEvent(event);
    return result;
}

// Owns a target without a parent, so an event sent to it ends there unless a test sets up a child
// target or uses the targets of a window and the application.
class HandlerChain : public ::testing::Test {
protected:
    // Installs a handler for the test event; behaviours must outlive the test.
    void Install(EventTargetRef on, Behaviour& behaviour, EventTypeSpec type = kTestEvent) {
        // The handler gets the behaviour's address, not a copy, so the behaviour may not move once
        // it is installed.
        behaviour.log = &log;
        EventHandlerRef ref;
        ASSERT_EQ(InstallEventHandler(on, RecordingHandler, 1, &type, &behaviour, &ref), noErr);
        installed.push_back(ref);
    }
    void TearDown() override {
        // The application's target lives on after the test; a handler left on it would later run
        // with a pointer to a behaviour that is gone.
        for (EventHandlerRef ref : installed) RemoveEventHandler(ref);
    }

    EventTarget target{nullptr};
    std::vector<std::string> log;
    std::vector<EventHandlerRef> installed;
};

// ---- Order and passing on ----

struct ChainCase {
    const char* name;
    std::vector<OSStatus> results;  // in order of installation
    // The names in the order they ran: the first result belongs to A, the second to B and so on,
    // so three handlers that all pass on give "C, B, A".
    const char* ran;
    OSStatus outcome;
};

class ChainOrder : public HandlerChain, public ::testing::WithParamInterface<ChainCase> {};

// For the results noErr, paramErr, not handled, C passes the event on and B ends the chain with
// paramErr, so A never runs and its noErr does not count. An error other than not handled
// therefore stops an event just as success does.
TEST_P(ChainOrder, LastInstalledRunsFirstAndOnlyNotHandledPassesOn) {
    std::vector<Behaviour> behaviours;
    for (std::size_t i = 0; i < GetParam().results.size(); ++i) {
        behaviours.push_back({std::string(1, char('A' + i)), GetParam().results[i]});
    }
    // Installing waits for a second loop because the vector may move its elements while it grows,
    // which would leave the handlers with dead addresses.
    for (Behaviour& b : behaviours) Install(&target, b);
    EXPECT_EQ(Send(&target), GetParam().outcome);
    EXPECT_EQ(Joined(log), GetParam().ran);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ChainOrder,
    ::testing::Values(
        ChainCase{"AllPassOn", {eventNotHandledErr, eventNotHandledErr, eventNotHandledErr}, "C, B, A",
                  eventNotHandledErr},
        ChainCase{"LastInstalledHandles", {eventNotHandledErr, eventNotHandledErr, noErr}, "C", noErr},
        ChainCase{"MiddleHandles", {eventNotHandledErr, noErr, eventNotHandledErr}, "C, B", noErr},
        ChainCase{"AnyOtherResultEndsTheChain", {noErr, paramErr, eventNotHandledErr}, "C, B", paramErr},
        ChainCase{"NoHandlers", {}, "", eventNotHandledErr}),
    [](const auto& info) { return std::string(info.param.name); });

// B and A run inside C's call, so their entries come before "C got 0". B passes on and A returns
// noErr, which is the 0 that C sees.
TEST_F(HandlerChain, CallNextRunsTheRestAtOnceAndNoneOfThemAgain) {
    Behaviour first{"A", noErr}, second{"B", eventNotHandledErr}, third{"C", noErr, true};
    Install(&target, first);
    Install(&target, second);
    Install(&target, third);
    EXPECT_EQ(Send(&target), noErr);
    EXPECT_EQ(Joined(log), "C, B, A, C got 0");
}

// A passes on, so B gets eventNotHandledErr, which is -9874, from its call. B itself returns
// noErr, and that is what the sender sees.
TEST_F(HandlerChain, CallNextReportsNotHandledWhenNobodyAfterHandles) {
    Behaviour first{"A", eventNotHandledErr}, second{"B", noErr, true};
    Install(&target, first);
    Install(&target, second);
    EXPECT_EQ(Send(&target), noErr);
    EXPECT_EQ(Joined(log), "B, A, B got -9874");
}

TEST_F(HandlerChain, HandlersRunOnlyForTheirClassAndKindAndNotAfterRemoval) {
    Behaviour keys{"keys"}, commands{"commands"};
    Install(&target, keys, {kEventClassKeyboard, kEventRawKeyDown});
    Install(&target, commands, {kEventClassCommand, kEventProcessCommand});
    // Same class as the keys handler but another kind, so nothing is logged; matching the class
    // alone is not enough.
    Send(&target, kEventClassKeyboard, kEventRawKeyUp);
    Send(&target, kEventClassCommand, kEventProcessCommand);
    EXPECT_EQ(Joined(log), "commands");

    RemoveEventHandler(installed.back());
    // Dropped from the list too, or TearDown would remove the same handler a second time.
    installed.pop_back();
    Send(&target, kEventClassCommand, kEventProcessCommand);
    Send(&target, kEventClassKeyboard, kEventRawKeyDown);
    EXPECT_EQ(Joined(log), "commands, keys");
}

// The first send climbs from the child to its parent and logs "child, parent"; the second adds
// only "child". Both handlers pass the event on, so the result is the same both times and only the
// log tells the two sends apart.
TEST_F(HandlerChain, WithoutPropagationAnEventStaysAtItsTarget) {
    EventTarget child(&target);
    Behaviour onChild{"child"}, onParent{"parent"};
    onChild.log = &log;
    InstallEventHandler(&child, RecordingHandler, 1, &kTestEvent, &onChild, nullptr);
    Install(&target, onParent);
    EventRef event;
    CreateEvent(nullptr, kTestClass, kTestKind, 0, 0, &event);
    EXPECT_EQ(SendEventToEventTarget(event, &child), eventNotHandledErr);
    EXPECT_EQ(SendEventToEventTargetWithOptions(event, &child, kEventTargetDontPropagate), eventNotHandledErr);
    ReleaseEvent(event);
    EXPECT_EQ(Joined(log), "child, parent, child");
}

// ---- Control, window, application ----

struct Level {
    const char* name;
    int handlingLevel;  // 0 control, 1 window, 2 application, 3 none
    const char* ran;
};

// Runs the chain on a real window from the interface file, with the control looked up by its ID.
class ControlEvents : public HandlerChain, public ::testing::WithParamInterface<Level> {
protected:
    void SetUp() override {
        window = NewWindowFromInterfaceFile("WindBuffPos");
        ASSERT_NE(window, nullptr);
        const ControlID id{'pgbk', 1};
        ASSERT_EQ(GetControlByID(window, &id, &control), noErr);
    }
    void TearDown() override {
        // Handlers go first, while the window and control whose targets hold them still exist.
        HandlerChain::TearDown();
        DisposeWindow(window);
    }
    WindowRef window = nullptr;
    ControlRef control = nullptr;
};

// Reads the control that a control-hit event names.
OSStatus NoteHitControl(EventHandlerCallRef, EventRef event, void* userData) {
    // Stays null if the event carries no control, so the comparison in the test fails instead of
    // reading an unset value.
    ControlRef hit = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof hit, nullptr, &hit);
    *static_cast<ControlRef*>(userData) = hit;
    // Passes on, so that the recording handler on the same control still runs.
    return eventNotHandledErr;
}

// The handlers are installed from the application down to the control, so the order in the log
// comes from the targets and not from the installation. With level 1 the control passes on and the
// window handles, which gives "control, window". Levels 2 and 3 log the same, since the
// application is the last stop either way.
TEST_P(ControlEvents, GoFromTheControlToItsWindowAndThenToTheApplication) {
    const EventTypeSpec hit{kEventClassControl, kEventControlHit};
    const int handling = GetParam().handlingLevel;
    Behaviour onControl{"control", handling == 0 ? noErr : eventNotHandledErr};
    Behaviour onWindow{"window", handling == 1 ? noErr : eventNotHandledErr};
    Behaviour onApplication{"application", handling == 2 ? noErr : eventNotHandledErr};
    Install(GetApplicationEventTarget(), onApplication, hit);
    Install(GetWindowEventTarget(window), onWindow, hit);
    Install(GetControlEventTarget(control), onControl, hit);
    ControlRef named = nullptr;
    EventHandlerRef noter;
    // Installed after onControl and so run before it. The other way round, a control that handles
    // the hit would end the chain before the control could be noted.
    InstallEventHandler(GetControlEventTarget(control), NoteHitControl, 1, &hit, &named, &noter);
    installed.push_back(noter);

    SendControlHit(control);
    EXPECT_EQ(Joined(log), GetParam().ran);
    EXPECT_EQ(named, control);
}

INSTANTIATE_TEST_SUITE_P(Events, ControlEvents,
                         ::testing::Values(Level{"ControlHandles", 0, "control"},
                                           Level{"WindowHandles", 1, "control, window"},
                                           Level{"ApplicationHandles", 2, "control, window, application"},
                                           Level{"NobodyHandles", 3, "control, window, application"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Parameters ----

TEST(EventParameters, RoundTripWithTheirTypeAndSize) {
    EventRef event;
    CreateEvent(nullptr, kEventClassCommand, kEventProcessCommand, 0, 0, &event);
    EXPECT_EQ(GetEventClass(event), kEventClassCommand);
    EXPECT_EQ(GetEventKind(event), kEventProcessCommand);
    HICommand command;
    command.commandID = 'rec+';
    command.menu.menuItemIndex = 11;
    const UInt32 modifiers = controlKey | shiftKey;
    // A Point lists v before h, so this is 5 above the origin and 300 to the right; the negative
    // value shows that the sign survives.
    const Point where{-5, 300};
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);

    HICommand gotCommand;
    EventParamType type = 0;
    UInt32 size = 0;
    EXPECT_EQ(GetEventParameter(event, kEventParamDirectObject, typeHICommand, &type, sizeof gotCommand, &size,
                                &gotCommand),
              noErr);
    EXPECT_EQ(type, typeHICommand);
    EXPECT_EQ(size, sizeof command);
    EXPECT_EQ(gotCommand.commandID, FourCharCode('rec+'));
    EXPECT_EQ(gotCommand.menu.menuItemIndex, 11);
    UInt32 gotModifiers = 0;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof gotModifiers, nullptr,
                      &gotModifiers);
    EXPECT_EQ(gotModifiers, controlKey | shiftKey);
    Point gotWhere;
    GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof gotWhere, nullptr, &gotWhere);
    EXPECT_EQ(gotWhere.v, -5);
    EXPECT_EQ(gotWhere.h, 300);

    // A smaller buffer gets the first bytes only; the size reported is the whole.
    UInt32 firstWord = 0xFFFFFFFF;
    EXPECT_EQ(GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof firstWord, &size,
                                &firstWord),
              noErr);
    EXPECT_EQ(firstWord, command.attributes);
    EXPECT_EQ(size, sizeof command);

    // Asking for a parameter that was never set must fail and leave the caller's buffer alone,
    // which NoteHitControl relies on for its null.
    char untouched = 'x';
    EXPECT_NE(GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &untouched), noErr);
    EXPECT_EQ(untouched, 'x');
    ReleaseEvent(event);
}

// ---- Timers and ticks ----

struct Firing {
    explicit Firing(std::string theName) : name(std::move(theName)) {}
    std::string name;
    std::vector<std::string>* log = nullptr;
    const double* clock = nullptr;
    std::function<void()> then;  // runs after the firing is logged
};

void RecordingTimer(EventLoopTimerRef, void* userData) {
    auto* firing = static_cast<Firing*>(userData);
    // Logs the clock at the moment of firing in whole milliseconds since 1000 s, not the time the
    // timer was due: one due at 100 but fired at 300 reads "@300". Rounding absorbs the small
    // errors of the division.
    firing->log->push_back(firing->name + "@" + std::to_string(std::lround((*firing->clock - 1000.0) * 1000)));
    if (firing->then) firing->then();
}

class FakeClockTimers : public ::testing::Test {
protected:
    // The clock reads the fixture's own member, so it must be taken back in TearDown before the
    // fixture is destroyed.
    void SetUp() override { SetClockSource([this] { return now; }); }
    void TearDown() override {
        for (EventLoopTimerRef timer : timers) RemoveEventLoopTimer(timer);  // the removed ones are refused
        // Timers are counted across the whole program, so one left behind would also upset the
        // counts of later tests.
        EXPECT_EQ(InstalledTimerCount(), 0);
        SetClockSource({});
    }
    // The timer keeps the firing's address, so the firing must stay alive for as long as timers
    // are fired. Handles stay in the list even after a test removes the timer.
    EventLoopTimerRef Install(Firing& firing, EventTime firstDelay, EventTime interval) {
        firing.log = &log;
        firing.clock = &now;
        EventLoopTimerRef timer = nullptr;
        InstallEventLoopTimer(GetMainEventLoop(), firstDelay, interval, RecordingTimer, &firing, &timer);
        timers.push_back(timer);
        return timer;
    }
    // Moves the clock to the given milliseconds after the start and fires what is due.
    void RunTo(int milliseconds) {
        now = 1000.0 + milliseconds / 1000.0;
        FireDueTimers();
    }

    double now = 1000.0;
    std::vector<std::string> log;
    std::vector<EventLoopTimerRef> timers;
};

// At 3000 the firings for 1250, 1500 and so on are overdue, yet only one happens, and the next
// comes at 3250. The delays are sums of powers of two, so the comparisons at exactly 500 and 750
// are not spoiled by rounding.
TEST_F(FakeClockTimers, FireFirstAfterTheDelayThenEveryIntervalWithoutCatchingUp) {
    Firing repeating{"R"};
    Install(repeating, 0.5, 0.25);
    for (int ms : {0, 499, 500, 501, 749, 750, 1000}) RunTo(ms);
    EXPECT_EQ(Joined(log), "R@500, R@750, R@1000");
    RunTo(3000);  // a long stall fires once, then the interval goes on from there
    RunTo(3249);
    RunTo(3250);
    EXPECT_EQ(Joined(log), "R@500, R@750, R@1000, R@3000, R@3250");
}

TEST_F(FakeClockTimers, OneShotFiresOnceStaysInstalledAndCanBeRearmed) {
    Firing once{"O"};
    EventLoopTimerRef timer = Install(once, 0.125, 0);
    for (int ms : {125, 200, 5000}) RunTo(ms);
    EXPECT_EQ(Joined(log), "O@125");
    EXPECT_EQ(InstalledTimerCount(), 1);
    // The new delay counts from the present clock, not from the first firing: set at 5000, a
    // quarter second leads to 5250.
    SetEventLoopTimerNextFireTime(timer, 0.25);
    RunTo(5249);
    RunTo(5250);
    RunTo(9000);
    EXPECT_EQ(Joined(log), "O@125, O@5250");
}

TEST_F(FakeClockTimers, NextFireTimeMovesTheFiringAndTheIntervalGoesOnFromThere) {
    Firing repeating{"R"};
    EventLoopTimerRef timer = Install(repeating, 10.0, 0.5);
    SetEventLoopTimerNextFireTime(timer, 0.25);
    for (int ms : {249, 250, 749, 750, 1250}) RunTo(ms);
    EXPECT_EQ(Joined(log), "R@250, R@750, R@1250");
}

// At 300 all three are due, in the order early 100, keeps 150, late 200, though late was installed
// first. Early removes late before its turn, and keeps still fires although the set of timers
// changed during the round. Its next time is 1300, so 600 brings nothing.
TEST_F(FakeClockTimers, DueTimersFireInOrderOfFiringTimeAndARemovedOneNoMore) {
    Firing late{"late"}, early{"early"}, keeps{"keeps"};
    EventLoopTimerRef lateTimer = Install(late, 0.2, 0.1);
    EventLoopTimerRef earlyTimer = Install(early, 0.1, 0.1);
    Install(keeps, 0.15, 1.0);
    early.then = [&] {  // removes a due timer and itself
        RemoveEventLoopTimer(lateTimer);
        RemoveEventLoopTimer(earlyTimer);
    };
    RunTo(300);
    RunTo(600);
    EXPECT_EQ(Joined(log), "early@300, keeps@300");
    EXPECT_EQ(InstalledTimerCount(), 1);
}

// A callback may remove a due timer and install another, which can be given
// the removed one's memory; the new timer must still wait for its own time.
TEST_F(FakeClockTimers, TimerInstalledByACallbackWaitsForItsOwnTime) {
    Firing late{"late"}, early{"early"}, fresh{"fresh"};
    EventLoopTimerRef lateTimer = Install(late, 0.2, 0.1);
    Install(early, 0.1, 0);
    early.then = [&] {
        RemoveEventLoopTimer(lateTimer);
        Install(fresh, 10.0, 0);
    };
    RunTo(300);
    RunTo(9999);
    EXPECT_EQ(Joined(log), "early@300");
    // The callback ran with the clock at 300, so a delay of 10 s ends at 10300.
    RunTo(10300);
    EXPECT_EQ(Joined(log), "early@300, fresh@10300");
}

TEST_F(FakeClockTimers, NothingFiresWithoutAskingEvenWhenTheQtLoopRuns) {
    Firing due{"D"};
    Install(due, 0.0, 0.01);
    // The timer is a full second overdue, but FireDueTimers is not called, so the log stays empty
    // after Qt's loop has run.
    now = 1001.0;
    QCoreApplication::processEvents();
    EXPECT_EQ(Joined(log), "");
}

struct TickCase {
    const char* name;
    double seconds;
    UInt32 ticks;
};

class Ticks : public ::testing::TestWithParam<TickCase> {
protected:
    void TearDown() override { SetClockSource({}); }
};

// Ticks are cut off, not rounded: 0.016 s is 0.96 of a tick and counts 0, 0.017 s is 1.02 and
// counts 1. The event time must be the clock's value exactly, with no conversion in between.
TEST_P(Ticks, CountSixtiethsOfASecondOfTheClock) {
    const double seconds = GetParam().seconds;
    SetClockSource([seconds] { return seconds; });
    EXPECT_EQ(GetCurrentEventTime(), seconds);
    EXPECT_EQ(TickCount(), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Events, Ticks,
                         ::testing::Values(TickCase{"Zero", 0.0, 0}, TickCase{"JustUnderOneTick", 0.016, 0},
                                           TickCase{"JustOverOneTick", 0.017, 1}, TickCase{"OneSecond", 1.0, 60},
                                           TickCase{"HalfSecondLater", 1000.5, 60030},
                                           TickCase{"ADay", 86400.0, 5184000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
