// The module's load routine, the host entry point and the registration of
// the command (module_entry.h).
//
// The load routine does only what is safe under the loader lock: it stores
// the instance handle. COM, the common controls and GDI+ are started at the
// host's initialisation message and stopped at its unload message, because
// Windows forbids GdiplusStartup/GdiplusShutdown and CoInitializeEx inside
// DllMain (they may load libraries and start threads, which deadlocks there).
// The command can run only between those two messages, so GDI+ runs whenever
// a dialog can exist.
#include "shell/module_entry.h"

#include <objbase.h>
#include <commctrl.h>

#include "host/command_stack.h"
#include "platform/win/atl_module.h"
#include "platform/win/gdiplus_include.h"
#include "shell/break_command.h"

HINSTANCE ModuleInstance = nullptr;
ULONG_PTR GdiplusToken = 0;

namespace {

constexpr const ACHAR* kCommandGroup = L"VOHR_CORVANE";
constexpr const ACHAR* kGlobalName = L"_CORVANE";
constexpr const ACHAR* kLocalName = L"CORVANE";

// Whether message 1 initialised COM on the host's thread, so that message 2
// undoes exactly that (a thread already in another apartment refuses).
bool ComInitialised = false;

// The registry's entry under key when it is of cls or a class derived from
// it; null otherwise (missing entry, foreign object, unknown class).
AcRxObject* RegistryEntryOfClass(const ACHAR* key, const AcRxClass* cls)
{
    AcRxDictionary* registry = acrxSysRegistry();
    if (registry == nullptr || cls == nullptr)
        return nullptr;
    AcRxObject* entry = registry->at(key);
    if (entry == nullptr || !entry->isA()->isDerivedFrom(cls))
        return nullptr;
    return entry;
}

AcRxDynamicLinker* DynamicLinker()
{
    return static_cast<AcRxDynamicLinker*>(RegistryEntryOfClass(L"DynamicLinker", AcRxDynamicLinker::desc()));
}

// The class object of the host's command stack.
const AcRxClass* CommandStackClass()
{
#if CORVANE_HOST_RELEASE >= 19
    return AcEdCommandStack::desc();
#else
    // Releases 17 and 18 export no desc() for the command stack: the class is
    // found by name in the registry's class dictionary. A hit is kept; a miss
    // is not, so that a later call can still find it.
    static const AcRxClass* cached = nullptr;
    if (cached != nullptr)
        return cached;
    auto* classes = static_cast<AcRxDictionary*>(RegistryEntryOfClass(L"ClassDictionary", AcRxDictionary::desc()));
    if (classes == nullptr)
        return nullptr;
    AcRxObject* cls = classes->at(L"AcEdCommandStack");
    if (cls == nullptr || !cls->isA()->isDerivedFrom(AcRxClass::desc()))
        return nullptr;
    cached = static_cast<const AcRxClass*>(cls);
    return cached;
#endif
}

AcEdCommandStack* CommandStack()
{
    return static_cast<AcEdCommandStack*>(RegistryEntryOfClass(L"ACAD_REGISTERED_COMMANDS", CommandStackClass()));
}

void StartWindowsServices()
{
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ComInitialised = SUCCEEDED(hr); // S_FALSE too: it must be balanced
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_BAR_CLASSES;
    ::InitCommonControlsEx(&icc);
    if (GdiplusToken == 0) {
        Gdiplus::GdiplusStartupInput input; // version 1, no callback, background thread, codecs
        if (Gdiplus::GdiplusStartup(&GdiplusToken, &input, nullptr) != Gdiplus::Ok)
            GdiplusToken = 0;
    }
}

void StopWindowsServices()
{
    if (GdiplusToken != 0) {
        Gdiplus::GdiplusShutdown(GdiplusToken);
        GdiplusToken = 0;
    }
    if (ComInitialised) {
        ::CoUninitialize();
        ComInitialised = false;
    }
}

} // namespace

void RegisterCommands()
{
    AcEdCommandStack* stack = CommandStack();
    if (stack == nullptr)
        return;
    stack->addCommand(kCommandGroup, kGlobalName, kLocalName, ACRX_CMD::kModal, BreakCommand,
                      /*uiContext=*/nullptr, /*functionCode=*/-1, ModuleInstance, /*command=*/nullptr);
}

void UnregisterCommands()
{
    AcEdCommandStack* stack = CommandStack();
    if (stack == nullptr)
        return;
    stack->removeGroup(kCommandGroup);
}

extern "C" __declspec(dllexport) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* appPacket)
{
    switch (message) {
    case AcRx::kInitAppMsg:
        if (AcRxDynamicLinker* linker = DynamicLinker())
            linker->unlockApplication(appPacket);
        if (AcRxDynamicLinker* linker = DynamicLinker())
            linker->registerAppMDIAware(appPacket);
        StartWindowsServices();
        RegisterCommands();
        break;
    case AcRx::kUnloadAppMsg:
        UnregisterCommands();
        StopWindowsServices();
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}

extern "C" __declspec(dllexport) int acrxGetApiVersion()
{
    return CORVANE_HOST_RELEASE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        ATL::AtlModule().Init(instance);
        ModuleInstance = instance;
        break;
    case DLL_PROCESS_DETACH:
        // GDI+ was stopped by the unload message; a host that never sent it
        // is ending its process, and GDI+ must not be stopped from here.
        ATL::AtlModule().Term();
        break;
    default: // thread attach and detach
        break;
    }
    return TRUE;
}
