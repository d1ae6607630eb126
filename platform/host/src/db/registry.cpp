// The system registry and the host's own module-side objects: the dynamic
// linker, the command stack and the dictionary of run-time classes.
#include <utility>

#include "db/command_stack_class.h"
#include "db/host_state.h"
#include "host/command_stack.h"
#include "host/db_curves.h"
#include "host/db_symbols.h"
#include "host/rx.h"
#include "host/test_host.h"

namespace {

// The entries of system and classDictionary are raw pointers, some of them to sibling members, so
// the object must stay where it was built. A copy would hold dictionaries that still point into
// the original.
struct Registry {
    Registry() { restoreEntries(); }

    // Both dictionaries are emptied and refilled, so an entry added, replaced or removed since the
    // last call is undone. The constructor and resetRegistry() share it, which gives a reset the
    // same contents as a first start.
    void restoreEntries()
    {
        AcRxClass* const classes[] = {
            AcRxObject::desc(),
            AcRxClass::desc(),
            AcRxDictionary::desc(),
            AcRxDynamicLinker::desc(),
            hostdb::commandStackClass(),
            AcDbObject::desc(),
            AcDbEntity::desc(),
            AcDbCurve::desc(),
            AcDbLine::desc(),
            AcDbCircle::desc(),
            AcDbArc::desc(),
            AcDbPolyline::desc(),
            AcDbSpline::desc(),
            AcDb2dPolyline::desc(),
            AcDbVertex::desc(),
            AcDb2dVertex::desc(),
            AcDb3dPolyline::desc(),
            AcDbEllipse::desc(),
            AcDbText::desc(),
            HostDerivedPolyline::desc(),
            AcDbSymbolTableRecord::desc(),
            AcDbLayerTableRecord::desc(),
            AcDbLinetypeTableRecord::desc(),
            AcDbBlockTableRecord::desc(),
        };
        classDictionary = AcRxDictionary();
        // The key is the class's own name; of two classes with one name, only the later in the
        // list could be found.
        for (AcRxClass* cls : classes)
            classDictionary.atPut(cls->name(), cls);
        system = AcRxDictionary();
        system.atPut(L"DynamicLinker", &linker);
        system.atPut(L"ACAD_REGISTERED_COMMANDS", &commands);
        system.atPut(L"ClassDictionary", &classDictionary);
    }

    AcRxDictionary system;
    AcRxDictionary classDictionary;
    AcRxDynamicLinker linker;
    AcEdCommandStack commands;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

AcRxDictionary* acrxSysRegistry() { return &registry().system; }

namespace hostdb {
// The members are assigned in place rather than rebuilt elsewhere, so pointers handed out earlier
// by dynamicLinker(), commandStack() or acrxSysRegistry() still point at the live objects, now
// with fresh contents.
void resetRegistry()
{
    Registry& r = registry();
    r.linker = AcRxDynamicLinker();
    r.commands = AcEdCommandStack();
    r.restoreEntries();
}
} // namespace hostdb

namespace TestHost {

AcEdCommandStack* commandStack() { return &registry().commands; }
AcRxDynamicLinker* dynamicLinker() { return &registry().linker; }
bool runCommand(const ACHAR* typedName) { return commandStack()->runCommand(typedName); }

} // namespace TestHost
