/*
 * Allocates an offscreen world and lends it out as the drawing target, with its pixels locked
 * while it is current. Construction and resizing both end by fetching the pixel map and row bytes
 * again and painting the image white, so a resize keeps no contents. Drawing belongs between
 * StartUsingGWorld and FinishUsingGWorld; the copies lock the pixels themselves and need no such
 * pair.
 */
#include "GWorldWrapper.h"

#include <new>

GWorldWrapper::GWorldWrapper(int depth, Rect theBounds, int theColorTableID)
    : bounds(theBounds), pixelDepth(depth), colorTableID(theColorTableID) {
    // An ID of -1 asks for no colour table.
    colorTable = colorTableID == -1 ? nullptr : GetCTable(short(colorTableID));
    if (NewGWorld(&gWorld, short(depth), &bounds, colorTable, nullptr, 0) == memFullErr) throw std::bad_alloc();
    FetchPixMap();
    EraseGWorldRect();
}

GWorldWrapper::~GWorldWrapper() { DisposeGWorld(gWorld); }

// The platform's row bytes carry no flag bits, so no mask is applied.
void GWorldWrapper::FetchPixMap() {
    StartUsingGWorld();
    srcPixMap = GetGWorldPixMap(gWorld);
    srcRowBytes = int(GetPixRowBytes(srcPixMap));
    FinishUsingGWorld();
    pixMap = GetGWorldPixMap(gWorld);
}

// The caller's port and device go into a single slot, so a second start on the same image before
// its finish would overwrite them.
void GWorldWrapper::StartUsingGWorld() {
    GetGWorld(&savedPort, &savedDevice);
    // LockPixels fails when the pixels were purged; UpdateGWorld allocates them again before the
    // second try.
    if (!LockPixels(GetGWorldPixMap(gWorld))) {
        SysBeep(1);
        UpdateGWorld(&gWorld, short(pixelDepth), &bounds, nullptr, nullptr, 0);
        if (!LockPixels(GetGWorldPixMap(gWorld))) SysBeep(1);
    }
    SetGWorld(gWorld, nullptr);
}

void GWorldWrapper::FinishUsingGWorld() {
    SetGWorld(savedPort, savedDevice);
    UnlockPixels(GetGWorldPixMap(gWorld));
    savedPort = nullptr;
    savedDevice = nullptr;
}

void GWorldWrapper::EraseGWorldRect() {
    StartUsingGWorld();
    BackColor(whiteColor);
    Rect portBounds;
    EraseRect(GetPortBounds(gWorld, &portBounds));
    FinishUsingGWorld();
}

void GWorldWrapper::CopyWithMode(Rect src, Rect dst, CGrafPtr port, short mode) {
    CGrafPtr currentPort;
    GDHandle currentDevice;
    GetGWorld(&currentPort, &currentDevice);
    // CopyBits takes its foreground and background colours from the current port, so the
    // destination is made current first.
    SetPort(port);
    LockPixels(GetGWorldPixMap(gWorld));
    CopyBits(pixMap, const_cast<BitMap*>(GetPortBitMapForCopyBits(port)), &src, &dst, mode, nullptr);
    UnlockPixels(GetGWorldPixMap(gWorld));
    SetGWorld(currentPort, currentDevice);
}

void GWorldWrapper::CopyWorldBits(Rect src, Rect dst, CGrafPtr port) { CopyWithMode(src, dst, port, ditherCopy); }

// Under srcXor, the same copy made twice restores what the destination showed before.
void GWorldWrapper::CopyWorldBitsInverse(Rect src, Rect dst, CGrafPtr port) {
    CopyWithMode(src, dst, port, srcXor);
}

void GWorldWrapper::CopyWorldBits(Rect dst, CGrafPtr port) {
    Rect src;
    CopyWithMode(*GetPortBounds(gWorld, &src), dst, port, ditherCopy);
}

void GWorldWrapper::CopyWorldBits(Rect dst) {
    GrafPtr current;
    GetPort(&current);
    Rect src;
    LockPixels(GetGWorldPixMap(gWorld));
    CopyBits(pixMap, const_cast<BitMap*>(GetPortBitMapForCopyBits(current)), GetPortBounds(gWorld, &src), &dst,
             ditherCopy, nullptr);
    UnlockPixels(GetGWorldPixMap(gWorld));
}

void GWorldWrapper::UpdateGWorldFromRect(Rect newBounds) {
    if (newBounds == bounds) return;
    colorTable = colorTableID == -1 ? nullptr : GetCTable(short(colorTableID));
    UpdateGWorld(&gWorld, short(pixelDepth), &newBounds, colorTable, nullptr, 0);
    // A resize may change the row bytes, so the cached values are fetched anew.
    FetchPixMap();
    EraseGWorldRect();
    bounds = newBounds;
}
