// One offscreen image of 32-bit pixels: made the current port for drawing,
// written pixel by pixel, erased, resized and copied into other ports.
#pragma once

#include "Toolbox.h"

class GWorldWrapper {
public:
    // Throws std::bad_alloc when the pixels cannot be allocated.
    GWorldWrapper(int depth, Rect bounds, int colorTableID);
    ~GWorldWrapper();
    GWorldWrapper(const GWorldWrapper&) = delete;
    GWorldWrapper& operator=(const GWorldWrapper&) = delete;

    // Makes the image the current port until FinishUsingGWorld; pairs on
    // different images may nest.
    void StartUsingGWorld();
    void FinishUsingGWorld();
    void EraseGWorldRect();  // the whole image white
    // Copies src of the image to dst of port (window-local or image pixels).
    void CopyWorldBits(Rect src, Rect dst, CGrafPtr port);
    void CopyWorldBitsInverse(Rect src, Rect dst, CGrafPtr port);
    void CopyWorldBits(Rect dst, CGrafPtr port);  // the whole image
    void CopyWorldBits(Rect dst);                 // the whole image, into the current port
    // Resizes to bounds and erases; nothing when the bounds are unchanged.
    void UpdateGWorldFromRect(Rect newBounds);
    Rect GetDim() const { return bounds; }
    PixMapHandle GetSrcPixMap() const { return srcPixMap; }
    int GetSrcRowBytes() const { return srcRowBytes; }

private:
    void FetchPixMap();
    void CopyWithMode(Rect src, Rect dst, CGrafPtr port, short mode);

    Rect bounds;
    int pixelDepth;
    int colorTableID;
    CTabHandle colorTable = nullptr;
    GWorldPtr gWorld = nullptr;
    PixMapHandle pixMap = nullptr;
    PixMapHandle srcPixMap = nullptr;
    int srcRowBytes = 0;
    GDHandle savedDevice = nullptr;
    CGrafPtr savedPort = nullptr;
};
