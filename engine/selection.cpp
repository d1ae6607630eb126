// CDivData::SelectObjects and its layer filter: the user picks objects on the
// command line; Selection keeps the breakable curves on usable layers (and any
// id that cannot be opened, which copying meets again), and one message box
// lists the layers that made it leave objects out.
//
// Not here: copying the selected entities (entity_copies.cpp).
#include "engine/selection.h"

#include <string>

#include <boost/format.hpp>

#include "engine/div_data.h"
#include "engine/result_codes.h"
#include "host/db_curves.h"
#include "host/db_symbols.h"
#include "host/editor.h"
#include "shell/notice.h"
#include "shell/text_table.h"

namespace {

// The engine breaks exactly these classes; derived classes are left out.
bool IsAcceptedClass(const AcDbObject* obj)
{
    const AcRxClass* cls = obj->isA();
    return cls == AcDbLine::desc() || cls == AcDbPolyline::desc() || cls == AcDb2dPolyline::desc() ||
           cls == AcDbSpline::desc() || cls == AcDbArc::desc() || cls == AcDbCircle::desc();
}

void ReportExcludedLayers(const ExcludedLayerSet& excluded)
{
    std::wstring text = GetText(1300) + L"\n";
    for (const AcDbObjectId& layerId : excluded) {
        AcDbObject* obj = nullptr;
        if (acdbOpenAcDbObject(obj, layerId, AcDb::kForRead, false) != Acad::eOk)
            continue;
        if (obj->isKindOf(AcDbLayerTableRecord::desc())) {
            ACHAR* name = nullptr;
            static_cast<AcDbLayerTableRecord*>(obj)->getName(name);
            text += boost::str(boost::wformat(L"\nlayer name: \" %s \"") % (name ? name : L""));
            acutDelString(name);
        }
        obj->close();
    }
    text += L"\n\n" + GetText(1310);
    // The same box as every notice: owned by the main window, one OK button.
    ShowNotice(text);
}

} // namespace

bool IsOnExcludedLayer(const AcDbObject* obj, ExcludedLayerSet& excluded)
{
    if (!obj || !obj->isKindOf(AcDbEntity::desc()))
        return false;
    const AcDbObjectId layerId = static_cast<const AcDbEntity*>(obj)->layerId();
    if (layerId.isNull())
        return false;
    AcDbObject* layer = nullptr;
    if (acdbOpenAcDbObject(layer, layerId, AcDb::kForRead, false) != Acad::eOk) {
        ShowNotice(L"PointerObject error #1138");
        return false;
    }
    int states = 0;
    if (layer->isKindOf(AcDbLayerTableRecord::desc())) {
        const auto* record = static_cast<const AcDbLayerTableRecord*>(layer);
        states += record->isFrozen() ? 1 : 0;
        states += record->isLocked() ? 1 : 0;
        states += record->isOff() ? 1 : 0;
    }
    layer->close();
    if (states == 0)
        return false;
    excluded.insert(layerId);
    return true;
}

int CDivData::SelectObjects()
{
    Selection.clear();
    const std::wstring addPrompt = GetText(0);
    const ACHAR* prompts[2] = {addPrompt.c_str(), L""};
    ads_name ss = {0, 0};
    if (acedSSGet(L":$", prompts, nullptr, nullptr, ss) == RTNORM) {
        Adesk::Int32 length = 0;
        acedSSLength(ss, &length);
        for (Adesk::Int32 i = 0; i < length; ++i) {
            ads_name entity = {0, 0};
            acedSSName(ss, i, entity);
            AcDbObjectId id;
            acdbGetObjectId(id, entity);
            Selection.push_back(id);
        }
        acedSSFree(ss);
    }

    ExcludedLayerSet excluded;
    bool ownerSet = false;
    std::deque<AcDbObjectId> kept;
    for (const AcDbObjectId& id : Selection) {
        AcDbObject* obj = nullptr;
        if (acdbOpenAcDbObject(obj, id, AcDb::kForRead, false) != Acad::eOk) {
            // Kept untested; copying meets it again and reports it.
            kept.push_back(id);
            continue;
        }
        const bool accepted = !IsOnExcludedLayer(obj, excluded) && IsAcceptedClass(obj);
        if (accepted && !ownerSet) {
            if (obj->isKindOf(AcDbEntity::desc()))
                OwnerBlockId = static_cast<const AcDbEntity*>(obj)->blockId();
            ownerSet = true;
        }
        obj->close();
        if (accepted)
            kept.push_back(id);
    }
    Selection.swap(kept);

    if (!excluded.empty())
        ReportExcludedLayers(excluded);
    return ResultOk;
}
