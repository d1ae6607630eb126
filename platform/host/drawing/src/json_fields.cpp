// Field readers of the drawing file and the texts of their errors.
#include "json_fields.h"

#include <cmath>

#include "drawing/drawing_file.h"
#include "drawing/utf8_text.h"

namespace drawing {
namespace {

// Checks and converts the fields of one JSON object and reports bad content as a DrawingError. The
// getters look a key up through find(), which also notes it as asked for; require() adds the error
// for a missing field. Overloads with a fallback use it only for an absent or null field, so a
// value of the wrong type fails there too. finish() compares the object's keys with the noted ones
// and so must come after the last getter. NumberOf and Point3dOf check bare values, which have no
// key, and take the place as text.
constexpr std::size_t kLongestShownValue = 40;

bool IsNumber(const Json& v) { return v.is_number(); }

std::string FieldPlace(const char* key) { return std::string("field \"") + key + "\""; }

} // namespace

void Fail(const std::string& file, const std::string& where, const std::string& problem)
{
    std::string message = file;
    // An empty where drops its part together with the colon, so no empty place shows between file
    // and problem.
    if (!where.empty())
        message += ": " + where;
    message += ": " + problem;
    throw DrawingError(message);
}

std::string Describe(const Json& value)
{
    std::string shown = value.dump();
    // A dump of 40 bytes is shown whole; one of 41 shows its first 40 and then "...".
    if (shown.size() > kLongestShownValue)
        shown = shown.substr(0, kLongestShownValue) + "...";
    return shown;
}

// The text ends in "not " so that the caller can append the value it refused: 1e60 is above the
// limit and gives a text, while exactly 1e50 still passes and gives an empty one.
std::string MagnitudeProblem(double d)
{
    if (std::fabs(d) <= kLargestMagnitude)
        return {};
    return std::string("must lie between -") + kLargestMagnitudeText + " and " + kLargestMagnitudeText +
           " (the largest magnitude a drawing holds), not ";
}

// Only a reference to the value is kept, so the JSON object must outlive this reader.
JsonFields::JsonFields(const Json& value, std::string file, std::string where)
    : object_(value), file_(std::move(file)), where_(std::move(where))
{
    // Uses the members, since the parameters file and where have been moved from by now.
    if (!object_.is_object())
        Fail(file_, where_, "must be a JSON object {...}, not " + Describe(object_));
}

const Json* JsonFields::find(const char* key)
{
    // Noted before the lookup, so that asking for an optional field counts even when it is absent
    // or null.
    asked_.insert(key);
    const auto it = object_.find(key);
    if (it == object_.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json& JsonFields::require(const char* key)
{
    const Json* value = find(key);
    // fail() does not return, so the dereference below is reached only with a value.
    if (!value)
        fail(key, "is missing");
    return *value;
}

void JsonFields::fail(const char* key, const std::string& problem) const
{
    // With where "entity 3" and key "radius", a missing field reads: file: entity 3: field
    // "radius" is missing.
    Fail(file_, where_, FieldPlace(key) + " " + problem);
}

void JsonFields::failHere(const std::string& problem) const { Fail(file_, where_, problem); }

double JsonFields::number(const char* key)
{
    const Json& v = require(key);
    if (!IsNumber(v))
        fail(key, "must be a number, not " + Describe(v));
    const double d = v.get<double>();
    // Comes before the range test, which would otherwise report an infinity or NaN as a number out
    // of range.
    if (!std::isfinite(d))
        fail(key, "must be a finite number");
    if (const std::string problem = MagnitudeProblem(d); !problem.empty())
        fail(key, problem + Describe(v));
    return d;
}

double JsonFields::number(const char* key, double fallback) { return find(key) ? number(key) : fallback; }

double JsonFields::positive(const char* key)
{
    const double d = number(key);
    // number() has returned, so the key exists and at() cannot throw here.
    if (!(d > 0.0))
        fail(key, "must be above 0, not " + Describe(object_.at(key)));
    return d;
}

double JsonFields::positive(const char* key, double fallback) { return find(key) ? positive(key) : fallback; }

int JsonFields::integer(const char* key, int lowest, int highest)
{
    const Json& v = require(key);
    // Goes by how the number is stored, not by its value: 3 passes, but 3.0 is parsed as a
    // floating-point number and is refused.
    if (!v.is_number_integer())
        fail(key, "must be a whole number, not " + Describe(v));
    const auto i = v.get<long long>();
    if (i < lowest || i > highest)
        fail(key, "must lie between " + std::to_string(lowest) + " and " + std::to_string(highest) + ", not " +
                      Describe(v));
    return static_cast<int>(i);
}

int JsonFields::integer(const char* key, int lowest, int highest, int fallback)
{
    return find(key) ? integer(key, lowest, highest) : fallback;
}

bool JsonFields::boolean(const char* key, bool fallback)
{
    const Json* v = find(key);
    if (!v)
        return fallback;
    // There is no conversion from numbers or texts: 1 and "true" are both refused.
    if (!v->is_boolean())
        fail(key, "must be true or false, not " + Describe(*v));
    return v->get<bool>();
}

std::string JsonFields::text(const char* key)
{
    const Json& v = require(key);
    if (!v.is_string())
        fail(key, "must be a text in double quotes, not " + Describe(v));
    return v.get<std::string>();
}

std::string JsonFields::text(const char* key, const std::string& fallback)
{
    return find(key) ? text(key) : fallback;
}

std::wstring JsonFields::wideText(const char* key)
{
    const auto wide = WideFromUtf8(text(key));
    if (!wide)
        fail(key, "is not valid UTF-8 text");
    // The drawing's names and texts end at the first U+0000.
    if (wide->find(L'\0') != std::wstring::npos)
        fail(key, "must not hold the character U+0000");
    return *wide;
}

std::wstring JsonFields::wideText(const char* key, const std::wstring& fallback)
{
    return find(key) ? wideText(key) : fallback;
}

AcGePoint3d JsonFields::point3d(const char* key)
{
    return Point3dOf(require(key), file_, where_, FieldPlace(key));
}

AcGePoint3d JsonFields::point3d(const char* key, const AcGePoint3d& fallback)
{
    return find(key) ? point3d(key) : fallback;
}

AcGePoint2d JsonFields::point2d(const char* key)
{
    const Json& v = require(key);
    // Exactly two numbers are taken here, whereas point3d() accepts two or three.
    if (!v.is_array() || v.size() != 2)
        fail(key, "must be a point [x, y], not " + Describe(v));
    return {NumberOf(v[0], file_, where_, FieldPlace(key) + " x"), NumberOf(v[1], file_, where_, FieldPlace(key) + " y")};
}

AcGeVector3d JsonFields::vector3d(const char* key, const AcGeVector3d& fallback)
{
    if (!find(key))
        return fallback;
    // Read as a point, so [x, y] is allowed with z as 0, and the magnitude limit holds for each
    // component.
    return point3d(key).asVector();
}

AcGeVector3d JsonFields::direction(const char* key)
{
    // Without the limit, since only the direction counts: [0, 0, 1e60] is accepted here but
    // refused by point3d(). The components must still be finite.
    const AcGeVector3d v = Point3dOf(require(key), file_, where_, FieldPlace(key), /*limited=*/false).asVector();
    if (v.isZeroLength())
        fail(key, "must not be the zero vector");
    return v;
}

AcGeVector3d JsonFields::direction(const char* key, const AcGeVector3d& fallback)
{
    return find(key) ? direction(key) : fallback;
}

const Json& JsonFields::array(const char* key, bool required)
{
    // Static because the function returns a reference: a local empty array would be gone by the
    // time the caller reads it.
    static const Json kEmpty = Json::array();
    const Json* v = required ? &require(key) : find(key);
    if (!v)
        return kEmpty;
    if (!v->is_array())
        fail(key, "must be a list [...], not " + Describe(*v));
    return *v;
}

void JsonFields::finish() const
{
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        // Goes by key alone, so an unknown field fails even when its value is null. With "radius"
        // asked for, a field "radus" is reported here, unless require() has already failed on the
        // missing "radius".
        if (asked_.count(it.key()) == 0)
            Fail(file_, where_, FieldPlace(it.key().c_str()) + " is not a field of this record (misspelt?)");
    }
}

double NumberOf(const Json& value, const std::string& file, const std::string& where, const std::string& what,
                bool limited)
{
    if (!IsNumber(value))
        Fail(file, where, what + " must be a number, not " + Describe(value));
    const double d = value.get<double>();
    if (!std::isfinite(d))
        Fail(file, where, what + " must be a finite number");
    // The limit applies only when limited is true; the two tests above hold in both cases.
    if (const std::string problem = MagnitudeProblem(d); limited && !problem.empty())
        Fail(file, where, what + " " + problem + Describe(value));
    return d;
}

AcGePoint3d Point3dOf(const Json& value, const std::string& file, const std::string& where, const std::string& what,
                      bool limited)
{
    if (!value.is_array() || value.size() < 2 || value.size() > 3)
        Fail(file, where, what + " must be a point [x, y, z] or [x, y], not " + Describe(value));
    // Read before x and y, so when several components are bad, the error names z first. A third
    // element that is present must be a number: null does not count as absent here.
    const double z = value.size() == 3 ? NumberOf(value[2], file, where, what + " z", limited) : 0.0;
    return {NumberOf(value[0], file, where, what + " x", limited), NumberOf(value[1], file, where, what + " y", limited),
            z};
}

} // namespace drawing
