// The document lock object (host/db.h). The lock itself (recursive per
// thread, blocking for others) is the database's; this adds the injected
// refusals and the counters.
#include "db/database_impl.h"
#include "db/host_state.h"

AcAxDocLock::AcAxDocLock() : AcAxDocLock(acdbHostApplicationServices()->workingDatabase()) {}

AcAxDocLock::AcAxDocLock(AcDbDatabase* db, DocLockType)
{
    if (db == nullptr) {
        status_ = Acad::eNoDatabase;
        return;
    }
    if (hostdb::takeLockRefusal()) {
        status_ = Acad::eLockViolation;
        return;
    }
    db->impl().acquireDocLock();
    hostdb::countLockTaken();
    db_ = db;
    status_ = Acad::eOk;
}

AcAxDocLock::~AcAxDocLock()
{
    if (db_ != nullptr)
        db_->impl().releaseDocLock();
}
