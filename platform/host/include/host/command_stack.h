// The host's command stack: commands registered by groups, run by name.
#pragma once

#include <string>
#include <vector>

#include "host/rx.h"
#include "host/acad_status.h"

typedef void (*AcRxFunctionPtr)();
class AcEdUIContext;
class AcEdCommand;

namespace ACRX_CMD {
constexpr Adesk::Int32 kModal = 0x00000000;
constexpr Adesk::Int32 kTransparent = 0x00000001;
} // namespace ACRX_CMD

class HOST_API AcEdCommandStack : public AcRxObject {
public:
    AcEdCommandStack();
    ~AcEdCommandStack() override;
#if CORVANE_HOST_RELEASE >= 19
    // Releases 17 and 18 give this class object only through the registry's
    // "ClassDictionary", under the name "AcEdCommandStack".
    static AcRxClass* desc();
#endif
    AcRxClass* isA() const override;

    Acad::ErrorStatus addCommand(const ACHAR* groupName, const ACHAR* globalName, const ACHAR* localName,
                                 Adesk::Int32 commandFlags, AcRxFunctionPtr function,
                                 AcEdUIContext* uiContext = nullptr, int functionCode = -1,
                                 HINSTANCE resourceHandle = nullptr, AcEdCommand** command = nullptr);
    Acad::ErrorStatus removeGroup(const ACHAR* groupName);

    // The host's side: runs the command whose global name (typed with a
    // leading underscore) or local name matches, case-insensitively; false
    // when there is none.
    bool runCommand(const ACHAR* typedName) const;
    bool hasCommand(const ACHAR* typedName) const;

    struct Command {
        std::wstring group;
        std::wstring globalName;
        std::wstring localName;
        Adesk::Int32 flags;
        AcRxFunctionPtr function;
        // What the module passed besides: the user-interface context and the
        // function code (the host's defaults are null and -1).
        AcEdUIContext* uiContext;
        int functionCode;
        HINSTANCE resourceHandle;
    };
    const std::vector<Command>& commands() const { return commands_; }

private:
    const Command* find(const ACHAR* typedName) const;
    std::vector<Command> commands_;
};
