// The geometry behind an AcDbSpline: its NURBS curve, what it was made from
// (fit data or NURBS data, kept to be reported back), and what is derived
// from the curve once at construction (Bezier pieces, arc lengths per
// piece, end points, planarity). Immutable between changes of the spline.
#pragma once

#include <vector>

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

    // Derived.
    std::vector<hostgeom::BezierSpan> bezier;
    std::vector<double> cumulative; // length from the start to each piece's start
    double length = 0.0;
    AcGePoint3d startPoint, endPoint;
    bool closedGeometry = false;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    AcGePoint3d planeOrigin;
    AcGeVector3d planeNormal{0.0, 0.0, 1.0};
    AcGePoint3d lineStart, lineEnd;

    // Recomputes everything derived from curve; null when it is not a curve.
    void derive();
};
