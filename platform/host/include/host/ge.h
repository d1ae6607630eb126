// The host's geometry values: points, vectors, matrices, planes, tolerances
// and the point and number arrays. Plain values, safe to copy; nothing here
// belongs to a drawing.
//
// Tolerances live in host/tolerances.h; comparisons take an AcGeTol whose
// default is AcGeContext::gTol.
#pragma once

#include <cmath>
#include <initializer_list>
#include <vector>

#include "host/adesk.h"

class AcGeMatrix2d;
class AcGeMatrix3d;
class AcGePlane;
class AcGeVector3d;

// Equal-point and equal-vector tolerances of a geometric comparison.
class HOST_API AcGeTol {
public:
    AcGeTol();
    double equalPoint() const { return equalPoint_; }
    double equalVector() const { return equalVector_; }
    void setEqualPoint(double value) { equalPoint_ = value; }
    void setEqualVector(double value) { equalVector_ = value; }

private:
    double equalPoint_;
    double equalVector_;
};

struct HOST_API AcGeContext {
    // The global tolerance that comparisons use when none is given.
    static AcGeTol gTol;
};

class HOST_API AcGeVector2d {
public:
    AcGeVector2d() = default;
    AcGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGeVector2d kIdentity;
    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;

    double length() const { return std::hypot(x, y); }
    double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    AcGeVector2d operator-() const { return {-x, -y}; }
    AcGeVector2d& transformBy(const AcGeMatrix2d& m);

    double x = 0.0;
    double y = 0.0;
};

class HOST_API AcGePoint2d {
public:
    AcGePoint2d() = default;
    AcGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    static const AcGePoint2d kOrigin;

    double distanceTo(const AcGePoint2d& p) const { return std::hypot(x - p.x, y - p.y); }
    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGePoint2d& transformBy(const AcGeMatrix2d& m);

    AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
    // Exact comparison: use isEqualTo for a tolerant one.
    bool operator==(const AcGePoint2d& p) const { return x == p.x && y == p.y; }
    bool operator!=(const AcGePoint2d& p) const { return !(*this == p); }

    double x = 0.0;
    double y = 0.0;
};

