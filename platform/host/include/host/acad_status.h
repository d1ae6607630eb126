// Status codes and enumerations of the host's drawing interface.
#pragma once

#include "host/adesk.h"

namespace Acad {
// Every host call that can fail returns one of these; eOk is success. The
// numbers are the test host's own; the module only ever compares with eOk
// or prints a status as a decimal number.
enum ErrorStatus : int {
    eOk = 0,
    eNotImplementedYet = 1,
    eInvalidInput = 3,
    eNotApplicable = 4,
    eDegenerateGeometry = 5,
    eInvalidIndex = 6,
    eOutOfRange = 7,
    eNullObjectId = 10,
    eUnknownHandle = 11,
    eNullObjectPointer = 12,
    eNotInDatabase = 13,
    eNoDatabase = 14,
    eWasErased = 20,
    ePermanentlyErased = 21,
    eWasOpenedForRead = 22,
    eWasOpenedForWrite = 23,
    eWasNotOpenedForWrite = 24,
    eNotOpenForWrite = 25,
    eHadMultipleReaders = 26,
    eAtMaxReaders = 27,
    eWasAlreadyClosed = 28,
    eAlreadyInDb = 29,
    eWrongObjectType = 30,
    eCannotBeErasedByCaller = 31,
    eLockViolation = 40,
    eNotThatKindOfClass = 41,
    eKeyNotFound = 42,
    eDuplicateKey = 43,
    eInvalidOpenState = 44,
    eGeneralModelingFailure = 50,
    ePointNotOnEntity = 51,
    eNonPlanarEntity = 52,
    eNotOnBoundary = 53,
};
} // namespace Acad

namespace AcDb {
enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };

enum Planarity { kNonPlanar = 0, kPlanar = 1, kLinear = 2 };

// How intersectWith treats the two curves' ends.
enum Intersect { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };

enum Vertex2dType {
    k2dVertex = 0,
    k2dSplineCtlVertex = 1,
    k2dSplineFitVertex = 2,
    k2dCurveFitVertex = 3,
};

enum Poly2dType { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2, k2dCubicSplinePoly = 3 };

// Lineweights in hundredths of a millimetre, and the three special values.
enum LineWeight : Adesk::Int32 {
    kLnWt000 = 0,
    kLnWt005 = 5,
    kLnWt009 = 9,
    kLnWt013 = 13,
    kLnWt015 = 15,
    kLnWt018 = 18,
    kLnWt020 = 20,
    kLnWt025 = 25,
    kLnWt030 = 30,
    kLnWt035 = 35,
    kLnWt040 = 40,
    kLnWt050 = 50,
    kLnWt053 = 53,
    kLnWt060 = 60,
    kLnWt070 = 70,
    kLnWt080 = 80,
    kLnWt090 = 90,
    kLnWt100 = 100,
    kLnWt106 = 106,
    kLnWt120 = 120,
    kLnWt140 = 140,
    kLnWt158 = 158,
    kLnWt200 = 200,
    kLnWt211 = 211,
    kLnWtByLayer = -1,
    kLnWtByBlock = -2,
    kLnWtByLwDefault = -3,
};
} // namespace AcDb
