// The 2D and 3D affine matrices of host/ge.h: identity, translation,
// rotation, scaling, alignment of coordinate systems, products and inverses.
// Inverses assume an affine matrix (last row 0 ... 0 1), which is all the
// host makes; a singular matrix inverts to the identity, so that a caller
// that ignores the degenerate case moves nothing rather than everything to NaN.
#include <cmath>

#include "host/ge.h"

namespace {

// The inverse of a 3x3 block by its adjugate; false when singular.
bool invert3(const double a[3][3], double out[3][3])
{
    // The cofactors of the first row serve twice: they expand the determinant here, and they
    // become the first column of the inverse below.
    const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // The test is for exactly zero, with no tolerance, so a tiny but non-zero determinant still
    // inverts. NaN passes the first half and is caught by isfinite. On false, out is left
    // unwritten, so a caller must not read it.
    if (!(det != 0.0) || !std::isfinite(det))
        return false;
    const double inv = 1.0 / det;
    out[0][0] = c00 * inv;
    // The adjugate is the transposed cofactor matrix, hence the swapped indices; the minus signs
    // of the odd positions are folded in by exchanging the two products.
    out[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    out[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    out[1][0] = c01 * inv;
    out[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    out[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    out[2][0] = c02 * inv;
    out[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    out[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    return true;
}

// The matrix whose columns are the axes and whose translation is the origin:
// it maps world coordinates of the system onto world coordinates.
AcGeMatrix3d frameMatrix(const AcGePoint3d& o, const AcGeVector3d& x, const AcGeVector3d& y,
                         const AcGeVector3d& z)
{
    // Starts as the identity, which leaves the last row 0 0 0 1 that inverse() relies on.
    AcGeMatrix3d m;
    const AcGeVector3d* axes[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c) {
        m.entry[0][c] = axes[c]->x;
        m.entry[1][c] = axes[c]->y;
        m.entry[2][c] = axes[c]->z;
    }
    m.entry[0][3] = o.x;
    m.entry[1][3] = o.y;
    m.entry[2][3] = o.z;
    return m;
}

} // namespace

// The default constructor already builds the identity, so neither constant needs an initialiser.
const AcGeMatrix2d AcGeMatrix2d::kIdentity;
const AcGeMatrix3d AcGeMatrix3d::kIdentity;

AcGeMatrix2d::AcGeMatrix2d() { setToIdentity(); }

AcGeMatrix2d& AcGeMatrix2d::setToIdentity()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            entry[r][c] = r == c ? 1.0 : 0.0;
    return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToTranslation(const AcGeVector2d& v)
{
    setToIdentity();
    entry[0][2] = v.x;
    entry[1][2] = v.y;
    return *this;
}

AcGeMatrix2d& AcGeMatrix2d::setToAlignCoordSys(const AcGePoint2d& fromOrigin, const AcGeVector2d& fromE0,
                                               const AcGeVector2d& fromE1, const AcGePoint2d& toOrigin,
                                               const AcGeVector2d& toE0, const AcGeVector2d& toE1)
{
    // Both frames start as identities, so only the upper two rows need filling. The product goes
    // from source coordinates to local ones, then out to the target: with equal unit axes and
    // origins (1, 0) and (5, 2), it is a translation by (4, 2). If the source axes are parallel or
    // zero, the inverse is the identity and the target frame alone remains.
    AcGeMatrix2d from, to;
    from.entry[0][0] = fromE0.x;
    from.entry[1][0] = fromE0.y;
    from.entry[0][1] = fromE1.x;
    from.entry[1][1] = fromE1.y;
    from.entry[0][2] = fromOrigin.x;
    from.entry[1][2] = fromOrigin.y;
    to.entry[0][0] = toE0.x;
    to.entry[1][0] = toE0.y;
    to.entry[0][1] = toE1.x;
    to.entry[1][1] = toE1.y;
    to.entry[0][2] = toOrigin.x;
    to.entry[1][2] = toOrigin.y;
    *this = to * from.inverse();
    return *this;
}

AcGeMatrix2d AcGeMatrix2d::operator*(const AcGeMatrix2d& m) const
{
    // Built apart from both operands, so that a = a * b reads unchanged entries throughout. Points
    // are transformed as columns, so m acts first and this matrix second.
    AcGeMatrix2d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k)
                s += entry[i][k] * m.entry[k][j];
            r.entry[i][j] = s;
        }
    return r;
}

AcGeMatrix2d AcGeMatrix2d::inverse() const
{
    // The determinant of the upper 2x2 block is that of the whole matrix, as the last row is 0 0
    // 1.
    const double det = entry[0][0] * entry[1][1] - entry[0][1] * entry[1][0];
    AcGeMatrix2d r;
    if (!(det != 0.0) || !std::isfinite(det))
        return r;
    r.entry[0][0] = entry[1][1] / det;
    r.entry[0][1] = -entry[0][1] / det;
    r.entry[1][0] = -entry[1][0] / det;
    r.entry[1][1] = entry[0][0] / det;
    // The inverse translation is minus the inverted block times the old translation, so the block
    // must be filled in first. A scaling by 2 with translation (6, 4) inverts to a scaling by 0.5
    // with translation (-3, -2).
    r.entry[0][2] = -(r.entry[0][0] * entry[0][2] + r.entry[0][1] * entry[1][2]);
    r.entry[1][2] = -(r.entry[1][0] * entry[0][2] + r.entry[1][1] * entry[1][2]);
    return r;
}

AcGeMatrix3d::AcGeMatrix3d() { setToIdentity(); }

AcGeMatrix3d& AcGeMatrix3d::setToIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            entry[r][c] = r == c ? 1.0 : 0.0;
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToTranslation(const AcGeVector3d& v)
{
    setToIdentity();
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToRotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center)
{
    // Rodrigues' formula about the unit axis, then conjugated by the
    // translation to the centre.
    const AcGeVector3d u = axis.normal();
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    setToIdentity();
    // The turn is right-handed: a quarter turn about Z has c = 0 and s = 1, so this block takes
    // (1, 0, 0) to (0, 1, 0).
    entry[0][0] = t * u.x * u.x + c;
    entry[0][1] = t * u.x * u.y - s * u.z;
    entry[0][2] = t * u.x * u.z + s * u.y;
    entry[1][0] = t * u.x * u.y + s * u.z;
    entry[1][1] = t * u.y * u.y + c;
    entry[1][2] = t * u.y * u.z - s * u.x;
    entry[2][0] = t * u.x * u.z - s * u.y;
    entry[2][1] = t * u.y * u.z + s * u.x;
    entry[2][2] = t * u.z * u.z + c;
    // The translation is the centre minus the rotated centre, which keeps the centre fixed; it
    // reads the nine entries just set. For a quarter turn about Z at (1, 0, 0) it is (1, -1, 0).
    for (int r = 0; r < 3; ++r)
        entry[r][3] = (r == 0 ? center.x : r == 1 ? center.y : center.z) -
                      (entry[r][0] * center.x + entry[r][1] * center.y + entry[r][2] * center.z);
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToScaling(double scale, const AcGePoint3d& center)
{
    setToIdentity();
    entry[0][0] = entry[1][1] = entry[2][2] = scale;
    // Keeps the centre in place: with scale 3 and a centre at x = 10 the translation is -20, and 3
    // * 10 - 20 gives 10 again.
    entry[0][3] = center.x * (1.0 - scale);
    entry[1][3] = center.y * (1.0 - scale);
    entry[2][3] = center.z * (1.0 - scale);
    return *this;
}

AcGeMatrix3d& AcGeMatrix3d::setToAlignCoordSys(const AcGePoint3d& fromOrigin, const AcGeVector3d& fromXAxis,
                                               const AcGeVector3d& fromYAxis, const AcGeVector3d& fromZAxis,
                                               const AcGePoint3d& toOrigin, const AcGeVector3d& toXAxis,
                                               const AcGeVector3d& toYAxis, const AcGeVector3d& toZAxis)
{
    // Coordinates in the source system, then out through the target system.
    *this = frameMatrix(toOrigin, toXAxis, toYAxis, toZAxis) *
            frameMatrix(fromOrigin, fromXAxis, fromYAxis, fromZAxis).inverse();
    return *this;
}

AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const
{
    AcGeMatrix3d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += entry[i][k] * m.entry[k][j];
            r.entry[i][j] = s;
        }
    return r;
}

AcGeMatrix3d AcGeMatrix3d::inverse() const
{
    double a[3][3], inv[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = entry[r][c];
    // The identity serves both as the answer for a singular block and as the source of the last
    // row, which the loop never writes.
    AcGeMatrix3d result;
    if (!invert3(a, inv))
        return result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            result.entry[r][c] = inv[r][c];
        result.entry[r][3] = -(inv[r][0] * entry[0][3] + inv[r][1] * entry[1][3] + inv[r][2] * entry[2][3]);
    }
    return result;
}

double AcGeMatrix3d::det() const
{
    // Takes the linear 3x3 block only, since translation does not change volume. A negative value
    // means the matrix mirrors; a uniform scaling by s gives s cubed.
    return entry[0][0] * (entry[1][1] * entry[2][2] - entry[1][2] * entry[2][1]) -
           entry[0][1] * (entry[1][0] * entry[2][2] - entry[1][2] * entry[2][0]) +
           entry[0][2] * (entry[1][0] * entry[2][1] - entry[1][1] * entry[2][0]);
}

bool AcGeMatrix3d::isUniScaledOrtho(const AcGeTol& tol) const
{
    const AcGeVector3d c0(entry[0][0], entry[1][0], entry[2][0]);
    const AcGeVector3d c1(entry[0][1], entry[1][1], entry[2][1]);
    const AcGeVector3d c2(entry[0][2], entry[1][2], entry[2][2]);
    const double l0 = c0.length(), l1 = c1.length(), l2 = c2.length();
    // A first column of no usable length, or of NaN, is refused before it becomes the yardstick
    // for the others.
    if (!(l0 > tol.equalVector()))
        return false;
    // Equal column lengths and pairwise perpendicular columns, relative to
    // the scale.
    const double rel = tol.equalVector() * l0;
    // Dot products grow with the square of the scale, hence the second factor l0. With a tolerance
    // of 0.001 and a scale of 100, lengths may differ by 0.1 and dot products reach 10. Mirrored
    // matrices pass too, as handedness is not tested.
    return std::fabs(l1 - l0) <= rel && std::fabs(l2 - l0) <= rel &&
           std::fabs(c0.dotProduct(c1)) <= rel * l0 && std::fabs(c0.dotProduct(c2)) <= rel * l0 &&
           std::fabs(c1.dotProduct(c2)) <= rel * l0;
}

double AcGeMatrix3d::scale() const
{
    // Measures the first column alone, so it stands for the whole matrix only where
    // isUniScaledOrtho holds. It is never negative: a scaling by -2 reports 2.
    return AcGeVector3d(entry[0][0], entry[1][0], entry[2][0]).length();
}
