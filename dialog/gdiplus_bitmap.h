// GDI+ bitmaps made from the module's "PNG_DATA" resources.
//
// CGdiPlusBitmap owns one GDI+ bitmap (OwnedBitmap, null when empty).
// GResource adds the memory the bitmap reads from: GDI+ decodes lazily from
// the stream it was given, so a copy of the resource's bytes (Buffer, movable
// global memory, locked) must live exactly as long as the bitmap. Either both
// are set (loaded) or neither (empty).
//
// Thread: made, loaded and freed on one thread; a loaded object may be read
// from other threads as long as nobody loads or frees it meanwhile. GDI+
// must be running for a load to succeed.
#pragma once

#include "platform/win/gdiplus_include.h"

class CGdiPlusBitmap {
public:
    CGdiPlusBitmap() = default;
    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;
    // Deletes OwnedBitmap.
    virtual ~CGdiPlusBitmap();

    // The bitmap, or null when the object holds none. Owned by this object.
    Gdiplus::Bitmap* OwnedBitmap = nullptr;
};

class GResource : public CGdiPlusBitmap {
public:
    GResource() = default;
    // Frees the bitmap, then the buffer.
    ~GResource() override;

    // Loads the "PNG_DATA" resource with this integer id from module,
    // replacing what the object held (that is freed first, also when the new
    // load fails). True when the object then holds a decoded bitmap; false,
    // with the object empty, for a missing or empty resource, no memory, a
    // failed stream, bytes GDI+ cannot decode, or GDI+ not running.
    bool Load(UINT id, HMODULE module);

    // The copy of the resource's bytes under OwnedBitmap; null when empty.
    HGLOBAL Buffer = nullptr;

private:
    void Empty();
};
