// Sampling the curves of one coplanar group: a common step from the group's
// average segment length, points at about that spacing along each curve, a
// search radius per curve, and the flat 2D point vector that the grid indexes.
//
// Engine thread only (BuildSampledCurves samples the members of a large group
// on a few threads, and shows their notices itself in group order); the
// copies lie on the world XY plane by then. The driver-side operations
// CDivData::AverageSegmentLength and CDivData::BuildSampledCurves are
// declared in div_data.h.
#pragma once

#include <vector>

#include "engine/break_lists.h"
#include "engine/copy_map.h"
#include "host/db_entity.h"

// The sampling record of one group member.
struct CSampledCurve {
    // The group entry whose copy was sampled (not owned).
    CopyRef Curve;
    // Curves found near this one, each once, in ascending id order; filled
    // by the neighbour search.
    std::vector<CopyRef> Neighbours;
    // Sample points in sampling order.
    PointList Samples;
    // Search radius around each sample; 0.0 until SampleCurve writes it.
    double Radius = 0.0;
};

// The records of one group, in group order (div_data.h names it too).
using SampledCurveList = std::vector<CSampledCurve>;

// Appends about n samples of the curve to samples and writes its radius:
// for n of 3 or more, 1.45 times half the length of a step between samples
// (the first step, or on a spline the longest), written before any sample.
// Returns ResultOk; an exception gives the notice "Error 17.001" and keeps
// what was appended.
int SampleCurve(const AcDbEntity* copy, int n, PointList& samples, double& radius);

// Appends (x, y) of every sample of every record to points, and the record's
// Curve to owners for each, in parallel. Notice "Error 17.003" on an exception.
int CollectSamplePoints(const SampledCurveList& records, std::vector<AcGePoint2d>& points,
                        std::vector<CopyRef>& owners);

// Refills query with (x, y) of the record's samples.
int GetQueryPoints(const CSampledCurve& record, std::vector<AcGePoint2d>& query);

// A copy's length: its distance at its end parameter (0.0 when the queries fail).
double CurveLength(const AcDbEntity* copy);
