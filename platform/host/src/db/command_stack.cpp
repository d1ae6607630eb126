// The command stack (host/command_stack.h): commands registered by group and
// run by their typed names.
#include "host/command_stack.h"

#include <utility>

#include "db/command_stack_class.h"
#include "db/database_impl.h"

namespace hostdb {
// Keeps registered commands in a list and turns a typed name into a function call. Adding,
// removing and finding all compare names in upper case, and global names also without one leading
// underscore, so what addCommand treats as a duplicate is also what find treats as a match.
// Running a command goes through find. The run-time class is one static object created on first
// request.
AcRxClass* commandStackClass()
{
    static AcRxClass cls(L"AcEdCommandStack", AcRxObject::desc());
    return &cls;
}
} // namespace hostdb

namespace {

bool empty(const ACHAR* text) { return text == nullptr || *text == L'\0'; }

// Typing "_NAME" asks for the global name NAME; a global name may itself be
// registered with its underscore ("_CORVANE"), so both sides drop one.
std::wstring withoutUnderscore(const std::wstring& name)
{
    // Drops one underscore at most: "__A" becomes "_A", and "A" stays as it is.
    return !name.empty() && name[0] == L'_' ? name.substr(1) : name;
}

} // namespace

AcEdCommandStack::AcEdCommandStack() = default;
AcEdCommandStack::~AcEdCommandStack() = default;

#if CORVANE_HOST_RELEASE >= 19
AcRxClass* AcEdCommandStack::desc() { return hostdb::commandStackClass(); }
#endif

AcRxClass* AcEdCommandStack::isA() const { return hostdb::commandStackClass(); }

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* groupName, const ACHAR* globalName,
                                               const ACHAR* localName, Adesk::Int32 commandFlags,
                                               AcRxFunctionPtr function, AcEdUIContext* uiContext,
                                               int functionCode, HINSTANCE resourceHandle, AcEdCommand** command)
{
    if (command != nullptr)
        *command = nullptr;
    if (empty(groupName) || empty(globalName) || empty(localName) || function == nullptr)
        return Acad::eInvalidInput;
    const std::wstring group = hostdb::upperCase(groupName);
    const std::wstring global = hostdb::upperCase(withoutUnderscore(globalName));
    for (const Command& c : commands_) {
        // Only the pair of group and global name must be unique. The same global name in another
        // group is accepted, and the local name is not compared.
        if (hostdb::upperCase(c.group) == group && hostdb::upperCase(withoutUnderscore(c.globalName)) == global)
            return Acad::eDuplicateKey;
    }
    commands_.push_back(
        Command{groupName, globalName, localName, commandFlags, function, uiContext, functionCode, resourceHandle});
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName)
{
    if (empty(groupName))
        return Acad::eInvalidInput;
    const std::wstring group = hostdb::upperCase(groupName);
    const auto before = commands_.size();
    std::vector<Command> kept;
    for (Command& c : commands_) {
        if (hostdb::upperCase(c.group) != group)
            kept.push_back(std::move(c));
    }
    commands_ = std::move(kept);
    // An unchanged size means that no command belonged to the group.
    return commands_.size() == before ? Acad::eKeyNotFound : Acad::eOk;
}

// The result points into commands_, so adding or removing commands can leave it dangling. Use it
// before the list changes.
const AcEdCommandStack::Command* AcEdCommandStack::find(const ACHAR* typedName) const
{
    if (empty(typedName))
        return nullptr;
    const std::wstring typed = hostdb::upperCase(typedName);
    const std::wstring typedGlobal = withoutUnderscore(typed);
    for (const Command& c : commands_) {
        // The local name must match exactly as typed, underscore included, while the global name
        // matches with or without it. If several commands match, the one registered first wins.
        if (hostdb::upperCase(c.localName) == typed || hostdb::upperCase(withoutUnderscore(c.globalName)) == typedGlobal)
            return &c;
    }
    return nullptr;
}

bool AcEdCommandStack::hasCommand(const ACHAR* typedName) const { return find(typedName) != nullptr; }

bool AcEdCommandStack::runCommand(const ACHAR* typedName) const
{
    const Command* c = find(typedName);
    if (c == nullptr)
        return false;
    // The command may change the stack (remove its own group): call through a copy.
    const AcRxFunctionPtr function = c->function;
    function();
    return true;
}
