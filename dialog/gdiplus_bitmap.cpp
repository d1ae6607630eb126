// Loading a PNG resource into a GDI+ bitmap (gdiplus_bitmap.h).
//
// The bytes are copied out of the resource into movable global memory because
// a stream made by CreateStreamOnHGlobal needs an HGLOBAL; the resource's own
// memory is not one. The stream does not free that memory on release: the
// object does, after the bitmap (which holds the stream) is gone.
#include "dialog/gdiplus_bitmap.h"

#include <cstring>

CGdiPlusBitmap::~CGdiPlusBitmap()
{
    delete OwnedBitmap;
    OwnedBitmap = nullptr;
}

GResource::~GResource()
{
    Empty();
}

void GResource::Empty()
{
    delete OwnedBitmap; // first: it may still read from Buffer
    OwnedBitmap = nullptr;
    if (Buffer != nullptr) {
        ::GlobalUnlock(Buffer);
        ::GlobalFree(Buffer);
        Buffer = nullptr;
    }
}

bool GResource::Load(UINT id, HMODULE module)
{
    Empty();

    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG_DATA");
    if (resource == nullptr)
        return false;
    const DWORD size = ::SizeofResource(module, resource);
    if (size == 0)
        return false;
    HGLOBAL loaded = ::LoadResource(module, resource);
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return false;

    Buffer = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (Buffer == nullptr)
        return false;
    void* copy = ::GlobalLock(Buffer);
    if (copy == nullptr) {
        ::GlobalFree(Buffer);
        Buffer = nullptr;
        return false;
    }
    std::memcpy(copy, bytes, size);

    IStream* stream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(Buffer, /*fDeleteOnRelease=*/FALSE, &stream)) || stream == nullptr) {
        ::GlobalUnlock(Buffer);
        ::GlobalFree(Buffer);
        Buffer = nullptr;
        return false;
    }
    OwnedBitmap = new Gdiplus::Bitmap(stream, /*useEmbeddedColorManagement=*/FALSE);
    stream->Release(); // the bitmap keeps its own reference

    if (OwnedBitmap != nullptr && OwnedBitmap->GetLastStatus() == Gdiplus::Ok)
        return true;
    Empty();
    return false;
}
