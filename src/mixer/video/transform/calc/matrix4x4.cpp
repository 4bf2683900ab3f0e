/*
 * Builds and multiplies the 4 x 4 matrices that move, scale, skew, turn and project points. Points
 * are column vectors: in a * b, b acts first, and a translation sits in column 3. Each special
 * matrix has a setter that writes only the elements of its kind, and an operator* that leaves out
 * the elements it takes to be 0 or 1. That shortcut equals the full product only while those
 * elements hold their identity values.
 */
#include "mixer/video/transform/calc/matrix4x4.h"

#include "mixer/video/transform/calc/te_constants.h"

#include <cmath>

namespace mixer {

namespace {

// Multiplies the upper-left 3 x 3 block of a rotation onto rows 0 to 2 of m; row 3 stays.
CMatrix4x4 RotateRows(const CMatrix4x4Base& rotation, const CMatrix4x4Base& m)
{
    // The product goes into a matrix of its own, because each result row needs rows 0 to 2 of m
    // unchanged.
    CMatrix4x4 result;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            result(row, column) = rotation(row, 0) * m(0, column) + rotation(row, 1) * m(1, column) +
                                  rotation(row, 2) * m(2, column);
        }
    }
    for (int column = 0; column < 4; ++column) {
        result(3, column) = m(3, column);
    }
    return result;
}

}  // namespace

void CMatrix4x4Base::SetIdentity()
{
    m_elements = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

CMatrix4x4 tempMult(const CMatrix4x4Base& a, const CMatrix4x4Base& b)
{
    CMatrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a(row, k) * b(k, column);
            }
            result(row, column) = sum;
        }
    }
    return result;
}

CMatrix4x4 CMatrix4x4::operator*(const CMatrix4x4Base& b) const
{
    return tempMult(*this, b);
}

void CMatrix4x4Translate::setTranslate(double x, double y, double z)
{
    (*this)(0, 3) = x;
    (*this)(1, 3) = y;
    (*this)(2, 3) = z;
}

CMatrix4x4 CMatrix4x4Translate::operator*(const CMatrix4x4Base& b) const
{
    CMatrix4x4 result;
    for (int row = 0; row < 3; ++row) {
        // Row 3 of b is 0 0 0 1 unless a perspective is in it; then only column 3 changes. With t
        // = 5, an offset of 2 becomes 7.
        const double t = (*this)(row, 3);
        for (int column = 0; column < 4; ++column) {
            result(row, column) = b(row, column) + t * b(3, column);
        }
    }
    for (int column = 0; column < 4; ++column) {
        result(3, column) = b(3, column);
    }
    return result;
}

void CMatrix4x4Scale::setScale(double x, double y, double z)
{
    (*this)(0, 0) = x;
    (*this)(1, 1) = y;
    (*this)(2, 2) = z;
}

CMatrix4x4 CMatrix4x4Scale::operator*(const CMatrix4x4Base& b) const
{
    CMatrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        // Row 3 is scaled too, by element (3, 3), which setScale does not touch; at 1 it lets the
        // row through.
        const double factor = (*this)(row, row);
        for (int column = 0; column < 4; ++column) {
            result(row, column) = b(row, column) * factor;
        }
    }
    return result;
}

void CMatrix4x4SkewXY::setSkew(double a, double b)
{
    (*this)(0, 1) = a;
    (*this)(1, 0) = b;
}

CMatrix4x4 CMatrix4x4SkewXY::operator*(const CMatrix4x4Base& m) const
{
    const double a = (*this)(0, 1);
    const double b = (*this)(1, 0);
    CMatrix4x4 result;
    for (int column = 0; column < 4; ++column) {
        result(0, column) = m(0, column) + a * m(1, column);
        // Uses row 0 of m, not the new row 0, so both skews act at once. With a = 0.5 and b = 0.25
        // the point (2, 4) goes to (4, 4.5); one after the other would give (4, 5).
        result(1, column) = m(1, column) + b * m(0, column);
        result(2, column) = m(2, column);
        result(3, column) = m(3, column);
    }
    return result;
}

