// A line for the engine's tests that records the host operations the engine
// asks of it and can run a hook in them (raise the cancel flag, throw,
// change an answer). Its
// run-time class stays exactly AcDbLine, so the engine treats it as a line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/db_curves.h"

class ProbeLine : public AcDbLine {
public:
    ProbeLine(std::string name, const AcGePoint3d& a, const AcGePoint3d& b, std::vector<std::string>& log)
        : AcDbLine(a, b), name_(std::move(name)), log_(log)
    {
    }
    Acad::ErrorStatus intersectWith(const AcDbEntity* other, AcDb::Intersect type, AcGePoint3dArray& points,
                                    Adesk::GsMarker m1, Adesk::GsMarker m2) const override
    {
        const auto* probe = dynamic_cast<const ProbeLine*>(other);
        log_.push_back(name_ + "x" + (probe ? probe->name_ : "?"));
        if (onIntersect)
            onIntersect();
        return AcDbLine::intersectWith(other, type, points, m1, m2);
    }
    Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& pieces) const override
    {
        log_.push_back("split " + name_);
        if (onSplit)
            onSplit();
        return AcDbLine::getSplitCurves(params, pieces);
    }
    using AcDbLine::getSplitCurves;
    Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override
    {
        if (onPointAtParam)
            onPointAtParam();
        return AcDbLine::getPointAtParam(param, point);
    }
    Acad::ErrorStatus getDistAtParam(double param, double& dist) const override
    {
        const Acad::ErrorStatus es = AcDbLine::getDistAtParam(param, dist);
        if (onDistAtParam)
            onDistAtParam(param, dist);
        return es;
    }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override
    {
        if (onTransform)
            onTransform();
        return AcDbLine::transformBy(xform);
    }

    std::function<void()> onIntersect;
    std::function<void()> onSplit;
    std::function<void()> onPointAtParam;
    std::function<void()> onTransform;
    // May change the distance that the line reports.
    std::function<void(double param, double& dist)> onDistAtParam;

private:
    std::string name_;
    std::vector<std::string>& log_;
};
