// Run-time classes, dictionaries and the dynamic linker (host/rx.h).
// Not here: the system registry's contents (registry.cpp).
#include "host/rx.h"

AcRxObject::~AcRxObject() = default;

AcRxClass* AcRxObject::desc()
{
    // A function-local static is built on the first call, so another static's initializer may ask
    // for it. The null parent ends the walk in isDerivedFrom().
    static AcRxClass cls(L"AcRxObject", nullptr);
    return &cls;
}

AcRxClass* AcRxObject::isA() const { return AcRxObject::desc(); }

bool AcRxObject::isKindOf(const AcRxClass* cls) const { return isA()->isDerivedFrom(cls); }

AcRxClass::AcRxClass(const ACHAR* name, AcRxClass* parent) : name_(name ? name : L""), parent_(parent) {}

AcRxClass* AcRxClass::desc()
{
    // Asking for the parent here makes sure that it is built before its child.
    static AcRxClass cls(L"AcRxClass", AcRxObject::desc());
    return &cls;
}

AcRxClass* AcRxClass::isA() const { return AcRxClass::desc(); }

// Climbs the parent chain from this class itself, so a class counts as derived from itself.
// Classes are compared by address, not by name: two descriptors with equal names stay different
// classes.
bool AcRxClass::isDerivedFrom(const AcRxClass* cls) const
{
    if (cls == nullptr)
        return false;
    for (const AcRxClass* c = this; c != nullptr; c = c->parent_) {
        if (c == cls)
            return true;
    }
    return false;
}

HOST_RX_DEFINE_MEMBERS(AcRxDictionary, AcRxObject)

AcRxObject* AcRxDictionary::at(const ACHAR* key) const
{
    if (key == nullptr)
        return nullptr;
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

// Returns what the key held before, or null. A null object removes the entry. The displaced object
// is not deleted, since the dictionary only refers to its objects.
AcRxObject* AcRxDictionary::atPut(const ACHAR* key, AcRxObject* obj)
{
    if (key == nullptr)
        return nullptr;
    // Read before the entry is erased or overwritten; afterwards the old pointer would be gone.
    AcRxObject* previous = at(key);
    if (obj == nullptr)
        entries_.erase(key);
    else
        entries_[key] = obj;
    return previous;
}

bool AcRxDictionary::has(const ACHAR* key) const { return key != nullptr && entries_.count(key) != 0; }

HOST_RX_DEFINE_MEMBERS(AcRxDynamicLinker, AcRxObject)

bool AcRxDynamicLinker::unlockApplication(void* appId)
{
    unlocked_[appId] = true;
    return true;
}

bool AcRxDynamicLinker::registerAppMDIAware(void* appId)
{
    mdiAware_[appId] = true;
    return true;
}

bool AcRxDynamicLinker::isUnlocked(void* appId) const
{
    // A find, so that asking about an unknown application adds no entry; unknown counts as not
    // unlocked.
    auto it = unlocked_.find(appId);
    return it != unlocked_.end() && it->second;
}

bool AcRxDynamicLinker::isMDIAware(void* appId) const
{
    auto it = mdiAware_.find(appId);
    return it != mdiAware_.end() && it->second;
}
