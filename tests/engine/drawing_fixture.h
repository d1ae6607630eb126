// A drawing built from short text for the engine's tests, and the ways to
// read it back in a canonical form.
//
// Shapes, in drawing units (angles in degrees):
//   LINE(x y [z], x y [z])          CIRCLE(x y [z], r)
//   ARC(x y [z], r, start, end)      PLINE(x y [bulge], ...) / CPLINE(...) closed
//   SPLINE(x y, x y, ...)  fit points      POLY2D(x y, ...) a 2D polyline
// Described back as the same text with numbers rounded to 1e-4: a line by its
// ends, an arc by centre, radius and angles, a polyline by its vertices
// (bulges when not 0), a spline by its end points.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/div_data.h"
#include "host/host.h"
#include "host/test_host.h"
#include "shell/text_table.h"

// A new entity in no database, made from one shape text; throws on a typo.
std::unique_ptr<AcDbEntity> MakeShape(const std::string& text);
// The shape text of an entity.
std::string Describe(const AcDbEntity* entity);

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends the shape to model space (on the layer, when given) and returns its id.
    AcDbObjectId Add(const std::string& shape, AcDbObjectId layer = AcDbObjectId::kNull);
    // Appends a new entity (taken over) to the block, model space by default.
    AcDbObjectId AddEntity(AcDbEntity* entity, AcDbObjectId block = AcDbObjectId::kNull);
    // Erases an entity of the drawing.
    void Erase(AcDbObjectId id);
    // A layer with the given states.
    AcDbObjectId AddLayer(const std::wstring& name, bool frozen = false, bool locked = false, bool off = false);
    // The live entities of model space, described and sorted.
    std::vector<std::string> Drawing() const;
    // Ids of the live entities of model space, in append order.
    std::vector<AcDbObjectId> LiveIds() const;
    // True when every point sampled along every given shape lies on a live
    // entity of model space: no part of those curves was lost.
    bool Covers(const std::vector<std::string>& shapes) const;

    // Starts over on a new, empty drawing.
    void NewDrawing();
    // The summed length of the live curves of model space.
    double TotalLength() const;
    // Each live entity's class name with how often it occurs, e.g. "AcDbArc:2".
    std::vector<std::string> ClassCounts() const;

    // Picks the ids and runs SelectObjects on a new engine state.
    void Select(CDivData& data, const std::vector<AcDbObjectId>& picks);
    // Selects and breaks on this thread (no engine thread, no 300 ms pause).
    void Break(const std::vector<AcDbObjectId>& picks);
    // Adds every shape and breaks all of them.
    void BreakShapes(const std::vector<std::string>& shapes);

    std::unique_ptr<AcDbDatabase> db_;
    std::unique_ptr<CTextTable> texts_;
};

// Sorted copy, for comparing lists of descriptions.
std::vector<std::string> Sorted(std::vector<std::string> items);
