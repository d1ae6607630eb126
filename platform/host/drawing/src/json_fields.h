// Reading the fields of one JSON object of a drawing file, with the errors a
// user can act on: each names the file, the place in the drawing ("entity 3
// of block \"*Model_Space\" (circle, handle 2A)") and the field.
//
// A reader marks the fields it was asked for; finish() rejects any other, so
// that a misspelt field is reported instead of silently taking its default.
#pragma once

#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "host/ge.h"

namespace drawing {

using Json = nlohmann::json;

// The largest magnitude of a number in a drawing file. The curve kernel's
// arithmetic needs squared distances and the tolerances that scale with
// them to stay finite, and some of its tests multiply two squared distances:
// its intersections go wrong from coordinates of about 1e80 on (1e154 would
// overflow a square). 1e50 leaves a wide margin and is far beyond any real
// drawing.
constexpr double kLargestMagnitude = 1e50;
constexpr const char* kLargestMagnitudeText = "1e50";

// "must lie within ... " when |d| is above kLargestMagnitude, else empty.
std::string MagnitudeProblem(double d);

// Throws DrawingError "file: where: problem".
[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& problem);

// A short, readable form of a JSON value for messages (long values are cut).
std::string Describe(const Json& value);

class JsonFields {
public:
    // Fails unless value is a JSON object.
    JsonFields(const Json& value, std::string file, std::string where);

    const std::string& file() const { return file_; }
    const std::string& where() const { return where_; }
    // Names the place more precisely from now on (once a type or handle is known).
    void setWhere(std::string where) { where_ = std::move(where); }

    // The field, or null when absent (absent and JSON null are the same).
    const Json* find(const char* key);
    const Json& require(const char* key);

    double number(const char* key);
    double number(const char* key, double fallback);
    // A number above zero.
    double positive(const char* key);
    double positive(const char* key, double fallback);
    int integer(const char* key, int lowest, int highest);
    int integer(const char* key, int lowest, int highest, int fallback);
    bool boolean(const char* key, bool fallback);
    std::string text(const char* key);
    std::string text(const char* key, const std::string& fallback);
    // The wide form of a UTF-8 text field.
    std::wstring wideText(const char* key);
    std::wstring wideText(const char* key, const std::wstring& fallback);
    // [x, y] or [x, y, z] (z defaults to 0).
    AcGePoint3d point3d(const char* key);
    AcGePoint3d point3d(const char* key, const AcGePoint3d& fallback);
    AcGePoint2d point2d(const char* key);
    AcGeVector3d vector3d(const char* key, const AcGeVector3d& fallback);
    // A vector that gives only a direction (a normal): not zero, of any
    // finite length (the kernel scales it to unit length).
    AcGeVector3d direction(const char* key);
    AcGeVector3d direction(const char* key, const AcGeVector3d& fallback);
    // An array field (an empty one when absent and not required).
    const Json& array(const char* key, bool required);

    // Fails for every field that no call above asked for.
    void finish() const;

    [[noreturn]] void fail(const char* key, const std::string& problem) const;
    [[noreturn]] void failHere(const std::string& problem) const;

private:
    const Json& object_;
    std::string file_;
    std::string where_;
    std::set<std::string> asked_;
};

// Element helpers for arrays of values, used for point and number lists;
// limited: at most kLargestMagnitude.
double NumberOf(const Json& value, const std::string& file, const std::string& where, const std::string& what,
                bool limited = true);
AcGePoint3d Point3dOf(const Json& value, const std::string& file, const std::string& where, const std::string& what,
                      bool limited = true);

} // namespace drawing
