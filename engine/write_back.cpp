// AppendToBlock and EraseOriginal. See write_back.h.
#include "engine/write_back.h"

#include <memory>
#include <sstream>

#include <boost/format.hpp>

#include "host/db_symbols.h"
#include "shell/notice.h"

namespace {

// Formats a debug text from its pattern and its one argument through a wide
// string stream, which writes an id as its stub pointer (hexadecimal).
template <typename T>
void WriteDebugText(const wchar_t* pattern, const T& argument)
{
    std::wostringstream out;
    out << (boost::wformat(pattern) % argument);
    DebugOutput(out.str());
}

} // namespace

AcDbObjectId AppendToBlock(AcDbObjectId blockId, AcDbEntity* piece)
{
    AcDbObjectId result;
    // Owns the piece until the block or the host's close takes it over.
    std::unique_ptr<AcDbEntity> owned(piece);
    try {
        AcAxDocLock lock(acdbHostApplicationServices()->workingDatabase(), AcAxDocLock::kNormal);
        if (lock.lockStatus() != Acad::eOk)
            return result;
        AcDbObject* obj = nullptr;
        if (acdbOpenAcDbObject(obj, blockId, AcDb::kForRead, false) != Acad::eOk) {
            ShowNotice(L"Error 402-36");
            return result;
        }
        if (!obj->isWriteEnabled() && obj->upgradeOpen() != Acad::eOk) {
            ShowNotice(L"Error 401-02");
            obj->close();
            return result;
        }
        if (!obj->isKindOf(AcDbBlockTableRecord::desc())) {
            // Not a block: nothing can be appended to it.
            ShowNotice(L"Error 400-0011");
            obj->close();
            return result;
        }
        auto* block = static_cast<AcDbBlockTableRecord*>(obj);
        AcDbObjectId id;
        AcDbEntity* entity = owned.release();
        if (block->appendAcDbEntity(id, entity) == Acad::eOk)
            result = id;
        else
            ShowNotice(L"Error 400-0011");
        // Closed whether or not it was appended: the host disposes of an
        // entity in no database when it is closed.
        entity->close();
        obj->close();
    } catch (...) {
        // The lock is released by now, before the box is shown.
        ShowNotice(L"Error 105");
    }
    return result;
}

void EraseOriginal(AcDbObjectId id)
{
    AcAxDocLock lock(acdbHostApplicationServices()->workingDatabase(), AcAxDocLock::kNormal);
    if (lock.lockStatus() != Acad::eOk)
        return;
    try {
        if (!id.isValid()) {
            WriteDebugText(L"\nInvalid ObjectId: %i", id);
            ShowNotice(L"ID IS NOT VALID");
            return;
        }
        AcDbObject* obj = nullptr;
        if (acdbOpenAcDbObject(obj, id, AcDb::kForRead, false) != Acad::eOk) {
            ShowNotice(L"Error 402-26");
            return;
        }
        if (!obj->isWriteEnabled()) {
            const Acad::ErrorStatus es = obj->upgradeOpen();
            if (es != Acad::eOk) {
                WriteDebugText(L"\nUpgrade open error: %i", static_cast<int>(es));
                ShowNotice(L"Error 401-01");
                obj->close();
                return;
            }
        }
        if (!obj->isErased()) {
            if (obj->isKindOf(AcDbEntity::desc()))
                static_cast<AcDbEntity*>(obj)->recordGraphicsModified(false);
            if (obj->erase(true) != Acad::eOk)
                ShowNotice(L"Error 400-0014");
        }
        obj->close();
    } catch (...) {
        ShowNotice(L"SSDell Error!");
    }
}
