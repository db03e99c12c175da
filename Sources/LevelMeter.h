// The input level meter: a black bar as high as the positive peak of the
// chunk that arrived last, on a background that flashes red at full scale and
// fades back to white over five seconds.
#pragma once

#include "Toolbox.h"

#include <optional>
#include <utility>

class GWorldWrapper;

class LevelMeter {
public:
    static constexpr int sFullScale = 32766;
    static constexpr int sClipFadeTicks = 300;

    LevelMeter();
    ~LevelMeter();
    LevelMeter(const LevelMeter&) = delete;
    LevelMeter& operator=(const LevelMeter&) = delete;

    // count bytes of 16-bit samples; an odd last byte is ignored.
    void UpdateLevel(const char* bytes, int count);
    void SetLevelToZero();
    void Redraw();
    int GetPresentLevel() const { return presentLevel; }
    WindowRef GetWindow() const { return theWindow; }
    GWorldWrapper* GetGWorld() const { return gww; }

private:
    WindowRef theWindow = nullptr;
    int presentLevel = 0;
    int clipTicks = 0;
    GWorldWrapper* gww = nullptr;
    std::optional<std::pair<SInt16, std::optional<UInt16>>> drawn;  // bar height and flash shown
};
