// The module object of the ATL stand-in (atl_module.h).
#include "platform/win/atl_module.h"

namespace ATL {

HINSTANCE CAtlModuleState::GetResourceInstance() const
{
    if (m_hInstResource != nullptr)
        return m_hInstResource;
    // Not initialised (a test program): the module that holds this code.
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&AtlModule), &self);
    return self;
}

CAtlModuleState& AtlModule()
{
    static CAtlModuleState module;
    return module;
}

} // namespace ATL
