#include "Timers.h"

#include "SteadyClock.h"
#include "WindowInternals.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <optional>
#include <vector>
#include <sys/timerfd.h>
#include <unistd.h>

struct EventLoopTimer {
    EventLoopTimerUPP callback;
    void* userData;
    EventTime interval;
    EventTime nextFire;
    // Tells a timer from one installed later at the same address.
    std::uint64_t serial;
};

namespace {

std::function<EventTime()> gClock;
std::list<EventLoopTimer*> gTimers;
std::uint64_t gNextSerial = 0;

// Wakes the Qt event loop at the earliest firing time with nanosecond
// precision, so a 2.5 ms interval really is 2.5 ms.
class Waker {
public:
    Waker() : fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(notifier, &QSocketNotifier::activated, [this] {
            uint64_t expirations;
            [[maybe_unused]] const auto n = read(fd, &expirations, sizeof expirations);
            FireDueTimers();
        });
    }

    // Arms the wake-up at the given clock time, or disarms it.
    void ArmAt(std::optional<EventTime> when) {
        itimerspec spec{};
        if (when) {
            const double at = std::max(*when, 1e-9);
            spec.it_value.tv_sec = time_t(at);
            spec.it_value.tv_nsec = long((at - std::floor(at)) * 1e9);
        }
        timerfd_settime(fd, when ? TFD_TIMER_ABSTIME : 0, &spec, nullptr);
    }

private:
    int fd;
    QSocketNotifier* notifier;
};

int gFiring = 0;  // depth of FireDueTimers; the wake-up is armed once, after the callbacks

void Rearm() {
    if (gClock || gFiring > 0) return;  // a replaced clock is driven by FireDueTimers alone
    static Waker waker;
    std::optional<EventTime> earliest;
    for (EventLoopTimer* t : gTimers) {
        if (std::isfinite(t->nextFire) && (!earliest || t->nextFire < *earliest)) earliest = t->nextFire;
    }
    waker.ArmAt(earliest);
}

}  // namespace

EventLoopRef GetMainEventLoop() {
    static int mainLoop;
    return reinterpret_cast<EventLoopRef>(&mainLoop);
}

OSStatus InstallEventLoopTimer(EventLoopRef, EventTime firstDelay, EventTime interval, EventLoopTimerUPP callback,
                               void* userData, EventLoopTimerRef* outTimer) {
    auto* timer = new EventLoopTimer{callback, userData, interval, GetCurrentEventTime() + firstDelay, gNextSerial++};
    gTimers.push_back(timer);
    if (outTimer) *outTimer = timer;
    Rearm();
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
    const auto found = std::find(gTimers.begin(), gTimers.end(), timer);
    if (found == gTimers.end()) return paramErr;
    gTimers.erase(found);
    delete timer;
    Rearm();
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTime nextFire) {
    timer->nextFire = GetCurrentEventTime() + nextFire;
    Rearm();
    return noErr;
}

int InstalledTimerCount() { return int(gTimers.size()); }

EventTime GetCurrentEventTime() { return gClock ? gClock() : SteadySeconds(); }

UInt32 TickCount() { return UInt32(std::llround(std::floor(GetCurrentEventTime() * 60.0))); }

void SetClockSource(std::function<EventTime()> clock) {
    gClock = std::move(clock);
    Rearm();
}

void FireDueTimers() {
    const EventTime now = GetCurrentEventTime();
    std::vector<std::pair<EventLoopTimer*, std::uint64_t>> due;
    for (EventLoopTimer* t : gTimers) {
        if (t->nextFire <= now) due.emplace_back(t, t->serial);
    }
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first->nextFire < b.first->nextFire; });
    for (const auto& [t, serial] : due) {
        // An earlier callback may have removed this timer, and a timer it
        // installed may have been given the same address.
        const auto found = std::find(gTimers.begin(), gTimers.end(), t);
        if (found == gTimers.end() || (*found)->serial != serial) continue;
        const EventTime scheduled = t->nextFire;
        t->nextFire = t->interval > 0 ? scheduled + t->interval : INFINITY;
        if (t->interval > 0 && t->nextFire <= now) t->nextFire = now + t->interval;  // no burst after a stall
        ++gFiring;
        t->callback(t, t->userData);
        --gFiring;
    }
    Rearm();
    if (gFiring == 0) PresentDueWindows();
}
