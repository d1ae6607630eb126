// The geometry behind an AcDbSpline: its NURBS curve, what it was made from
// (fit data or NURBS data, kept to be reported back), and what is derived
// from the curve: at each change its end points and planarity; on first use
// its Bezier pieces with the arc lengths along them (the length table), and
// its path in the last frame an intersection asked for. The curve is
// immutable between changes of the spline, which need it open for write (so
// no reader holds what was derived then); what is made on first use is
// made under a lock, so readers on several threads may ask at once.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "entities/curve_support.h"
#include "geometry/nurbs.h"
#include "host/db_curves.h"

struct AcDbSpline::Data {
    bool null = true;
    hostgeom::Nurbs curve;

    // As given.
    bool rationalFlag = false;
    bool closedFlag = false;
    bool periodicFlag = false;
    double controlPtTol = 0.0;
    double knotTol = 0.0;
    bool fromFit = false;
    std::vector<AcGePoint3d> fitPoints;
    AcGeVector3d startTangent, endTangent;
    int order = 4;
    double fitTolerance = 0.0;

    // Derived on first use.
    struct Pieces {
        std::vector<hostgeom::BezierSpan> bezier;
        std::vector<double> cumulative; // length from the start to each piece's start
        double length = 0.0;
        hostgeom::Nurbs moved; // the curve as its lengths are measured (movedToOrigin)
    };
    // The pieces of a curve (not null), made now unless they are kept.
    const Pieces& pieces() const;
    mutable hostcurve::KeptPath path;

    // Derived at each change.
    AcGePoint3d startPoint, endPoint;
    double magnitude = 0.0; // the largest coordinate magnitude of the control points
    bool closedGeometry = false;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    AcGePoint3d planeOrigin;
    AcGeVector3d planeNormal{0.0, 0.0, 1.0};
    AcGePoint3d lineStart, lineEnd;

    // Recomputes everything derived from curve (what is made on first use
    // is forgotten, unless keepPieces: the curve has not changed); null when
    // it is not a curve.
    void derive(bool keepPieces = false);

private:
    mutable std::mutex piecesMutex_;
    mutable std::unique_ptr<const Pieces> pieces_;
};
