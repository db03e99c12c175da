// Where a take's live drawing stands: the start of the live page and the
// next place on it. During a take the user may look at another page than the
// live one; the live placement then goes on unseen, and its page is shown
// again on request.
#pragma once

#include "PageGeometry.h"
#include "Toolbox.h"

#include <functional>

class LivePage {
public:
    // What the live page asks of the window: whether a take goes on, and
    // where the window shows the take from, in samples from its start.
    struct Window {
        std::function<bool()> isRecording;
        std::function<SInt32()> position;
        std::function<void(SInt32)> moveTo;
    };

    explicit LivePage(Window theWindow) : window(std::move(theWindow)) {}

    bool IsRecording() const;
    bool GetShowsLivePage() const { return !(browsingTake && IsRecording()); }
    // Samples from the buffer's start of the live page's first place.
    SInt32 GetPosition() const;
    // On the live page the window position follows it; off it, only the live
    // page's own start moves.
    void SetPosition(SInt32 position);
    SInt32 GetNextPlace() const { return nextPlace; }
    // The next place, which is then taken.
    SInt32 TakePlace() { return nextPlace++; }

    // A new live page, shown, with no place taken.
    void Restart();
    // The live placement goes on to a new page starting at position, shown
    // or not.
    void StartPage(SInt32 position);
    // Called before a move the user asked for during a take.
    void Leave();
    // Shows the live page's start again; false when no take goes on.
    bool Return();
    // Puts the placement where it would be had the take been drawn live from
    // its page's start on a page of this geometry; gives the sample the next
    // live transform starts at, or -1 (and changes nothing) on a page
    // without places.
    int64_t Resume(const PageGeometry& page, int64_t recorded);

private:
    Window window;
    // True while a take goes on and the window shows another page than the
    // live one, whose start is then livePagePosition; on the live page the
    // window position is the live page's start.
    bool browsingTake = false;
    SInt32 livePagePosition = 0;
    SInt32 nextPlace = 0;
};
