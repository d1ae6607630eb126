// Run-time classes, the system registry and the dynamic linker.
//
// Every host object knows its run-time class (isA); a class knows its parent,
// so that "kind of" tests walk the chain (isDerivedFrom) while "exactly of"
// tests compare the class object itself.
#pragma once

#include <map>
#include <string>

#include "host/adesk.h"

class AcRxClass;

#define HOST_RX_STR2(x) #x
#define HOST_RX_WIDEN2(x) L##x
#define HOST_RX_WIDEN(x) HOST_RX_WIDEN2(x)

// Declares the run-time class members of a host class.
#define HOST_RX_DECLARE_MEMBERS(ClassName) \
public:                                    \
    static AcRxClass* desc();              \
    AcRxClass* isA() const override

// Defines them, in the class's .cpp file: the class object is made on first
// use, named after the class and linked to its parent's.
#define HOST_RX_DEFINE_MEMBERS(ClassName, ParentName)                                          \
    AcRxClass* ClassName::desc()                                                              \
    {                                                                                         \
        static AcRxClass cls(HOST_RX_WIDEN(HOST_RX_STR2(ClassName)), ParentName::desc());    \
        return &cls;                                                                          \
    }                                                                                         \
    AcRxClass* ClassName::isA() const { return ClassName::desc(); }

class HOST_API AcRxObject {
public:
    virtual ~AcRxObject();
    static AcRxClass* desc();
    virtual AcRxClass* isA() const;
    // True when this object is of the class or of a class derived from it.
    bool isKindOf(const AcRxClass* cls) const;

protected:
    AcRxObject() = default;
};

class HOST_API AcRxClass : public AcRxObject {
public:
    AcRxClass(const ACHAR* name, AcRxClass* parent);
    static AcRxClass* desc();
    AcRxClass* isA() const override;

    const ACHAR* name() const { return name_.c_str(); }
    AcRxClass* myParent() const { return parent_; }
    // True when this class is cls or derives from it; false for null.
    bool isDerivedFrom(const AcRxClass* cls) const;

private:
    std::wstring name_;
    AcRxClass* parent_;
};

// A dictionary of named host objects. It does not own its entries.
class HOST_API AcRxDictionary : public AcRxObject {
    HOST_RX_DECLARE_MEMBERS(AcRxDictionary);

public:
    AcRxDictionary() = default;
    // The object under the key, or null.
    AcRxObject* at(const ACHAR* key) const;
    // Stores obj under the key and returns what was there before (or null);
    // a null obj removes the entry.
    AcRxObject* atPut(const ACHAR* key, AcRxObject* obj);
    bool has(const ACHAR* key) const;

private:
    std::map<std::wstring, AcRxObject*> entries_;
};

// The host's system registry: "DynamicLinker", "ACAD_REGISTERED_COMMANDS" and
// "ClassDictionary" (a dictionary of every run-time class by name).
HOST_API AcRxDictionary* acrxSysRegistry();

// The host's dynamic linker, as far as an application module asks it things.
class HOST_API AcRxDynamicLinker : public AcRxObject {
    HOST_RX_DECLARE_MEMBERS(AcRxDynamicLinker);

public:
    AcRxDynamicLinker() = default;
    // Lets the host unload the application again later.
    bool unlockApplication(void* appId);
    // Declares that the application works with several open drawings.
    bool registerAppMDIAware(void* appId);

    bool isUnlocked(void* appId) const;
    bool isMDIAware(void* appId) const;

private:
    std::map<void*, bool> unlocked_;
    std::map<void*, bool> mdiAware_;
};

// Messages that the host sends to an application's entry point.
namespace AcRx {
enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
    kInvkSubrMsg = 5,
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,
    kDependencyMsg = 10,
    kNoDependencyMsg = 11,
    kOleUnloadAppMsg = 12,
    kPreQuitMsg = 13,
    kInitDialogMsg = 14,
    kEndDialogMsg = 15,
    kSuspendMsg = 16,
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
} // namespace AcRx
