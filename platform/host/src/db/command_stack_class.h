// The command stack's run-time class. Releases 17 and 18 declare no
// AcEdCommandStack::desc(), so the test host keeps the class object here and
// hands it out through the registry's "ClassDictionary" as well.
#pragma once

class AcRxClass;

namespace hostdb {
AcRxClass* commandStackClass();
} // namespace hostdb
