// Time and event-loop timers. Timers run on the main thread between events.
// Both TickCount and the timers read one clock, which tests can replace; with
// a replaced clock nothing fires by itself and tests fire due timers.
#pragma once

#include "MacTypes.h"

#include <functional>

struct OpaqueEventLoopRef;
using EventLoopRef = OpaqueEventLoopRef*;
struct EventLoopTimer;
using EventLoopTimerRef = EventLoopTimer*;
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;

constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = 0.001;

inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }
EventLoopRef GetMainEventLoop();

// Installs a timer that first fires after firstDelay seconds and then every
// interval seconds (0: once only, but it stays installed until removed).
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTime firstDelay, EventTime interval,
                               EventLoopTimerUPP callback, void* userData, EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
// Next firing nextFire seconds from now; the repeat interval then goes on from there.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTime nextFire);
int InstalledTimerCount();

// Seconds on the clock (monotonic).
EventTime GetCurrentEventTime();
// Ticks of 1/60 s on the same clock.
UInt32 TickCount();

// Replaces the clock (tests). An empty function restores the real clock.
void SetClockSource(std::function<EventTime()> clock);
// Runs every timer whose firing time has come, in order of firing time; a timer
// that comes due again during the run waits for the next call.
void FireDueTimers();
