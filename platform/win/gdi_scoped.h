// RAII owners for GDI handles and selections, so that every device context,
// bitmap, brush and font made while painting is released exactly once, and
// only after it has been deselected.
//
// None of them is copyable. Destruction order matters: declare the object
// before the ScopedSelect that selects it, so that the selection is undone
// first. A device context received from a caller is never wrapped here.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace win {

// Owns one GDI object (HBITMAP, HBRUSH, HFONT, HPEN, HRGN); DeleteObject at
// the end. Null is allowed and deletes nothing.
template <class H>
class ScopedGdiObject {
public:
    explicit ScopedGdiObject(H handle = nullptr) : handle_(handle) {}
    ~ScopedGdiObject() { reset(); }
    ScopedGdiObject(const ScopedGdiObject&) = delete;
    ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;

    H get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Hands the handle to the caller, who then owns it.
    H release()
    {
        H h = handle_;
        handle_ = nullptr;
        return h;
    }
    void reset(H handle = nullptr)
    {
        if (handle_ != nullptr)
            ::DeleteObject(handle_);
        handle_ = handle;
    }

private:
    H handle_;
};
using ScopedBitmap = ScopedGdiObject<HBITMAP>;
using ScopedBrush = ScopedGdiObject<HBRUSH>;
using ScopedFont = ScopedGdiObject<HFONT>;

// A memory device context (CreateCompatibleDC / DeleteDC).
class ScopedMemoryDC {
public:
    explicit ScopedMemoryDC(HDC compatibleWith) : dc_(::CreateCompatibleDC(compatibleWith)) {}
    ~ScopedMemoryDC()
    {
        if (dc_ != nullptr)
            ::DeleteDC(dc_);
    }
    ScopedMemoryDC(const ScopedMemoryDC&) = delete;
    ScopedMemoryDC& operator=(const ScopedMemoryDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

// A window's device context (GetDC / ReleaseDC).
class ScopedWindowDC {
public:
    explicit ScopedWindowDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~ScopedWindowDC()
    {
        if (dc_ != nullptr)
            ::ReleaseDC(window_, dc_);
    }
    ScopedWindowDC(const ScopedWindowDC&) = delete;
    ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// Selects an object into a device context and selects the previous one back
// at the end. A null dc or object selects nothing.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object)
        : dc_(dc), previous_(dc != nullptr && object != nullptr ? ::SelectObject(dc, object) : nullptr)
    {
    }
    ~ScopedSelect()
    {
        if (previous_ != nullptr && previous_ != HGDI_ERROR)
            ::SelectObject(dc_, previous_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

} // namespace win
