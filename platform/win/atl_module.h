// The module object of our ATL stand-in: which module's resources the
// dialogs are built from. One per module (each DLL and each test program
// that links this layer has its own).
//
// Init is called by the module's load routine and Term by its unload
// routine; both on the loading thread. Until Init runs (for example in a
// test program), the resource module is the one that holds this code.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace ATL {

class CAtlModuleState {
public:
    // Remembers the module whose resources DoModal loads templates from.
    // May be called again; the latest instance wins.
    void Init(HINSTANCE instance) { m_hInstResource = instance; }
    // Forgets the instance; a later GetResourceInstance falls back to the
    // module of this code.
    void Term() { m_hInstResource = nullptr; }
    bool IsInitialised() const { return m_hInstResource != nullptr; }
    HINSTANCE GetResourceInstance() const;

private:
    HINSTANCE m_hInstResource = nullptr;
};

// This module's one module object.
CAtlModuleState& AtlModule();

} // namespace ATL
