// Seconds on the machine's steady clock, which never jumps: for deadlines and
// intervals that must keep real time, such as waiting on the sound server or
// pacing the screen, whatever clock the tests give the event-loop timers.
#pragma once

#include <chrono>

inline double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