// Angles are in full turns, so 0.25 is a right angle. The product is y * x * z: a point is turned
// about z first, then x, then y. Another order gives another orientation as soon as two angles are
// in play.
void CMatrix4x4Spin::setSpin(double x, double y, double z)
{
    const double cx = std::cos(x * kTwo_PI);
    const double sx = std::sin(x * kTwo_PI);
    const double cy = std::cos(y * kTwo_PI);
    const double sy = std::sin(y * kTwo_PI);
    const double cz = std::cos(z * kTwo_PI);
    const double sz = std::sin(z * kTwo_PI);
    const double yrot[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    const double xrot[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const double zrot[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    double yx[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            yx[i][j] = yrot[i][0] * xrot[0][j] + yrot[i][1] * xrot[1][j] + yrot[i][2] * xrot[2][j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            (*this)(i, j) = yx[i][0] * zrot[0][j] + yx[i][1] * zrot[1][j] + yx[i][2] * zrot[2][j];
        }
    }
}

CMatrix4x4 CMatrix4x4Spin::operator*(const CMatrix4x4Base& m) const
{
    return RotateRows(*this, m);
}

void CMatrix4x4Perspective::setPerspective(double px, double py, double pz)
{
    // Written this way round, the test also stops a NaN, which pz <= 0.0 would let through. The
    // matrix then stays as it was.
    if (!(pz > 0.0)) {
        return;
    }
    (*this)(0, 2) = -px * pz;
    (*this)(1, 2) = -py * pz;
    (*this)(2, 2) = -0.0;
    (*this)(3, 2) = -pz;
    (*this)(0, 3) = 0.0;
    (*this)(1, 3) = 0.0;
    (*this)(2, 3) = 0.0;
    (*this)(3, 3) = 1.0;
}

// After setPerspective, w becomes 1 - pz * z and the depth row becomes 0. The point (px, py) stays
// fixed once x and y are divided by w: with px = 1, pz = 0.5, the point x = 3, z = 1 gives (3 -
// 0.5) / 0.5 = 5, twice as far from 1 as before.
CMatrix4x4 CMatrix4x4Perspective::operator*(const CMatrix4x4Base& m) const
{
    CMatrix4x4 result;
    for (int row = 0; row < 4; ++row) {
        const double p2 = (*this)(row, 2);
        const double p3 = (*this)(row, 3);
        for (int column = 0; column < 4; ++column) {
            // Stands for columns 0 and 1, taken as identity: rows 0 and 1 keep their own values,
            // rows 2 and 3 get nothing from them.
            const double own = row < 2 ? m(row, column) : 0.0;
            result(row, column) = own + p2 * m(2, column) + p3 * m(3, column);
        }
    }
    return result;
}

void CMatrix4x4Rotate::setRotate(double x, double y, double z, double w)
{
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    // The formulas below need a quaternion of length 1; another length would distort as well as
    // turn. All zeros are not divided and give the identity. For (0, 0, 1, 1), z and w become
    // 0.7071, which makes (0, 0) 0 and (1, 0) 1: a quarter turn about z.
    if ((norm >= 1.00001 || norm <= 0.99999) && norm != 0.0) {
        x /= norm;
        y /= norm;
        z /= norm;
        w /= norm;
    }
    (*this)(0, 0) = 1 - 2 * (y * y + z * z);
    (*this)(0, 1) = 2 * (x * y - w * z);
    (*this)(0, 2) = 2 * (x * z + w * y);
    (*this)(1, 0) = 2 * (x * y + w * z);
    (*this)(1, 1) = 1 - 2 * (z * z + x * x);
    (*this)(1, 2) = 2 * (y * z - w * x);
    (*this)(2, 0) = 2 * (x * z - w * y);
    (*this)(2, 1) = 2 * (y * z + w * x);
    (*this)(2, 2) = 1 - 2 * (x * x + y * y);
    m_changed = true;
}

CMatrix4x4 CMatrix4x4Rotate::operator*(const CMatrix4x4Base& m) const
{
    return RotateRows(*this, m);
}

}  // namespace mixer
