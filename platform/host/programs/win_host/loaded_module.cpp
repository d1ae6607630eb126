// Loading a module as the host does (win_host.h).
#include "win_host.h"

namespace WinHost {

LoadedModule::~LoadedModule()
{
    Free();
}

bool LoadedModule::Load(const std::wstring& path)
{
    // One object holds at most one module. The earlier one goes first, so a failed load leaves
    // nothing loaded.
    Free();
    std::wstring full = path;
    if (path.find_first_of(L"\\/:") == std::wstring::npos)
        full = ProgramDirectory() + path;
    module_ = ::LoadLibraryW(full.c_str());
    if (module_ == nullptr)
        return false;
    // Both are plain C names on both architectures (cdecl exports).
    entry_ = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(::GetProcAddress(module_, "acrxEntryPoint")));
    // A missing export leaves its pointer null and the load still succeeds; Send and ApiVersion
    // then answer -1.
    apiVersion_ = reinterpret_cast<ApiVersionFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module_, "acrxGetApiVersion")));
    return true;
}

bool LoadedModule::Free()
{
    if (module_ == nullptr)
        return false;
    const BOOL freed = ::FreeLibrary(module_);
    // Cleared even when FreeLibrary fails: the function pointers lead into the module's code and
    // must not outlive the handle, and a second Free, such as the destructor's, then does nothing.
    module_ = nullptr;
    entry_ = nullptr;
    apiVersion_ = nullptr;
    return freed != FALSE;
}

int LoadedModule::ApiVersion() const
{
    return apiVersion_ != nullptr ? apiVersion_() : -1;
}

int LoadedModule::Send(AcRx::AppMsgCode message)
{
    if (entry_ == nullptr)
        return -1;
    return static_cast<int>(entry_(message, AppPacket()));
}

} // namespace WinHost
