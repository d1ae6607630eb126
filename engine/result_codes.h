// The engine's integer result codes and the one value it throws.
//
// Engine operations return ResultOk on nearly every path, also after a
// catch-all has shown its notice; callers rarely test the result. The only
// exception that travels between engine functions is BreakAbortCode, thrown
// as a plain int by the cancel checkpoints and caught by the break driver.
#pragma once

constexpr int ResultOk = 100;
// Nothing is left in the pending list (planar grouping).
constexpr int ResultNothingPending = 101;
// Returned only by the grid index's counting sort when it has no points.
constexpr int ResultNotCurve = -111;
// Thrown (as an int) when a checkpoint sees AbortRequested.
constexpr int BreakAbortCode = 755;
