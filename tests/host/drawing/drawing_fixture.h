// A drawing that holds every entity class and every property the drawing
// file carries, each set to a value that is not its default, so that a field
// lost on the way out or back in shows.
#pragma once

#include "host/db.h"

namespace drawing_test {

// Handles of the fixture's entities (fixed, so tests can name them).
constexpr Adesk::UInt64 kLine = 0x100;
constexpr Adesk::UInt64 kArc = 0x101;
constexpr Adesk::UInt64 kCircle = 0x102;
constexpr Adesk::UInt64 kLwPolyline = 0x103;
constexpr Adesk::UInt64 kDerivedPolyline = 0x104;
constexpr Adesk::UInt64 kPolyline2d = 0x105; // its four vertices take 0x106 to 0x109
constexpr Adesk::UInt64 kFitSpline = 0x110;
constexpr Adesk::UInt64 kNurbsSpline = 0x111;
constexpr Adesk::UInt64 kPolyline3d = 0x112;
constexpr Adesk::UInt64 kEllipse = 0x113;
constexpr Adesk::UInt64 kText = 0x114;
constexpr Adesk::UInt64 kErasedLine = 0x115;
constexpr Adesk::UInt64 kBlockCircle = 0x121; // in the named block "BOLT" (0x120)

// Fills a new database: linetype "DASHED"; layers "Outline", "Frozen"
// (frozen), "Locked" (locked), "Hidden" (off) and "Mixed" (locked and off);
// the block "BOLT"; and in model space one entity of each class, plus an
// erased line.
void BuildEveryClass(AcDbDatabase& db);

} // namespace drawing_test