class HOST_API AcGeVector3d {
public:
    AcGeVector3d() = default;
    AcGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    static const AcGeVector3d kIdentity;
    static const AcGeVector3d kXAxis;
    static const AcGeVector3d kYAxis;
    static const AcGeVector3d kZAxis;

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    double lengthSqrd() const { return x * x + y * y + z * z; }
    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    AcGeVector3d crossProduct(const AcGeVector3d& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    // The unit vector in this direction; a zero-length vector stays zero.
    AcGeVector3d normal(const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeVector3d& normalize(const AcGeTol& tol = AcGeContext::gTol);
    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const;
    bool isEqualTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    bool isParallelTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    // A unit vector perpendicular to this one (the arbitrary-axis choice).
    AcGeVector3d perpVector() const;
    AcGeVector3d& transformBy(const AcGeMatrix3d& m);

    AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    AcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    AcGeVector3d operator-() const { return {-x, -y, -z}; }
    AcGeVector3d& operator+=(const AcGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    AcGeVector3d& operator-=(const AcGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    AcGeVector3d& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const AcGeVector3d& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const AcGeVector3d& v) const { return !(*this == v); }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline AcGeVector3d operator*(double s, const AcGeVector3d& v) { return v * s; }

class HOST_API AcGePoint3d {
public:
    AcGePoint3d() = default;
    AcGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    static const AcGePoint3d kOrigin;

    double distanceTo(const AcGePoint3d& p) const
    {
        const double dx = x - p.x, dy = y - p.y, dz = z - p.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // True when the two points lie within tol.equalPoint() of each other.
    bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    AcGePoint3d& transformBy(const AcGeMatrix3d& m);
    // The point where the line through this point along dir meets the plane;
    // this point itself when dir is parallel to the plane.
    AcGePoint3d project(const AcGePlane& plane, const AcGeVector3d& dir) const;
    AcGePoint3d orthoProject(const AcGePlane& plane) const;
    AcGePoint2d convert2d() const { return {x, y}; }

    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    AcGePoint3d& operator+=(const AcGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    AcGePoint3d& operator-=(const AcGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    AcGeVector3d asVector() const { return {x, y, z}; }
    // Exact comparison: use isEqualTo for a tolerant one.
    bool operator==(const AcGePoint3d& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const AcGePoint3d& p) const { return !(*this == p); }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A 3x3 affine matrix of the plane (row-major, last row 0 0 1).
class HOST_API AcGeMatrix2d {
public:
    AcGeMatrix2d();
    static const AcGeMatrix2d kIdentity;

    AcGeMatrix2d& setToIdentity();
    AcGeMatrix2d& setToTranslation(const AcGeVector2d& v);
    // The matrix that maps the coordinate system (fromOrigin, fromE0, fromE1)
    // onto (toOrigin, toE0, toE1).
    AcGeMatrix2d& setToAlignCoordSys(const AcGePoint2d& fromOrigin, const AcGeVector2d& fromE0,
                                     const AcGeVector2d& fromE1, const AcGePoint2d& toOrigin,
                                     const AcGeVector2d& toE0, const AcGeVector2d& toE1);
    AcGeMatrix2d operator*(const AcGeMatrix2d& m) const;
    AcGeMatrix2d inverse() const;

    double entry[3][3];
};

// A 4x4 affine matrix of space (row-major, points are column vectors).
class HOST_API AcGeMatrix3d {
public:
    AcGeMatrix3d();
    static const AcGeMatrix3d kIdentity;

    AcGeMatrix3d& setToIdentity();
    AcGeMatrix3d& setToTranslation(const AcGeVector3d& v);
    AcGeMatrix3d& setToRotation(double angle, const AcGeVector3d& axis,
                                const AcGePoint3d& center = AcGePoint3d::kOrigin);
    AcGeMatrix3d& setToScaling(double scale, const AcGePoint3d& center = AcGePoint3d::kOrigin);
    // The matrix that maps the coordinate system (fromOrigin, fromXAxis,
    // fromYAxis, fromZAxis) onto (toOrigin, toXAxis, toYAxis, toZAxis).
    AcGeMatrix3d& setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                     const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                     const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                     const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis);
    AcGeMatrix3d operator*(const AcGeMatrix3d& m) const;
    AcGeMatrix3d inverse() const;
    double det() const;
    // True for a rotation, reflection and uniform scale, with no shear.
    bool isUniScaledOrtho(const AcGeTol& tol = AcGeContext::gTol) const;
    // The uniform scale factor of an isUniScaledOrtho matrix.
    double scale() const;

    double entry[4][4];
};

// A planar surface with an origin and two in-plane axes.
class HOST_API AcGePlanarEnt {
public:
    virtual ~AcGePlanarEnt() = default;

    AcGeVector3d normal() const { return normal_; }
    AcGePoint3d pointOnPlane() const { return origin_; }
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& axis1, AcGeVector3d& axis2) const;
    // True when both lie in one plane: parallel normals within
    // tol.equalVector() and the other origin within tol.equalPoint() of this plane.
    Adesk::Boolean isCoplanarTo(const AcGePlanarEnt& other, const AcGeTol& tol = AcGeContext::gTol) const;
    // Signed distance of p from the plane, along the normal.
    double signedDistanceTo(const AcGePoint3d& p) const;

protected:
    AcGePlanarEnt();
    void setFrame(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis);

    AcGePoint3d origin_;
    AcGeVector3d uAxis_;
    AcGeVector3d vAxis_;
    AcGeVector3d normal_;
};

class HOST_API AcGePlane : public AcGePlanarEnt {
public:
    // The world XY plane.
    AcGePlane();
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal);
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis);

    static const AcGePlane kXYPlane;
    static const AcGePlane kYZPlane;
    static const AcGePlane kZXPlane;

    // The plane through the point with the normal; its axes follow from the
    // normal by the arbitrary-axis rule, so (0, 0, 1) gives the world X and Y.
    AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& normal);
    AcGePlane& set(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis);
};

// A growable array, as the host's interface passes points, numbers and
// pointers. Indexes are signed, as the host's are.
template <typename T>
class AcArray {
public:
    AcArray() = default;
    explicit AcArray(int physicalLength) { items_.reserve(physicalLength > 0 ? physicalLength : 0); }
    AcArray(std::initializer_list<T> items) : items_(items) {}

    int length() const { return static_cast<int>(items_.size()); }
    int logicalLength() const { return length(); }
    bool isEmpty() const { return items_.empty(); }
    int append(const T& item)
    {
        items_.push_back(item);
        return length() - 1;
    }
    AcArray& append(const AcArray& other)
    {
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
        return *this;
    }
    AcArray& removeAll()
    {
        items_.clear();
        return *this;
    }
    AcArray& removeAt(int index)
    {
        items_.erase(items_.begin() + index);
        return *this;
    }
    AcArray& setLogicalLength(int n)
    {
        items_.resize(n > 0 ? n : 0);
        return *this;
    }
    AcArray& setPhysicalLength(int n)
    {
        items_.reserve(n > 0 ? n : 0);
        return *this;
    }
    T& at(int i) { return items_.at(i); }
    const T& at(int i) const { return items_.at(i); }
    T& operator[](int i) { return items_[i]; }
    const T& operator[](int i) const { return items_[i]; }
    T& first() { return items_.front(); }
    T& last() { return items_.back(); }
    const T& first() const { return items_.front(); }
    const T& last() const { return items_.back(); }
    T* asArrayPtr() { return items_.data(); }
    const T* asArrayPtr() const { return items_.data(); }

    typename std::vector<T>::iterator begin() { return items_.begin(); }
    typename std::vector<T>::iterator end() { return items_.end(); }
    typename std::vector<T>::const_iterator begin() const { return items_.begin(); }
    typename std::vector<T>::const_iterator end() const { return items_.end(); }

private:
    std::vector<T> items_;
};

using AcGePoint2dArray = AcArray<AcGePoint2d>;
using AcGePoint3dArray = AcArray<AcGePoint3d>;
using AcGeVector3dArray = AcArray<AcGeVector3d>;
using AcGeDoubleArray = AcArray<double>;
using AcGeIntArray = AcArray<int>;
using AcDbVoidPtrArray = AcArray<void*>;
